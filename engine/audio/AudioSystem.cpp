/*
 * Holds the process-wide output choice and owns the device built from it. The constructor tries
 * OpenAL unless Silent was chosen and falls back to the silent device, so Device() has something
 * to return. EndFrame passes on unscaled time.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine {

namespace {
AudioOutput& Output() {
    // Built on first use, so Configure works even during static initialisation.
    static AudioOutput output;
    return output;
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
    if (!_device) {
        if (Output().kind != AudioOutput::Kind::Silent) Log::Warning("audio: no output, sound keeps time silently");
        _device = CreateSilentDevice();
    }
}

AudioSystem::~AudioSystem() = default;

void AudioSystem::EndFrame() { _device->Advance(Time::UnscaledDeltaTime()); }

}  // namespace Engine
