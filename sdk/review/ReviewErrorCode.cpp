/*
 * Maps review error codes to names and back through one table indexed by the enum's value.
 */
#include "sdk/review/ReviewErrorCode.h"

#include <array>

namespace Sdk::Review {

namespace {
constexpr std::array<const char*, 4> kNames = {"NoError", "PlayStoreNotFound", "ErrorRequestingFlow", "ErrorLaunchingFlow"};
}

const char* ToString(ReviewErrorCode code) {
    // A negative value wraps to a huge index, so it too gives "ErrorUnknown".
    const auto i = static_cast<size_t>(code);
    return i < kNames.size() ? kNames[i] : "ErrorUnknown";
}

std::optional<ReviewErrorCode> ReviewErrorCodeFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return static_cast<ReviewErrorCode>(i);
    return std::nullopt;
}

}  // namespace Sdk::Review
