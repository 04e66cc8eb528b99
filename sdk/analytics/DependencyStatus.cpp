/*
 * Maps dependency statuses to their names and back through one table, where a name's index is the
 * enum's value.
 */
#include "sdk/analytics/DependencyStatus.h"

#include <array>

namespace Sdk::Analytics {

namespace {
constexpr std::array<const char*, 8> kNames = {
    "Available",
    "UnavailableDisabled",
    "UnavailableInvalid",
    "UnavailableMissing",
    "UnavailablePermission",
    "UnavailableUpdaterequired",
    "UnavailableUpdating",
    "UnavailableOther",
};
}

const char* ToString(DependencyStatus status) {
    // A negative value becomes a huge index here, so it also ends up as UnavailableOther.
    const auto i = static_cast<size_t>(status);
    return i < kNames.size() ? kNames[i] : "UnavailableOther";
}

// The match is exact and case-sensitive: "UnavailableMissing" is found at index 3, "missing" gives
// nullopt.
std::optional<DependencyStatus> DependencyStatusFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return static_cast<DependencyStatus>(i);
    return std::nullopt;
}

}  // namespace Sdk::Analytics
