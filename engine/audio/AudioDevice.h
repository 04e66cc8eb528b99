#pragma once
// The audio server: voices and sample buffers by handle. The OpenAL Soft
// backend (engine/audio/openal/) plays them for real, through the system's
// output, OpenAL Soft's null output or its wave-file writer; the silent
// device keeps time by the frames it is given and plays nothing.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace Engine {

class AudioClip;

using AudioVoiceId = uint32_t;  // 0 is none

// Where sound goes. Read once, when the first audio device opens.
struct AudioOutput {
    enum class Kind : int32_t {
        System = 0,    // the machine's sound device; OpenAL Soft's null output when there is none
        Null = 1,      // OpenAL Soft's null output: mixed, never heard
        WaveFile = 2,  // OpenAL Soft's wave writer: everything heard goes to waveFile
        Silent = 3,    // no OpenAL at all; voices keep time by frame deltas
    };
    Kind kind = Kind::System;
    std::filesystem::path waveFile;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual std::string Description() const = 0;

    virtual AudioVoiceId CreateVoice() = 0;
    virtual void DestroyVoice(AudioVoiceId voice) = 0;
    // The clip stays alive while the voice holds it (the caller keeps it).
    virtual void SetClip(AudioVoiceId voice, AudioClip* clip) = 0;
    virtual void Play(AudioVoiceId voice) = 0;  // from the start, or resumes after Pause
    virtual void Pause(AudioVoiceId voice) = 0;
    virtual void Stop(AudioVoiceId voice) = 0;  // rewinds
    virtual void SetGain(AudioVoiceId voice, float linearGain) = 0;
    virtual void SetPitch(AudioVoiceId voice, float pitch) = 0;
    virtual void SetLooping(AudioVoiceId voice, bool loop) = 0;
    virtual bool IsPlaying(AudioVoiceId voice) const = 0;
    // Playback position in seconds within the clip.
    virtual float Position(AudioVoiceId voice) const = 0;
    // Once per frame with the unscaled delta in seconds.
    virtual void Advance(float /*unscaledDelta*/) {}
    // Called by a clip that goes away while the device still has its copy.
    virtual void ReleaseClip(AudioClip& clip) = 0;
};

// Null when OpenAL Soft cannot open the requested output (logged).
std::unique_ptr<AudioDevice> CreateOpenAlDevice(const AudioOutput& output);
std::unique_ptr<AudioDevice> CreateSilentDevice();

}  // namespace Engine
