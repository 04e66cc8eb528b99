/*
 * Streams float samples into a 16-bit WAV file through libsndfile. Open creates the file and hands
 * its handle to the writer, Append adds blocks, and destruction closes the file, so the writer
 * must be destroyed before the file is read.
 */
#include "engine/audio/SoundWriter.h"

#include <sndfile.h>

namespace Engine {

namespace {

class SndfileWaveWriter final : public WaveFileWriter {
public:
    explicit SndfileWaveWriter(SNDFILE* file) : _file(file) {}
    ~SndfileWaveWriter() override { sf_close(_file); }

    bool Append(const float* samples, size_t frames) override {
        const sf_count_t written = sf_writef_float(_file, samples, static_cast<sf_count_t>(frames));
        // A short write still counts the frames that got through, though Append returns false.
        if (written > 0) _frames += static_cast<size_t>(written);
        return written == static_cast<sf_count_t>(frames);
    }
    size_t FramesWritten() const override { return _frames; }

private:
    SNDFILE* _file;
    size_t _frames = 0;
};

}  // namespace

std::unique_ptr<WaveFileWriter> WaveFileWriter::Open(const std::filesystem::path& file, int channels, int frequency,
                                                     std::string& error) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = frequency;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!f) {
        error = sf_strerror(nullptr);
        return nullptr;
    }
    // Without clipping, samples beyond full scale could wrap round to the opposite sign when
    // converted to integers.
    sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // No time stamps or tool strings in the header: the same samples give
    // the same bytes.
    return std::make_unique<SndfileWaveWriter>(f);
}

}  // namespace Engine
