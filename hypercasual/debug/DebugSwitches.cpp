/*
 * Keeps the list of debug switches that the menu turns into rows. Add collects switches from other
 * code, and All puts the built-in ones in front of them and returns a new list each time. The
 * getters and setters look up the live settings on each call, so a copied switch still acts on the
 * current state.
 */
#include "hypercasual/debug/DebugSwitches.h"

#include "sdk/common/Reachability.h"
#include "sdk/mediation/MediationSdk.h"
#include "sdk/vibration/VibrationPlugin.h"

namespace Brindle::HyperCasual {

namespace {

std::vector<DebugSwitch>& Added() {
    // A static inside the function is built on first use, so Add works from another source file's
    // static initializer, whatever order those run in.
    static std::vector<DebugSwitch> added;
    return added;
}

// A switch over one of the ad stand-in's fault settings.
DebugSwitch AdFault(const char* label, bool Sdk::Mediation::MediationSettings::*field) {
    // Captures which field to use, not its address: AdFault with &S::displayFails reads and writes
    // displayFails in the settings that Current() gives at that moment.
    return {label, [field] { return Sdk::Mediation::MediationSdk::Current().Settings().*field; },
            [field](bool on) { Sdk::Mediation::MediationSdk::Current().Settings().*field = on; }};
}

}  // namespace

bool DebugSwitches::Add(std::string label, std::function<bool()> get, std::function<void(bool)> set) {
    Added().push_back({std::move(label), std::move(get), std::move(set)});
    return true;
}

std::vector<DebugSwitch> DebugSwitches::All() {
    using S = Sdk::Mediation::MediationSettings;
    std::vector<DebugSwitch> all = {
        {"Offline (no internet)", [] { return !Sdk::IsInternetReachable(); },
         [](bool on) { Sdk::SetInternetReachable(!on); }},
        AdFault("Ad loads always fail", &S::loadsAlwaysFail),
        AdFault("Ad display fails", &S::displayFails),
        AdFault("Ad never reports its end", &S::adNeverEnds),
        AdFault("Ad revenue after the close", &S::revenueAfterClose),
        AdFault("Ad revenue 0", &S::revenueZero),
        {"Vibration fails", [] { return Sdk::Vibration::VibrationPlugin::Current().Settings().pulsesFail; },
         [](bool on) { Sdk::Vibration::VibrationPlugin::Current().Settings().pulsesFail = on; }},
    };
    for (const DebugSwitch& s : Added()) all.push_back(s);
    return all;
}

}  // namespace Brindle::HyperCasual
