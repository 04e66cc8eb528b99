#pragma once
// The runtime's audio: one device, opened on first use with the output chosen
// by Configure (the programs' --audio-out and --headless set it). Without a
// usable OpenAL output it falls back to the silent device and says so once.

#include "engine/audio/AudioDevice.h"
#include "engine/core/EngineSystem.h"

#include <memory>
#include <optional>
#include <string>

namespace Engine {

class AudioSystem final : public EngineSystem {
public:
    AudioSystem();
    ~AudioSystem() override;

    // Process-wide; takes effect for devices opened afterwards. OpenAL Soft
    // reads its backend once per process, so the first OpenAL output wins.
    static void Configure(const AudioOutput& output);
    static const AudioOutput& Configured();
    // A program's choice: a wave file when asked for one, OpenAL Soft's null
    // output headless, the machine's sound otherwise.
    static void ConfigureForProgram(const std::optional<std::string>& waveFile, bool headless);

    // After the last device has closed: why the configured wave file is not
    // a whole recording ("" when it is, or when none was asked for). The
    // wave writer reports no failed write itself, so the file is checked: it
    // must be a regular file (the header is written last, by seeking back)
    // whose length is the one its header gives. A run that opened no device
    // opens one now, so that the file is there, holding no sound.
    static std::string WaveFileProblem();

    AudioDevice& Device() { return *_device; }
    void EndFrame() override;

private:
    std::unique_ptr<AudioDevice> _device;
};

}  // namespace Engine
