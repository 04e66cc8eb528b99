#pragma once
// Stored enums that read by name ("Capsule") as well as by number, and are
// written by name. Specialise FieldTraits with NamedEnumTraits<E, Names>.

#include "engine/core/TypeInfo.h"

#include <span>

namespace Engine {

namespace Detail {
bool LoadNamedEnum(const Json& v, int32_t& out, std::span<const char* const> names, LoadContext& ctx,
                   const std::string& path);
Json SaveNamedEnum(int32_t value, std::span<const char* const> names);
}  // namespace Detail

// Names: a type with `static constexpr const char* kNames[]`, index = value.
template <class E, class Names>
struct NamedEnumTraits {
    static bool Load(const Json& v, E& out, LoadContext& ctx, const std::string& path) {
        int32_t value = 0;
        if (!Detail::LoadNamedEnum(v, value, Names::kNames, ctx, path)) return false;
        out = static_cast<E>(value);
        return true;
    }
    // J is always Json: a template parameter only so that this header can
    // return it by value while it sees JSON through json_fwd.hpp alone.
    template <class J = Json>
    static J Save(const E& v, const SaveContext&) {
        return Detail::SaveNamedEnum(static_cast<int32_t>(v), Names::kNames);
    }
    static void Remap(E&, const RemapContext&) {}
};

}  // namespace Engine
