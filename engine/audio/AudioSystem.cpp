/*
 * Chooses the program's sound output, opens the matching device and checks the wave file a
 * recording leaves behind. The chosen output and the record of wave-file attempts are process-wide
 * statics, so Configure has to run before an AudioSystem is constructed, and WaveFileProblem only
 * after the last one is destroyed, when the writer has completed its header.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <fmt/format.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace Engine {

namespace {
AudioOutput& Output() {
    static AudioOutput output;
    return output;
}
// What the devices opened so far did with a wave-file output.
struct WaveState {
    // Outlives the devices, so WaveFileProblem can still tell "never tried" from "tried and
    // refused" once they are gone.
    bool asked = false;   // a device was made while a wave file was configured
    bool opened = false;  // and OpenAL's wave writer took it
};
WaveState& Wave() {
    static WaveState state;
    return state;
}
}  // namespace

void AudioSystem::Configure(const AudioOutput& output) { Output() = output; }
const AudioOutput& AudioSystem::Configured() { return Output(); }

void AudioSystem::ConfigureForProgram(const std::optional<std::string>& waveFile, bool headless) {
    if (waveFile) {
        Configure({AudioOutput::Kind::WaveFile, *waveFile});
    } else {
        Configure({headless ? AudioOutput::Kind::Null : AudioOutput::Kind::System, {}});
    }
}

AudioSystem::AudioSystem() {
    if (Output().kind != AudioOutput::Kind::Silent) _device = CreateOpenAlDevice(Output());
    if (Output().kind == AudioOutput::Kind::WaveFile) {
        Wave().asked = true;
        // One success is kept even if a later device fails to open.
        Wave().opened = Wave().opened || _device != nullptr;
    }
    // Reached by choice for Silent and as the fallback when OpenAL gave null, so _device is set
    // from here on.
    if (!_device) {
        if (Output().kind != AudioOutput::Kind::Silent) Log::Warning("audio: no output, sound keeps time silently");
        _device = CreateSilentDevice();
    }
}

AudioSystem::~AudioSystem() = default;

std::string AudioSystem::WaveFileProblem() {
    const AudioOutput& output = Output();
    if (output.kind != AudioOutput::Kind::WaveFile) return {};
    // A run that never played a sound still leaves the file it was asked
    // for: an empty recording, made (and so checked) now.
    if (!Wave().asked) AudioSystem opened;
    const std::string name = output.waveFile.string();
    if (!Wave().opened) return fmt::format("{}: the wave writer could not open it; no sound was recorded", name);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(output.waveFile, ec))
        return fmt::format("{}: not a regular file; a wave file is written there and finished by seeking back to its header",
                           name);
    const uintmax_t size = std::filesystem::file_size(output.waveFile, ec);
    std::ifstream in(output.waveFile, std::ios::binary);
    unsigned char header[8] = {};
    // Also catches a failed size query through ec, and a file shorter than eight bytes.
    if (ec || !in.read(reinterpret_cast<char*>(header), sizeof header) || std::memcmp(header, "RIFF", 4) != 0)
        return fmt::format("{}: holds no wave header; the recording was not written (is the disk full?)", name);
    // The RIFF size is little-endian: bytes 36, 0, 0, 0 give 36.
    const uintmax_t declared = uintmax_t(header[4]) | uintmax_t(header[5]) << 8 | uintmax_t(header[6]) << 16 |
                               uintmax_t(header[7]) << 24;
    // That size leaves out the eight bytes just read, so a file declaring 36 must be 44 bytes
    // long.
    if (declared + 8 != size)
        return fmt::format("{}: {} bytes where its header gives {}; the recording was cut short (is the disk full?)", name,
                           size, declared + 8);
    return {};
}

void AudioSystem::EndFrame() { _device->Advance(Time::UnscaledDeltaTime()); }

}  // namespace Engine
