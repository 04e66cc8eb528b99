#pragma once
// Macros that give a component or data asset type its registry entry.
//
//   class Rope : public Engine::Component {
//       TANGLET_COMPONENT(Rope)
//   public: ...
//   };
//   // in Rope.cpp, inside the type's namespace:
//   TANGLET_REGISTER_COMPONENT(Rope)
//
// The registered name is the class name as written, and is what scene and
// template files use in "type".

#include "engine/core/DataAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"

#define TANGLET_COMPONENT(T)                                          \
public:                                                              \
    static const ::Engine::TypeInfo& StaticType();                  \
    const ::Engine::TypeInfo& Type() const override { return StaticType(); } \
                                                                     \
private:

#define TANGLET_DATA_ASSET(T) TANGLET_COMPONENT(T)

namespace Engine::Detail {

template <class T>
void DeclareAll(TypeInfo& info) {
    FieldList<T> f(info);
    T::template DeclareFields<T>(f);
}

template <class T>
const TypeInfo& RegisterComponentType(const char* name) {
    TypeInfo& info = TypeRegistry::Add(name);
    info.cppType = &typeid(T);
    info.addTo = [](GameObject& go) -> Component* { return &go.AddComponent<T>(); };
    info.downcast = [](Object* o) -> void* { return static_cast<T*>(static_cast<Component*>(o)); };
    DeclareAll<T>(info);
    return info;
}

template <class T>
const TypeInfo& RegisterDataAssetType(const char* name) {
    TypeInfo& info = TypeRegistry::Add(name);
    info.cppType = &typeid(T);
    info.create = []() -> std::unique_ptr<Object> { return std::make_unique<T>(); };
    info.downcast = [](Object* o) -> void* { return static_cast<T*>(static_cast<DataAsset*>(o)); };
    DeclareAll<T>(info);
    return info;
}

}  // namespace Engine::Detail

#define TANGLET_REGISTER_COMPONENT(T)                                                        \
    const ::Engine::TypeInfo& T::StaticType() {                                              \
        static const ::Engine::TypeInfo& info = ::Engine::Detail::RegisterComponentType<T>(#T); \
        return info;                                                                         \
    }                                                                                        \
    [[maybe_unused]] static const ::Engine::TypeInfo& tangletRegistered##T = T::StaticType();

#define TANGLET_REGISTER_DATA_ASSET(T)                                                       \
    const ::Engine::TypeInfo& T::StaticType() {                                              \
        static const ::Engine::TypeInfo& info = ::Engine::Detail::RegisterDataAssetType<T>(#T); \
        return info;                                                                         \
    }                                                                                        \
    [[maybe_unused]] static const ::Engine::TypeInfo& tangletRegistered##T = T::StaticType();
