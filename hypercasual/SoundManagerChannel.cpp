// One playback voice of the sound manager.

#include "hypercasual/SoundManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace Brindle::HyperCasual {

using Channel = SoundManager::Channel;

// The child object belongs to the scene, so the voice keeps Refs to it and its source and tests
// them before each use.
Channel::Channel(Engine::GameObject& parent, const std::string& name) {
    auto* object = new Engine::GameObject(name, &parent.GetTransform());
    _object = object;
    _source = &object->AddComponent<Engine::AudioSource>();
}

Channel::~Channel() {
    // Teardown without Dispose: the scene takes the voice's object with it.
    if (_clip) _clip->Release();
}

bool Channel::Looping() const {
    auto* source = _source.Get();
    return source && source->Loop();
}

std::optional<std::string> Channel::ClipName() const {
    if (!_clip) return std::nullopt;
    return _clip->Name();
}

void Channel::RequestPlay(Clip& clip, float baseVolume, float volumeModifier, bool loop, float pitch, float delaySeconds,
                          float fadeDuration, bool startWithPaused, float silenceDb) {
    // A clip whose load failed is turned away before the stop below, so the sound now on this
    // voice goes on.
    if (clip.Exception()) return;
    // Gives back the previous clip before the new one is counted. Release only lowers a number, so
    // replaying the same clip does not unload it in between.
    StopImmediately();
    auto* source = _source.Get();
    if (!source) return;
    _baseVolume = _volume = baseVolume;
    source->SetLoop(loop);
    source->SetPitch(pitch);
    _clip = &clip;
    clip.Refer();
    playRequested = true;
    if (fadeDuration == 0) {
        fadeSpeed = 0;
        fadedVolume = baseVolume;
    } else {
        // A fade-in from -80 to 0 over 2 s climbs 40 dB per second.
        fadeSpeed = (baseVolume - silenceDb) / fadeDuration;
        fadedVolume = silenceDb;
    }
    source->SetVolume(SoundManager::FromDecibel(fadedVolume + volumeModifier));
    delay = delaySeconds;
    paused = startWithPaused;
    // A zero step lets a loaded clip with no delay start within this call; a paused voice returns
    // at once.
    ManualUpdate(0, volumeModifier, silenceDb);
    _estimatedEndTime = loop ? SoundManager::kNever : Engine::Time::RealtimeSinceStartup() + clip.Length();
}

void Channel::ManualUpdate(float deltaTime, float volumeModifier, float silenceDb) {
    if (paused) return;
    if (playRequested) TryPlay(deltaTime);
    if (!_playing) return;
    // A zero delta is skipped: an instant fade (infinite speed) times 0 is not a number.
    if (fadeSpeed != 0 && deltaTime > 0) {
        // At -160 dB per second a 0.1 s step takes 0 to -16. The upper bound keeps a fading level
        // at or below 0 dB.
        fadedVolume = std::clamp(fadedVolume + fadeSpeed * deltaTime, silenceDb, 0.0f);
        if (fadeSpeed < 0 && fadedVolume <= silenceDb) {
            StopImmediately();
            return;
        }
        // A fade-in ends where the request asked to be heard.
        if (fadeSpeed > 0 && fadedVolume >= _baseVolume) {
            fadedVolume = std::min(_baseVolume, 0.0f);
            fadeSpeed = 0;
        }
    }
    UpdateVolume(volumeModifier);
}

void Channel::TryPlay(float deltaTime) {
    // The delay is tested as it was before this step. With 0.1 s and steps of 0.06 the tests see
    // 0.1, 0.04 and -0.02, so the third starts the sound. It also runs down while the clip loads,
    // so the two waits overlap.
    const float remembered = delay;
    delay -= deltaTime;
    if (remembered > 0 || !_clip || _clip->Loading()) return;
    // A load that ended in an error gets here too: the request is dropped without playing and the
    // voice is no longer busy.
    playRequested = false;
    auto* source = _source.Get();
    if (source && _clip->AudioClip()) {
        source->SetClip(_clip->AudioClip());
        source->Play();
        _playing = true;
    }
}

void Channel::UpdateVolume(float volumeModifier) {
    auto* source = _source.Get();
    if (!source) return;
    if (source->IsPlaying()) {
        const float level = fadedVolume + volumeModifier;
        if (level != _volume) {
            _volume = level;
            source->SetVolume(SoundManager::FromDecibel(level));
        }
        // A position that has moved proves playback began. Only then does a source that is not
        // playing mean the sound is over, rather than not yet begun.
        if (!actuallyStarted && source->Time() != 0) actuallyStarted = true;
    } else if (actuallyStarted ||
               (!source->Loop() && Engine::Time::RealtimeSinceStartup() > _estimatedEndTime + 0.1)) {
        // The second case: a sound shorter than a frame may end before its
        // position was ever seen moving; its estimated end tells it is over.
        StopImmediately();
    }
}

void Channel::StopImmediately() {
    if (auto* source = _source.Get()) source->Stop();
    // Clearing the pointer with the release keeps repeated stops from lowering the count twice.
    if (_clip) {
        _clip->Release();
        _clip = nullptr;
    }
    playRequested = false;
    actuallyStarted = false;
    _playing = false;
}

// The rate is taken from the base level, not the present one. With base 0 and silence -80, a 1 s
// fade on a voice now at -40 is over after 0.5 s.
void Channel::Stop(float fadeDuration, float silenceDb) { fadeSpeed = (silenceDb - _baseVolume) / fadeDuration; }

void Channel::SetFadedVolume(float volume) {
    fadedVolume = volume;
    // A fade still running would move the level again on the next update.
    fadeSpeed = 0;
}

void Channel::SetPitch(float pitch) {
    if (auto* source = _source.Get()) source->SetPitch(pitch);
}

void Channel::EndPause() { paused = false; }

void Channel::Dispose() {
    // Stopping first releases the clip, so the destructor has none left to release.
    StopImmediately();
    if (auto* object = _object.Get()) Engine::Object::Destroy(object);
    _object = nullptr;
    _source = nullptr;
}

}  // namespace Brindle::HyperCasual
