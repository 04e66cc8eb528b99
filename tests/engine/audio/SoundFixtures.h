#pragma once
// Sound files made for a test: pure tones written under a fresh resource
// root, so levels can be measured exactly.

#include "engine/audio/SoundWriter.h"
#include "../core/TempFolder.h"

#include <cmath>
#include <string>
#include <vector>

namespace AudioTest {

// A sine of hz at the given peak; whole cycles per second, so it loops cleanly.
inline std::vector<float> Tone(double hz, double seconds, double peak = 0.5, int rate = 44100) {
    std::vector<float> s(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(peak * std::sin(2 * M_PI * hz * i / rate));
    return s;
}

inline void WriteTone(const EngineTest::TempFolder& root, const std::string& resourcePath, double hz, double seconds) {
    std::filesystem::create_directories((root.Path() / resourcePath).parent_path());
    std::string error;
    Engine::WriteOggVorbis(root.Path() / (resourcePath + ".ogg"), Tone(hz, seconds), 1, 44100, 0.6, error);
}

}  // namespace AudioTest
