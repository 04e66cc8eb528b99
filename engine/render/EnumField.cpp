/*
 * Reads an enum from JSON as an index or a name and writes it back as a name, with the position in
 * the names array serving as the value.
 */
#include "engine/render/EnumField.h"

#include "engine/core/FieldTraits.h"

#include <strings.h>

namespace Engine::Detail {

// Names match without regard to case. A number with a fraction part, such as 1.0, is no integer
// and fails like an unknown name. On failure out is left untouched and the context gets the list
// of choices.
bool LoadNamedEnum(const Json& v, int32_t& out, std::span<const char* const> names, LoadContext& ctx,
                   const std::string& path) {
    if (v.is_number_integer()) {
        const auto n = v.get<int64_t>();
        if (n >= 0 && n < static_cast<int64_t>(names.size())) {
            out = static_cast<int32_t>(n);
            return true;
        }
    } else if (v.is_string()) {
        const std::string s = v.get<std::string>();
        for (size_t i = 0; i < names.size(); ++i) {
            if (strcasecmp(s.c_str(), names[i]) == 0) {
                out = static_cast<int32_t>(i);
                return true;
            }
        }
    }
    std::string choices;
    for (size_t i = 0; i < names.size(); ++i) choices += (i ? ", " : "") + std::string(names[i]);
    ctx.Fail(path, "expected one of " + choices + " (or 0.." + std::to_string(names.size() - 1) + "), found " + v.dump());
    return false;
}

Json SaveNamedEnum(int32_t value, std::span<const char* const> names) {
    if (value >= 0 && value < static_cast<int32_t>(names.size())) return names[static_cast<size_t>(value)];
    // A value outside the names is written as its number, so it stays visible in the file, though
    // LoadNamedEnum would refuse it.
    return value;
}

}  // namespace Engine::Detail
