#pragma once
// The values a stored enum may take. Next to an enum that a file may name:
//
//     TANGLET_STORED_ENUM(JointMotion, Locked, Limited, Free)
//
// and a file that gives any other number for a field of that enum fails to
// load, naming the place. (Enums read by name, NamedEnumTraits, check their
// names instead.) Found by argument-dependent lookup, so it works for enums
// of every namespace and for enums inside classes.

#include <array>

#define TANGLET_STORED_ENUM(E, ...)                               \
    [[maybe_unused]] constexpr auto TangletStoredEnumValues(E*) { \
        using enum E;                                             \
        return std::array{__VA_ARGS__};                           \
    }
