// The debug menu's switches for the analytics and store-review stand-ins:
// each flips one fault of the simulation for the rest of the run.

#include "hypercasual/debug/DebugSwitches.h"

#include "sdk/analytics/AnalyticsSdk.h"
#include "sdk/review/ReviewSdk.h"

namespace Brindle::HyperCasual {

namespace {

using Sdk::Analytics::AnalyticsSdk;
using Sdk::Review::ReviewSdk;

// A switch over one text setting: on is `faulty`, off the no-fault value.
bool AddTextSwitch(std::string label, std::string& (*setting)(), const char* good, const char* faulty) {
    return DebugSwitches::Add(
        std::move(label), [setting, good] { return setting() != good; },
        [setting, good, faulty](bool on) { setting() = on ? faulty : good; });
}

[[maybe_unused]] const bool addedCheck =
    AddTextSwitch(
        "Analytics start-up check fails", []() -> std::string& { return AnalyticsSdk::Current().Settings().dependencyStatus; },
        "Available", "UnavailableOther");
[[maybe_unused]] const bool addedFetch = DebugSwitches::Add(
    "Remote config fetch fails", [] { return AnalyticsSdk::Current().Settings().fetchFails; },
    [](bool on) { AnalyticsSdk::Current().Settings().fetchFails = on; });
[[maybe_unused]] const bool addedRequest =
    AddTextSwitch(
        "Review request fails", []() -> std::string& { return ReviewSdk::Current().Settings().requestError; },
        "NoError", "ErrorRequestingFlow");
[[maybe_unused]] const bool addedLaunch =
    AddTextSwitch(
        "Review launch fails", []() -> std::string& { return ReviewSdk::Current().Settings().launchError; },
        "NoError", "ErrorLaunchingFlow");

}  // namespace

}  // namespace Brindle::HyperCasual
