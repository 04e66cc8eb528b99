#pragma once
// How the store-review stand-in behaves: how long the request and the launch
// take, the error each reports, and how long the in-window review card stays
// before it closes by itself (headless runs have nobody to close it). Read
// from the "review" section of the simulator settings file. Times are seconds.

#include "engine/core/TypeInfo.h"

#include <string>

namespace Sdk::Review {

struct ReviewSettings {
    float requestDelay = 0.4f;  // from the request to its completion
    // Names of ReviewErrorCode: "NoError", "PlayStoreNotFound", "ErrorRequestingFlow", "ErrorLaunchingFlow".
    std::string requestError = "NoError";
    std::string launchError = "NoError";
    float autoCloseAfter = 4.0f;  // the card closes by itself; 0 keeps it until closed

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        f("requestDelay", &ReviewSettings::requestDelay);
        f("requestError", &ReviewSettings::requestError);
        f("launchError", &ReviewSettings::launchError);
        f("autoCloseAfter", &ReviewSettings::autoCloseAfter);
    }
};

}  // namespace Sdk::Review
