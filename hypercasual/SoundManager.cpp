/*
 * Drives two alternating music voices and a pool of effect voices, all fed from one clip cache.
 * Awake builds them and Dispose takes them down; the cache pointer doubles as the sign that the
 * manager is usable, and play requests and updates do nothing without it. A play request picks a
 * voice, looks the clip up by name and hands it over, and the voice starts once the clip has
 * arrived. ManualUpdate passes the current master and category levels to the voices, so a level
 * change reaches sounds already playing.
 */
#include "hypercasual/SoundManager.h"
#include "engine/core/FieldTraits.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

#include <cmath>

namespace Brindle::HyperCasual {

TANGLET_REGISTER_COMPONENT(SoundManager)

namespace {
SoundManager* g_instance = nullptr;
}  // namespace

SoundManager::~SoundManager() {
    // Cleared only if it still points here, so a manager that woke later stays registered when an
    // older one goes.
    if (g_instance == this) g_instance = nullptr;
}

SoundManager* SoundManager::Instance() { return g_instance; }

void SoundManager::Awake() {
    bgmChannels[0] = std::make_unique<Channel>(GetGameObject(), "BgmChannel0");
    bgmChannels[1] = std::make_unique<Channel>(GetGameObject(), "BgmChannel1");
    seChannels.clear();
    for (int i = 0; i < seChannelCount; ++i)
        seChannels.push_back(std::make_unique<Channel>(GetGameObject(), "SeChannel" + std::to_string(i)));
    clipManager = std::make_unique<ClipManager>(assetRootPath, clipCacheSize);
    g_instance = this;
}

void SoundManager::OnDestroy() {
    Dispose();
    if (g_instance == this) g_instance = nullptr;
}

void SoundManager::Update() {
    if (autoUpdate) ManualUpdate(Engine::Time::UnscaledDeltaTime());
}

// Voices hold plain pointers to clips and release them while stopping, so they go before the cache
// that owns the clips. A second call, such as OnDestroy after an explicit Dispose, finds nothing
// left to do.
void SoundManager::Dispose() {
    for (auto& c : bgmChannels)
        if (c) c->Dispose();
    for (auto& c : seChannels) c->Dispose();
    if (clipManager) clipManager->Dispose();
    for (auto& c : bgmChannels) c.reset();
    seChannels.clear();
    clipManager.reset();
}

bool SoundManager::BgmPlaying() const {
    return (bgmChannels[0] && bgmChannels[0]->Playing()) || (bgmChannels[1] && bgmChannels[1]->Playing());
}

bool SoundManager::BgmLooping() const {
    // nextBgmChannelIndex names the voice the next switch will take, so 1 minus it is the one
    // taken last: with 0 next, voice 1 is current.
    const auto& current = bgmChannels[1 - nextBgmChannelIndex];
    return current && current->Playing() && current->Looping();
}

std::optional<std::string> SoundManager::BgmName() const {
    const auto& current = bgmChannels[1 - nextBgmChannelIndex];
    return current ? current->ClipName() : std::nullopt;
}

bool SoundManager::Refused(float categoryVolume, float volume) const {
    // Decibels add up: master 0, category -30 and volume -50 give -80, which a silenceDb of -80
    // refuses. The mute flag is read only here, so setting it blocks new requests and leaves
    // running sounds alone.
    return muted || masterVolume + categoryVolume + volume <= silenceDb;
}

void SoundManager::PlayBgm(const std::string& name, float volume, bool loop, float fadeOutDuration, float fadeInDuration,
                           float overlapDuration, bool ignoreSame) {
    if (!clipManager || Refused(bgmVolume, volume)) return;
    SwitchBgm(name, volume, loop, fadeOutDuration, fadeInDuration, overlapDuration, ignoreSame);
}

void SoundManager::ReserveBgm(const std::string& name, float volume, bool loop, float fadeInDuration, bool ignoreSame) {
    PlayBgm(name, volume, loop, 0, fadeInDuration, OverlapDurationUntilEnd, ignoreSame);
}

void SoundManager::StopBgm(float fadeDuration) {
    if (!clipManager) return;
    // An empty name fades the current voice and flips the index without requesting a new tune.
    SwitchBgm("", 0, false, fadeDuration, 0, 0, false);
}

void SoundManager::SwitchBgm(const std::string& name, float volume, bool loop, float fadeOut, float fadeIn,
                             float overlap, bool ignoreSame) {
    // With no clip on the current voice BgmName is empty and equals no string. The name is held
    // from the request on, so a tune still loading also counts as the same.
    if (ignoreSame && BgmName() == name) return;
    Channel& current = *bgmChannels[1 - nextBgmChannelIndex];
    Channel& next = *bgmChannels[nextBgmChannelIndex];
    // The marker is minus infinity and must be replaced before the delay is computed below, or the
    // delay would be infinite. The current voice's fade is left untouched, so its tune plays on to
    // its end.
    if (overlap == OverlapDurationUntilEnd) {
        bgmReserved = true;
        overlap = 0;
        fadeOut = 0;
    } else {
        bgmReserved = false;
        if (current.Busy()) {
            // Negative speed in decibels per second: from 0 to -80 in 0.5 s is -160.
            current.fadeSpeed = (silenceDb - current.BaseVolume()) / fadeOut;
        } else {
            fadeOut = 0;
            // With nothing to fade out there is nothing to overlap. A negative overlap is kept and
            // acts as a gap: -1 delays the new tune by 1 s.
            if (overlap > 0) overlap = 0;
        }
    }
    if (!name.empty()) {
        Clip& clip = clipManager->Load(name);
        // A fade-out of 0.5 s with an overlap of 0.2 s starts the new tune after 0.3 s.
        next.RequestPlay(clip, volume, masterVolume + bgmVolume, loop, 1, fadeOut - overlap, fadeIn, bgmReserved,
                         silenceDb);
    }
    nextBgmChannelIndex = 1 - nextBgmChannelIndex;
}

// Prefers a busy voice already on this clip when stopSame is set, then the first idle voice, then
// the busy one due to end first. End times of 12, 9.5 and 11 pick the second voice.
int SoundManager::PlaySe(const std::string& name, float volume, bool loop, bool stopSame, float pitch, float delay) {
    if (!clipManager || Refused(seVolume, volume)) return kNoChannel;
    int free = kNoChannel;
    int oldest = kNoChannel;
    double earliest = std::numeric_limits<double>::max();
    for (int i = 0; i < static_cast<int>(seChannels.size()); ++i) {
        Channel& c = *seChannels[static_cast<size_t>(i)];
        if (c.Busy()) {
            if (stopSame && c.ClipName() == name) {
                c.StopImmediately();
                free = i;
                break;
            }
            // A looping voice ends at infinity, which is not below the starting value, so loops
            // are not taken over.
            if (c.EstimatedEndTime() < earliest) {
                earliest = c.EstimatedEndTime();
                oldest = i;
            }
        } else if (free == kNoChannel) {
            free = i;
        }
    }
    const int chosen = free != kNoChannel ? free : oldest;
    // Reached when the pool is empty or every voice is looping.
    if (chosen == kNoChannel) return kNoChannel;
    Clip& clip = clipManager->Load(name);
    seChannels[static_cast<size_t>(chosen)]->RequestPlay(clip, volume, masterVolume + seVolume, loop, pitch, delay, 0,
                                                         false, silenceDb);
    return chosen;
}

bool SoundManager::SePlaying(const std::string& name) const {
    // A voice keeps its clip from request to stop, so a sound still loading or waiting out its
    // delay counts too.
    for (const auto& c : seChannels)
        if (c->ClipName() == name) return true;
    return false;
}

void SoundManager::SetSeVolume(int channelIndex, float volumeDb) {
    // kNoChannel is negative, so a PlaySe result can be passed on unchecked. The index names a
    // voice, not a sound: once the voice is reused, it addresses the newer sound.
    if (channelIndex < 0 || channelIndex >= static_cast<int>(seChannels.size())) return;
    seChannels[static_cast<size_t>(channelIndex)]->SetFadedVolume(volumeDb);
}

void SoundManager::SetSePitch(int channelIndex, float pitch) {
    if (channelIndex < 0 || channelIndex >= static_cast<int>(seChannels.size())) return;
    seChannels[static_cast<size_t>(channelIndex)]->SetPitch(pitch);
}

void SoundManager::StopSe(int channelIndex, float fadeDuration) {
    if (channelIndex < 0 || channelIndex >= static_cast<int>(seChannels.size())) return;
    seChannels[static_cast<size_t>(channelIndex)]->Stop(fadeDuration, silenceDb);
}

void SoundManager::StopSe(const std::string& name, float fadeDuration) {
    for (auto& c : seChannels)
        if (c->ClipName() == name) c->Stop(fadeDuration, silenceDb);
}

void SoundManager::StopAllLoopSe() {
    for (auto& c : seChannels)
        if (c->Looping()) c->StopImmediately();
}

void SoundManager::StopAllSe() {
    for (auto& c : seChannels) c->StopImmediately();
}

void SoundManager::StopAll(bool immediately) {
    // The music ends through later updates even with a fade of 0, while effects stop within this
    // call.
    StopBgm(immediately ? 0.0f : 0.5f);
    StopAllSe();
}

void SoundManager::ManualUpdate(float deltaTime) {
    if (!clipManager) return;
    // The cache goes first, so a clip whose load completes in this update can start in the same
    // one.
    clipManager->ManualUpdate(deltaTime);
    for (auto& c : seChannels) c->ManualUpdate(deltaTime, masterVolume + seVolume, silenceDb);
    for (auto& c : bgmChannels) c->ManualUpdate(deltaTime, masterVolume + bgmVolume, silenceDb);
    // After the switch the next index is the outgoing voice. Once that is idle the reserved voice
    // is released, and it starts on the following update because the voices have already had their
    // turn.
    if (bgmReserved && !bgmChannels[nextBgmChannelIndex]->Busy()) {
        bgmChannels[1 - nextBgmChannelIndex]->EndPause();
        bgmReserved = false;
    }
}

void SoundManager::Preload(const std::string& name) {
    // Takes no reference, so a preloaded clip can still be dropped when the cache is over its
    // size.
    if (clipManager) clipManager->Load(name);
}

void SoundManager::Preload(const std::vector<std::string>& names) {
    for (const auto& n : names) Preload(n);
}

void SoundManager::UnloadUnused() {
    if (clipManager) clipManager->UnloadUnused();
}

bool SoundManager::IsClipLoading(const std::string& name) const { return clipManager && clipManager->IsLoading(name); }

bool SoundManager::IsAnyClipLoading(const std::vector<std::string>& names) const {
    for (const auto& n : names)
        if (IsClipLoading(n)) return true;
    return false;
}

float SoundManager::ToDecibel(float linear) {
    // 1 gives 0 dB and 0.5 about -6. Zero and below have no logarithm and map to the lowest finite
    // float.
    return linear > 0 ? 20.0f * std::log10(linear) : -std::numeric_limits<float>::max();
}

float SoundManager::FromDecibel(float db) { return std::pow(10.0f, db / 20.0f); }

}  // namespace Brindle::HyperCasual
