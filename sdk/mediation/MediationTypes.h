#pragma once
// The records the ad mediation SDK hands to its callers: the configuration it
// reports once initialized, an ad's information, load and display errors,
// rewards and consent-flow errors. Plain values; copies are cheap enough for
// callbacks, which are rare.

#include <cstdint>
#include <string>

namespace Sdk::Mediation {

// Whether the consent dialog applies to the user's region.
enum class ConsentDialogState : int32_t { Unknown = 0,
                                          Applies = 1,
                                          DoesNotApply = 2 };
const char* ToString(ConsentDialogState state);  // "Unknown", "Applies", "DoesNotApply"

enum class AdFormat : int32_t { Interstitial = 0,
                                Rewarded = 1,
                                Banner = 2 };
const char* ToString(AdFormat format);  // "INTER", "REWARDED", "BANNER"

struct SdkConfiguration {
    std::string countryCode;  // two-letter code as the SDK detected it; may be empty
    ConsentDialogState consentDialogState = ConsentDialogState::Unknown;
    bool isSuccessfullyInitialized = false;
};

struct AdInfo {
    std::string adUnitIdentifier;
    std::string adFormat;     // ToString(AdFormat)
    std::string networkName;  // the network that filled the request
    std::string networkPlacement;
    std::string placement;  // empty: shown without a placement name
    std::string creativeIdentifier;
    double revenue = 0;  // USD of this impression; 0 until it is known, -1 when unknown
};

enum class ErrorCode : int32_t {
    Unspecified = -1,
    NoFill = 204,
    NoNetwork = -1009,
    AdLoadFailed = -5001,
    AdNotReady = -24,
    DisplayFailed = -4205,
};

struct ErrorInfo {
    ErrorCode code = ErrorCode::Unspecified;
    std::string message;
};

struct Reward {
    std::string label;
    int amount = 0;
};

// What the consent platform reports when its flow could not be shown.
struct CmpError {
    int code = 0;
    std::string message;
    int cmpCode = 0;
    std::string cmpMessage;
};

}  // namespace Sdk::Mediation
