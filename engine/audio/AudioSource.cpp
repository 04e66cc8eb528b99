/*
 * Drives one device voice for a component. The voice is made lazily by the first call that needs
 * one, and volume, pitch, loop and clip live in fields, so they can change before it exists and
 * are copied over when it is made. A delayed start is a countdown in _delay that Update runs down
 * and Play ends.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/FieldTraits.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace Engine {

TANGLET_REGISTER_COMPONENT(AudioSource)

namespace {
AudioDevice& Device() { return Runtime::Current().System<AudioSystem>().Device(); }
}  // namespace

AudioSource::~AudioSource() {
    // OnDestroy zeroes _voice, so the voice is not destroyed twice. Device() needs a current
    // runtime, which may already be gone here.
    if (_voice && Runtime::HasCurrent()) Device().DestroyVoice(_voice);
}

AudioVoiceId AudioSource::Voice() {
    if (_voice == 0) {
        // The device gives 0 when it cannot make a voice; _voice then stays 0 and the next call
        // tries again.
        _voice = Device().CreateVoice();
        if (_voice) {
            Device().SetGain(_voice, _volume);
            Device().SetPitch(_voice, _pitch);
            Device().SetLooping(_voice, _loop);
            Device().SetClip(_voice, _clip.asset.get());
        }
    }
    return _voice;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    _delay = -1;
    _paused = false;
    _clip = AssetRef<AudioClip>(std::move(clip));
    if (auto v = Voice()) Device().SetClip(v, _clip.asset.get());
}

void AudioSource::SetVolume(float gain) {
    _volume = std::max(gain, 0.0f);
    if (_voice) Device().SetGain(_voice, _volume);
}

void AudioSource::SetPitch(float pitch) {
    _pitch = pitch;
    if (_voice) Device().SetPitch(_voice, _pitch);
}

void AudioSource::SetLoop(bool loop) {
    _loop = loop;
    if (_voice) Device().SetLooping(_voice, _loop);
}

void AudioSource::Play() {
    _delay = -1;
    _paused = false;
    if (auto v = Voice()) {
        // Stopping first drops a paused position, so playback starts at the beginning; UnPause is
        // the call that resumes.
        Device().Stop(v);
        Device().Play(v);
    }
}

void AudioSource::PlayDelayed(float delaySeconds) {
    if (delaySeconds <= 0) {
        Play();
        return;
    }
    if (auto v = Voice()) Device().Stop(v);
    _paused = false;
    _delay = delaySeconds;
}

void AudioSource::Stop() {
    _delay = -1;
    _paused = false;
    if (_voice) Device().Stop(_voice);
}

void AudioSource::Pause() {
    if (_voice && Device().IsPlaying(_voice)) {
        Device().Pause(_voice);
        _paused = true;
    }
}

void AudioSource::UnPause() {
    if (_voice && _paused) {
        Device().Play(_voice);
        _paused = false;
    }
}

bool AudioSource::IsPlaying() const { return _delay >= 0 || (_voice && Device().IsPlaying(_voice)); }

float AudioSource::Time() const { return _voice ? Device().Position(_voice) : 0.0f; }

void AudioSource::Awake() {
    if (_playOnAwake && _clip) Play();
}

void AudioSource::Update() {
    if (_delay < 0) return;
    _delay -= Time::UnscaledDeltaTime();
    // With a delay of 0.05 and frames of 0.02 the clip starts on the third Update. Play sets
    // _delay back to -1, so it starts once.
    if (_delay <= 0) Play();
}

void AudioSource::OnDestroy() {
    if (_voice) {
        Device().DestroyVoice(_voice);
        _voice = 0;
    }
}

}  // namespace Engine
