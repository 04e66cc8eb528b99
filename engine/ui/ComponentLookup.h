#pragma once
// Component lookups on the UI's hot paths (layout, drawing, raycasts run
// over every element every frame). For final component types an exact
// registry-type match replaces dynamic_cast, which compares type names
// across shared libraries and dominated those paths.

#include "engine/core/GameObject.h"

namespace Engine::UI::Detail {

// The first component whose registered type is exactly T (T has no subclasses).
template <class T>
T* FindExact(const GameObject& object) {
    const TypeInfo& wanted = T::StaticType();
    for (Component* c : object.Components())
        if (&c->Type() == &wanted) return static_cast<T*>(c);
    return nullptr;
}

}  // namespace Engine::UI::Detail
