/*
 * Declares the review flow's result codes, whose values must stay contiguous from 0 because they
 * index the name table.
 */
#pragma once
// What the store-review flow reports.

#include <cstdint>
#include <optional>
#include <string_view>

namespace Sdk::Review {

enum class ReviewErrorCode : int32_t {
    NoError = 0,
    PlayStoreNotFound = 1,
    ErrorRequestingFlow = 2,
    ErrorLaunchingFlow = 3,
};

const char* ToString(ReviewErrorCode code);
std::optional<ReviewErrorCode> ReviewErrorCodeFromName(std::string_view name);

}  // namespace Sdk::Review
