#pragma once
// Macros that give a component or data asset type its registry entry.
//
//   class Rope : public Engine::Component {
//       TANGLET_COMPONENT(Rope)
//   public: ...
//   };
//   // in Rope.cpp, which includes engine/core/FieldTraits.h (the field
//   // bodies), inside the type's namespace:
//   TANGLET_REGISTER_COMPONENT(Rope)
//
// The registered name is the class name as written, and is what scene and
// template files use in "type".

#include "engine/core/DataAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"

#define TANGLET_COMPONENT(T)                                                 \
public:                                                                      \
    static const ::Engine::TypeInfo& StaticType();                           \
    const ::Engine::TypeInfo& Type() const override { return StaticType(); } \
                                                                             \
private:

#define TANGLET_DATA_ASSET(T) TANGLET_COMPONENT(T)

#define TANGLET_REGISTER_COMPONENT(T)                                                           \
    const ::Engine::TypeInfo& T::StaticType() {                                                 \
        static const ::Engine::TypeInfo& info = ::Engine::Detail::RegisterComponentType<T>(#T); \
        return info;                                                                            \
    }                                                                                           \
    [[maybe_unused]] static const ::Engine::TypeInfo& tangletRegistered##T = T::StaticType();

#define TANGLET_REGISTER_DATA_ASSET(T)                                                          \
    const ::Engine::TypeInfo& T::StaticType() {                                                 \
        static const ::Engine::TypeInfo& info = ::Engine::Detail::RegisterDataAssetType<T>(#T); \
        return info;                                                                            \
    }                                                                                           \
    [[maybe_unused]] static const ::Engine::TypeInfo& tangletRegistered##T = T::StaticType();
