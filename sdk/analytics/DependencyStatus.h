#pragma once
// What the analytics SDK's start-up check reports about its dependencies.

#include <cstdint>
#include <optional>
#include <string_view>

namespace Sdk::Analytics {

enum class DependencyStatus : int32_t {
    Available = 0,
    UnavailableDisabled = 1,
    UnavailableInvalid = 2,
    UnavailableMissing = 3,
    UnavailablePermission = 4,
    UnavailableUpdaterequired = 5,
    UnavailableUpdating = 6,
    UnavailableOther = 7,
};

const char* ToString(DependencyStatus status);
std::optional<DependencyStatus> DependencyStatusFromName(std::string_view name);

}  // namespace Sdk::Analytics
