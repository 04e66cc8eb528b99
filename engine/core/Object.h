#pragma once
// Base of everything the scene holds (game objects and components): a name
// and a weak handle. Objects are created and destroyed by the engine.

#include "engine/core/ObjectHandle.h"

#include <string>

namespace Engine {

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    ObjectHandle Handle() const { return _handle; }
    virtual const std::string& Name() const = 0;
    virtual void SetName(std::string name) = 0;

    // True once Destroy was asked for (the object goes at the end of the frame).
    bool IsDestroyRequested() const { return _destroyRequested; }

    // For links (tweens, frame tasks): a game object is "active" while it is
    // active in the hierarchy; a component while its game object is.
    virtual bool IsActiveForLinks() const = 0;

    // Removes the object (a game object with its children and components, or
    // one component) at the end of the frame. Safe on nullptr and twice.
    static void Destroy(Object* object);
    // At once, without waiting for the end of the frame (authoring tools).
    static void DestroyImmediate(Object* object);

protected:
    friend class Runtime;
    Object();
    void MarkDestroyRequested() { _destroyRequested = true; }

private:
    ObjectHandle _handle;
    bool _destroyRequested = false;
};

}  // namespace Engine
