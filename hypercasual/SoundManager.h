#pragma once
// SoundManager: background music and sound effects on a fixed set of
// channels. Two BGM channels alternate so one tune can fade out while the
// next fades in; a pool of SE channels is reused, taking the voice whose
// sound ends first when all are busy. Every level is in decibels; a channel's
// source gets the linear gain 10^(dB / 20). Clips load asynchronously by name
// through the clip cache, so a request may come before its clip is in memory.
//
// Runs itself every frame on the unscaled delta (autoUpdate), so sound goes
// on while the game's time scale is 0.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Registration.h"

#include <cstdint>
#include <limits>
#include <list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace Brindle::HyperCasual {

class SoundManager : public Engine::Component {
    TANGLET_COMPONENT(SoundManager)
public:
    // Returned by PlaySe when nothing was requested.
    static constexpr int kNoChannel = std::numeric_limits<int>::min() + 1;
    // Passed as overlapDuration: start when the current tune ends.
    static constexpr float OverlapDurationUntilEnd = -std::numeric_limits<float>::infinity();
    // EstimatedEndTime of a looping sound.
    static constexpr double kNever = std::numeric_limits<double>::infinity();

    // One cached clip: the load in flight, then the audio data or the error.
    class Clip {
    public:
        Clip(std::string name, std::shared_ptr<Engine::AudioLoadRequest> request);
        const std::string& Name() const { return name; }
        bool Loading() const { return !audioClip && !exception; }
        float Length() const { return audioClip ? audioClip->Length() : 0.0f; }
        bool Referenced() const { return referenceCount > 0; }
        const std::shared_ptr<Engine::AudioClip>& AudioClip() const { return audioClip; }
        const std::optional<std::runtime_error>& Exception() const { return exception; }
        void Refer() { ++referenceCount; }
        void Release() { --referenceCount; }
        // Completes the load once its request is done.
        void ManualUpdate(float deltaTime);
        // The background load has finished (completed or not by ManualUpdate).
        bool LoadRequestDone() { return loadRequest && loadRequest->IsDone(); }
        void Dispose();

        int referenceCount = 0;
        std::list<Clip*>::iterator ListNode;

    private:
        std::string name;
        std::shared_ptr<Engine::AudioLoadRequest> loadRequest;
        std::shared_ptr<Engine::AudioClip> audioClip;
        std::optional<std::runtime_error> exception;
    };

    // Name -> clip, with the most recently requested first; unloads unused
    // clips from the cold end when it holds more than cacheSize.
    class ClipManager {
    public:
        // rootPath: resource folder of the clips ("" or absent: names are paths).
        ClipManager(const std::string& rootPath, int cacheSize);
        ~ClipManager();
        ClipManager(const ClipManager&) = delete;
        ClipManager& operator=(const ClipManager&) = delete;

        Clip& Load(const std::string& name);
        bool IsLoading(const std::string& name) const;
        float GetClipLength(const std::string& name) const;  // seconds; 0 unless cached and loaded
        void TryUnload(const std::string& name);
        void UnloadUnused();
        void ManualUpdate(float deltaTime);
        void Dispose();
        int Count() const { return static_cast<int>(clips.size()); }
        const std::string& RootPath() const { return rootPath; }
        // Front (most recent) to back; for the developer overlay and tests.
        std::vector<std::string> RankedNames() const;

    private:
        void Unload(Clip& clip);

        std::unordered_map<std::string, std::unique_ptr<Clip>> clips;
        std::list<Clip*> rankedClips;
        int cacheSize = 32;
        std::string rootPath;
    };

    // One voice: an AudioSource on a child object of the manager.
    class Channel {
    public:
        Channel(Engine::GameObject& parent, const std::string& name);
        ~Channel();
        Channel(const Channel&) = delete;
        Channel& operator=(const Channel&) = delete;

        void RequestPlay(Clip& requested, float requestedVolume, float volumeModifier, bool loop, float pitch,
                         float delay, float fadeDuration, bool startWithPaused, float silenceDb);
        void ManualUpdate(float deltaTime, float volumeModifier, float silenceDb);
        // Fades from BaseVolume to silence over fadeDuration seconds, then stops.
        void Stop(float fadeDuration, float silenceDb);
        void StopImmediately();
        void SetFadedVolume(float volume);
        void SetPitch(float pitch);
        void EndPause();
        void Dispose();

        bool Playing() const { return playing; }
        bool Busy() const { return playRequested || playing; }
        bool Looping() const;
        Clip* GetClip() const { return clip; }
        std::optional<std::string> ClipName() const;
        float BaseVolume() const { return baseVolume; }               // dB
        float Volume() const { return volume; }                       // dB, modifiers included
        double EstimatedEndTime() const { return estimatedEndTime; }  // seconds of real time; kNever for loops
        Engine::AudioSource* Source() const { return source.Get(); }

        bool playRequested = false;
        bool actuallyStarted = false;
        float delay = 0;
        float fadeSpeed = 0;    // dB per second
        float fadedVolume = 0;  // dB, before modifiers
        bool paused = false;

    private:
        void TryPlay(float deltaTime);
        void UpdateVolume(float volumeModifier);

        Engine::Ref<Engine::AudioSource> source;
        Engine::Ref<Engine::GameObject> object;
        Clip* clip = nullptr;
        bool playing = false;
        float baseVolume = 0;
        float volume = 0;
        double estimatedEndTime = 0;
    };

    template <class Self>
    static void DeclareFields(Engine::FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("seChannelCount", &SoundManager::seChannelCount);
        f("masterVolume", &SoundManager::masterVolume);
        f("bgmVolume", &SoundManager::bgmVolume);
        f("seVolume", &SoundManager::seVolume);
        f("muted", &SoundManager::muted);
        f("assetRootPath", &SoundManager::assetRootPath);
        f("silenceDb", &SoundManager::silenceDb);
        f("clipCacheSize", &SoundManager::clipCacheSize);
        f("autoUpdate", &SoundManager::autoUpdate);
    }

    ~SoundManager() override;

    static SoundManager* Instance();

    bool Muted() const { return muted; }
    void SetMuted(bool value) { muted = value; }
    float MasterVolume() const { return masterVolume; }
    void SetMasterVolume(float db) { masterVolume = db; }
    // Read and write the category levels that every channel update adds.
    float SeVolume() const { return seVolume; }
    void SetSeVolume(float db) { seVolume = db; }
    float BgmVolume() const { return bgmVolume; }
    void SetBgmVolume(float db) { bgmVolume = db; }
    bool BgmPlaying() const;
    bool BgmLooping() const;
    std::optional<std::string> BgmName() const;

    void PlayBgm(const std::string& name, float volume = 0, bool loop = true, float fadeOutDuration = 0.5f,
                 float fadeInDuration = 0, float overlapDuration = 0, bool ignoreSame = true);
    void ReserveBgm(const std::string& name, float volume = 0, bool loop = true, float fadeInDuration = 0,
                    bool ignoreSame = true);
    void StopBgm(float fadeDuration = 0.5f);
    // The channel index used, or kNoChannel.
    int PlaySe(const std::string& name, float volume = 0, bool loop = false, bool stopSame = false, float pitch = 1,
               float delay = 0);
    bool SePlaying(const std::string& name) const;
    void SetSeVolume(int channelIndex, float volumeDb);
    void SetSePitch(int channelIndex, float pitch);
    void StopSe(int channelIndex, float fadeDuration);
    void StopSe(const std::string& name, float fadeDuration);
    void StopAllLoopSe();
    void StopAllSe();
    void StopAll(bool immediately);
    void ManualUpdate(float deltaTime);
    void Preload(const std::string& name);
    void Preload(const std::vector<std::string>& names);
    void UnloadUnused();
    bool IsClipLoading(const std::string& name) const;
    bool IsAnyClipLoading(const std::vector<std::string>& names) const;
    static float ToDecibel(float linear);
    static float FromDecibel(float db);
    void Dispose();

    // Inspection (developer overlay, tests).
    int SeChannelCount() const { return static_cast<int>(seChannels.size()); }
    const Channel& SeChannel(int index) const { return *seChannels[static_cast<size_t>(index)]; }
    const Channel& BgmChannel(int index) const { return *bgmChannels[static_cast<size_t>(index)]; }
    int NextBgmChannelIndex() const { return nextBgmChannelIndex; }
    bool BgmReserved() const { return bgmReserved; }
    ClipManager* GetClipManager() const { return clipManager.get(); }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Scene settings.
    int seChannelCount = 4;
    float masterVolume = 0;
    float bgmVolume = 0;
    float seVolume = 0;
    bool muted = false;
    std::string assetRootPath;
    float silenceDb = -80;
    int clipCacheSize = 32;
    bool autoUpdate = true;

private:
    bool Refused(float categoryVolume, float volume) const;
    void SwitchBgm(const std::string& name, float volume, bool loop, float fadeOut, float fadeIn, float overlap,
                   bool ignoreSame);

    // Declared first so it goes last: channels release their clips into it.
    std::unique_ptr<ClipManager> clipManager;
    std::vector<std::unique_ptr<Channel>> seChannels;
    std::unique_ptr<Channel> bgmChannels[2];
    int nextBgmChannelIndex = 0;
    bool bgmReserved = false;
};

}  // namespace Brindle::HyperCasual
