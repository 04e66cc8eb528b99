#pragma once
// The stand-ins' share of the programs' command line: --sdk-settings FILE
// (the simulator settings to use) and --offline (start without internet).
// Both options are among Engine::CommandLine's shared options.

namespace Engine {
class CommandLine;
}

namespace Sdk {

// Applies the options to the current application and the simulator settings;
// call after the data folder is set.
void ApplyProgramOptions(const Engine::CommandLine& commandLine);

}  // namespace Sdk
