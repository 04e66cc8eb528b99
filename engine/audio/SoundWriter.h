#pragma once
// Writing sound files, for the content tools.

#include <filesystem>
#include <string>
#include <vector>

namespace Engine {

// Float samples in [-1, 1], interleaved (1 or 2 channels), as Ogg Vorbis at
// quality 0..1. The same samples give the same bytes on every run.
bool WriteOggVorbis(const std::filesystem::path& file, const std::vector<float>& samples, int channels, int frequency,
                    double quality, std::string& error);

}  // namespace Engine
