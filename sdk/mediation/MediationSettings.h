#pragma once
// How the ad mediation stand-in behaves: delays, latencies, fill rate, the
// country and consent it reports and its fault modes. Its draws come from the
// simulator's seed (SimulatorSettings::Random("mediation")).
// Read from the "mediation" section of the simulator settings file; the debug
// menu changes the fault switches at run time. Times are seconds.

#include "engine/core/TypeInfo.h"

#include <cstdint>
#include <string>

namespace Sdk::Mediation {

struct MediationSettings {
    // Start-up.
    float initDelay = 1.5f;           // from InitializeSdk to the initialized callback
    bool initNeverCompletes = false;  // fault: the initialized callback never comes
    std::string countryCode = "US";
    int32_t consentDialogState = 2;  // ConsentDialogState: 0 unknown, 1 applies, 2 does not apply
    bool hasUserConsent = false;     // consent already given when the app starts
    bool consentPlatformSupported = true;

    // Loading.
    float loadLatency = 1.2f;        // least time from a load request to its answer
    float loadLatencyJitter = 0.8f;  // plus up to this much, drawn per request
    float fillRate = 0.9f;           // chance that a load is filled (0..1)
    bool loadsAlwaysFail = false;    // fault: every load reports no fill

    // Showing.
    float closeDelay = 3.0f;         // until the close button shows on a full-screen ad
    float rewardedDuration = 12.0f;  // watch time that earns a rewarded ad's reward
    bool displayFails = false;       // fault: every show reports a display failure
    bool adNeverEnds = false;        // fault: closing the ad never reports the hidden callback
    bool revenueAfterClose = false;  // the revenue callback follows the close rather than the display
    bool revenueZero = false;        // fault: every impression pays 0
    double revenueMin = 0.002;       // USD per full-screen impression, drawn evenly in [min, max]
    double revenueMax = 0.03;
    double bannerRevenue = 0.0004;     // USD per banner impression
    float bannerRefreshInterval = 30;  // a shown banner earns one impression this often

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        f("initDelay", &MediationSettings::initDelay);
        f("initNeverCompletes", &MediationSettings::initNeverCompletes);
        f("countryCode", &MediationSettings::countryCode);
        f("consentDialogState", &MediationSettings::consentDialogState);
        f("hasUserConsent", &MediationSettings::hasUserConsent);
        f("consentPlatformSupported", &MediationSettings::consentPlatformSupported);
        f("loadLatency", &MediationSettings::loadLatency);
        f("loadLatencyJitter", &MediationSettings::loadLatencyJitter);
        f("fillRate", &MediationSettings::fillRate);
        f("loadsAlwaysFail", &MediationSettings::loadsAlwaysFail);
        f("closeDelay", &MediationSettings::closeDelay);
        f("rewardedDuration", &MediationSettings::rewardedDuration);
        f("displayFails", &MediationSettings::displayFails);
        f("adNeverEnds", &MediationSettings::adNeverEnds);
        f("revenueAfterClose", &MediationSettings::revenueAfterClose);
        f("revenueZero", &MediationSettings::revenueZero);
        f("revenueMin", &MediationSettings::revenueMin);
        f("revenueMax", &MediationSettings::revenueMax);
        f("bannerRevenue", &MediationSettings::bannerRevenue);
        f("bannerRefreshInterval", &MediationSettings::bannerRefreshInterval);
    }
};

}  // namespace Sdk::Mediation
