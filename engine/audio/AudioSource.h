#pragma once
// AudioSource: one voice on the runtime's audio device, playing its clip
// without position (the game's sound is not spatial). Volume is a linear
// gain; callers working in decibels convert with 10^(dB / 20).

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Component.h"
#include "engine/core/Registration.h"
#include "engine/core/Resources.h"

namespace Engine {

class AudioSource : public Component {
    TANGLET_COMPONENT(AudioSource)
public:
    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("clip", &AudioSource::_clip);
        f("volume", &AudioSource::_volume);
        f("pitch", &AudioSource::_pitch);
        f("loop", &AudioSource::_loop);
        f("playOnAwake", &AudioSource::_playOnAwake);
    }

    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& Clip() const { return _clip.asset; }
    // Stops what plays.
    void SetClip(std::shared_ptr<AudioClip> clip);
    float Volume() const { return _volume; }  // linear gain, 0..1
    void SetVolume(float gain);
    float Pitch() const { return _pitch; }  // playback rate, 1 = as recorded
    void SetPitch(float pitch);
    bool Loop() const { return _loop; }
    void SetLoop(bool loop);

    // From the start (or on from a pause).
    void Play();
    // After the given seconds of unscaled time.
    void PlayDelayed(float delaySeconds);
    void Stop();
    void Pause();
    void UnPause();
    // Playing, or waiting out a delay.
    bool IsPlaying() const;
    // Seconds into the clip.
    float Time() const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    AudioVoiceId Voice();

    AssetRef<AudioClip> _clip;
    float _volume = 1.0f;
    float _pitch = 1.0f;
    bool _loop = false;
    bool _playOnAwake = false;

    AudioVoiceId _voice = 0;
    float _delay = -1.0f;  // seconds left before a delayed start; < 0 when none
    bool _paused = false;
};

}  // namespace Engine
