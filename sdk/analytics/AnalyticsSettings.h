#pragma once
// How the analytics stand-in behaves: the result and duration of its
// start-up dependency check, and its remote-config backend (the JSON file
// that plays the server, the fetch latency, a failing fetch). Read from the
// "analytics" section of the simulator settings file. Times are seconds.

#include "engine/core/TypeInfo.h"

#include <string>

namespace Sdk::Analytics {

struct AnalyticsSettings {
    // Name of the dependency status the start-up check reports (see
    // DependencyStatus): "Available", "UnavailableMissing", ...
    std::string dependencyStatus = "Available";
    float dependencyCheckDelay = 0.6f;   // from the start of the check to its continuation
    bool dependencyCheckThrows = false;  // fault: starting the check throws
    // The remote-config server: a JSON object of key -> value under the
    // resources root (or an absolute path).
    std::string remoteConfigServer = "Sdk/RemoteConfigServer.json";
    float fetchLatency = 0.8f;  // from a fetch to its completion
    bool fetchFails = false;    // fault: every fetch completes with a failure

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        f("dependencyStatus", &AnalyticsSettings::dependencyStatus);
        f("dependencyCheckDelay", &AnalyticsSettings::dependencyCheckDelay);
        f("dependencyCheckThrows", &AnalyticsSettings::dependencyCheckThrows);
        f("remoteConfigServer", &AnalyticsSettings::remoteConfigServer);
        f("fetchLatency", &AnalyticsSettings::fetchLatency);
        f("fetchFails", &AnalyticsSettings::fetchFails);
    }
};

}  // namespace Sdk::Analytics
