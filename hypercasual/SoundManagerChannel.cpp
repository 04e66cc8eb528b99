// One playback voice of the sound manager.

#include "hypercasual/SoundManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace Brindle::HyperCasual {

using Channel = SoundManager::Channel;

// The new object is parented to the manager's transform, and the voice keeps only references to it
// and its audio source. That is why the other methods fetch the source with Get() and test it
// before use.
Channel::Channel(Engine::GameObject& parent, const std::string& name) {
    auto* voiceObject = new Engine::GameObject(name, &parent.GetTransform());
    object = voiceObject;
    source = &voiceObject->AddComponent<Engine::AudioSource>();
}

Channel::~Channel() {
    // Teardown without Dispose: the scene takes the voice's object with it.
    if (clip) clip->Release();
}

bool Channel::Looping() const {
    auto* voice = source.Get();
    return voice && voice->Loop();
}

std::optional<std::string> Channel::ClipName() const {
    if (!clip) return std::nullopt;
    return clip->Name();
}

void Channel::RequestPlay(Clip& requested, float requestedVolume, float volumeModifier, bool loop, float pitch,
                          float delaySeconds, float fadeDuration, bool startWithPaused, float silenceDb) {
    // This test comes before the stop, so a request for a clip that failed to load leaves the
    // current sound playing.
    if (requested.Exception()) return;
    StopImmediately();
    auto* voice = source.Get();
    if (!voice) return;
    baseVolume = volume = requestedVolume;
    voice->SetLoop(loop);
    voice->SetPitch(pitch);
    clip = &requested;
    requested.Refer();
    playRequested = true;
    if (fadeDuration == 0) {
        fadeSpeed = 0;
        fadedVolume = requestedVolume;
    } else {
        // Speed is in decibels per second: from a silence of -80 to a requested -10 over 2 seconds
        // gives 35. The fade starts at silence, and baseVolume keeps the target.
        fadeSpeed = (requestedVolume - silenceDb) / fadeDuration;
        fadedVolume = silenceDb;
    }
    voice->SetVolume(SoundManager::FromDecibel(fadedVolume + volumeModifier));
    delay = delaySeconds;
    paused = startWithPaused;
    // The zero step lets an unpaused, undelayed sound whose clip is loaded start within this call
    // instead of at the next update.
    ManualUpdate(0, volumeModifier, silenceDb);
    estimatedEndTime = loop ? SoundManager::kNever : Engine::Time::RealtimeSinceStartup() + requested.Length();
}

// Pausing holds back the delay, the fade and the end check alike, since all three advance only
// from here.
void Channel::ManualUpdate(float deltaTime, float volumeModifier, float silenceDb) {
    if (paused) return;
    if (playRequested) TryPlay(deltaTime);
    if (!playing) return;
    // A zero delta is skipped: an instant fade (infinite speed) times 0 is not a number.
    if (fadeSpeed != 0 && deltaTime > 0) {
        fadedVolume = std::clamp(fadedVolume + fadeSpeed * deltaTime, silenceDb, 0.0f);
        if (fadeSpeed < 0 && fadedVolume <= silenceDb) {
            StopImmediately();
            return;
        }
        // A fade-in ends where the request asked to be heard.
        if (fadeSpeed > 0 && fadedVolume >= baseVolume) {
            fadedVolume = std::min(baseVolume, 0.0f);
            fadeSpeed = 0;
        }
    }
    UpdateVolume(volumeModifier);
}

void Channel::TryPlay(float deltaTime) {
    // The delay is tested as it was before this step. With 0.5 s left and steps of 0.3 s, two
    // updates bring it to -0.1 and the third starts the sound. It keeps running down while the
    // clip loads.
    const float remembered = delay;
    delay -= deltaTime;
    if (remembered > 0 || !clip || clip->Loading()) return;
    playRequested = false;
    auto* voice = source.Get();
    if (voice && clip->AudioClip()) {
        voice->SetClip(clip->AudioClip());
        voice->Play();
        playing = true;
    }
}

void Channel::UpdateVolume(float volumeModifier) {
    auto* voice = source.Get();
    if (!voice) return;
    if (voice->IsPlaying()) {
        const float level = fadedVolume + volumeModifier;
        // The source is touched only when the sum of fade level and modifier has changed since it
        // was last stored.
        if (level != volume) {
            volume = level;
            voice->SetVolume(SoundManager::FromDecibel(level));
        }
        if (!actuallyStarted && voice->Time() != 0) actuallyStarted = true;
    } else if (actuallyStarted ||
               (!voice->Loop() && Engine::Time::RealtimeSinceStartup() > estimatedEndTime + 0.1)) {
        // The second case: a sound shorter than a frame may end before its
        // position was ever seen moving; its estimated end tells it is over.
        StopImmediately();
    }
}

void Channel::StopImmediately() {
    if (auto* voice = source.Get()) voice->Stop();
    if (clip) {
        clip->Release();
        clip = nullptr;
    }
    playRequested = false;
    actuallyStarted = false;
    playing = false;
}

// Only sets the slope; ManualUpdate lowers the level and stops the voice at silence. From a base
// of -10 to -80 over 2 seconds the speed is -35. A zero duration gives minus infinity, which the
// clamp turns into silence on the next positive step.
void Channel::Stop(float fadeDuration, float silenceDb) { fadeSpeed = (silenceDb - baseVolume) / fadeDuration; }

void Channel::SetFadedVolume(float level) {
    fadedVolume = level;
    fadeSpeed = 0;
}

void Channel::SetPitch(float pitch) {
    if (auto* voice = source.Get()) voice->SetPitch(pitch);
}

void Channel::EndPause() { paused = false; }

// Stopping comes first, while the source can still be reached. It also nulls the clip, so the
// destructor does not release it a second time.
void Channel::Dispose() {
    StopImmediately();
    if (auto* voiceObject = object.Get()) Engine::Object::Destroy(voiceObject);
    object = nullptr;
    source = nullptr;
}

}  // namespace Brindle::HyperCasual
