#pragma once
// What every loader's fuzz target shares: one runtime for the whole run,
// a resources root whose folders are the game's own assets (linked, so the
// input may name real materials and templates) plus a scratch file that
// holds the input, and a quiet log.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// A property every input must keep: when it breaks, says which and stops
// the run as a crash, so that libFuzzer writes the input out.
#define FUZZ_CHECK(condition) ::Fuzz::Check((condition), #condition, __FILE__, __LINE__)

namespace Fuzz {

void Check(bool holds, const char* condition, const char* file, int line);

// Writes the input to <root>/<relative> and returns the resource root.
// The first call makes the runtime and the root.
const std::filesystem::path& PutInput(const std::string& relative, const uint8_t* data, size_t size);
// A scratch folder of its own for a target's files outside the assets.
const std::filesystem::path& Scratch();
// The application's persistent data folder (<scratch>/data), made and
// installed on the first call, for loaders that find their file there.
const std::filesystem::path& DataFolder();
// Drops every cached asset that nothing holds, so that each input loads afresh.
void ForgetAssets();
// A main camera where the game's is (made once), for levels' screen cuts.
void MainCamera();
// Runs `frames` frames of 0.02 s.
void RunFrames(int frames);

}  // namespace Fuzz
