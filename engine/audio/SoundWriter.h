#pragma once
// Writing sound files: whole clips for the content tools, and a WAV file
// that grows as its samples come, for recording what a run plays.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// Float samples in [-1, 1], interleaved (1 or 2 channels), as Ogg Vorbis at
// quality 0..1. The same samples give the same bytes on every run.
bool WriteOggVorbis(const std::filesystem::path& file, const std::vector<float>& samples, int channels, int frequency,
                    double quality, std::string& error);

// A 16-bit PCM WAV file written frame block by frame block; the header is
// complete once the writer is destroyed. Samples beyond [-1, 1] are clipped.
class WaveFileWriter {
public:
    // None, with the reason, when the file cannot be made.
    static std::unique_ptr<WaveFileWriter> Open(const std::filesystem::path& file, int channels, int frequency,
                                                std::string& error);
    virtual ~WaveFileWriter() = default;
    // `frames` frames of interleaved float samples.
    virtual bool Append(const float* samples, size_t frames) = 0;
    virtual size_t FramesWritten() const = 0;
};

}  // namespace Engine
