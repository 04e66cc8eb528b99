/*
 * Applies both options; reachability is set either way, so a run without "offline" starts
 * reachable.
 */
#include "sdk/common/ProgramOptions.h"

#include "sdk/common/Reachability.h"
#include "sdk/common/SimulatorSettings.h"

#include "engine/core/CommandLine.h"

namespace Sdk {

void ApplyProgramOptions(const Engine::CommandLine& commandLine) {
    if (auto file = commandLine.Get("sdk-settings")) SimulatorSettings::UseFile(*file);
    SetInternetReachable(!commandLine.Has("offline"));
}

}  // namespace Sdk
