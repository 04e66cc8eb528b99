#pragma once
// libsndfile stays behind these two calls.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Engine::SoundFile {

struct Pcm {
    std::vector<int16_t> samples;  // interleaved
    int channels = 0;
    int frequency = 0;
};

// False with a reason when the file cannot be read or decoded.
bool Read(const std::filesystem::path& file, Pcm& out, std::string& error);

// Mono or stereo float samples in [-1, 1], interleaved, written as Ogg Vorbis
// at the given quality (0..1). The stream serial number is fixed, so the same
// samples give the same bytes on every run.
bool WriteOggVorbis(const std::filesystem::path& file, const std::vector<float>& samples, int channels,
                    int frequency, double quality, std::string& error);

// Samples written as 16-bit PCM WAV.
bool WriteWav(const std::filesystem::path& file, const std::vector<float>& samples, int channels, int frequency,
              std::string& error);

}  // namespace Engine::SoundFile
