// The clip cache of the sound manager: names to clips, most recently
// requested first, unused clips dropped from the cold end.

#include "hypercasual/SoundManager.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Brindle::HyperCasual {

using Clip = SoundManager::Clip;
using ClipManager = SoundManager::ClipManager;

Clip::Clip(std::string clipName, std::shared_ptr<Engine::AudioLoadRequest> request)
    : name(std::move(clipName)), loadRequest(std::move(request)) {}

void Clip::ManualUpdate(float /*deltaTime*/) {
    if (!Loading() || !loadRequest) return;
    // A run that repeats frame for frame (headless, recorded, replayed) must
    // not start a sound on whichever frame the decoder happens to finish:
    // there the clip is ready at the first update after its request.
    if (Engine::Runtime::HasCurrent() && Engine::Runtime::Current().SimulatedRealTime()) loadRequest->Wait();
    if (!loadRequest->IsDone()) return;
    const auto& asset = loadRequest->Asset();
    std::string error;
    if (!asset) {
        error = "can't load asset name=" + name;
    } else if (auto clip = std::dynamic_pointer_cast<Engine::AudioClip>(asset)) {
        audioClip = std::move(clip);
        return;
    } else {
        auto* data = dynamic_cast<Engine::DataAsset*>(asset.get());
        error = "the asset is not AudioClip type=" + (data ? data->Type().name : std::string("Object"));
    }
    exception.emplace(error);
    Engine::Log::Exception(*exception);
}

void Clip::Dispose() {
    // The cache holds the only reference it keeps; dropping it frees the
    // samples and the device's copy once no voice plays them.
    audioClip.reset();
    loadRequest.reset();
}

ClipManager::ClipManager(const std::string& root, int size)
    : cacheSize(size), rootPath(root.empty() ? root : root + "/") {}

ClipManager::~ClipManager() { Dispose(); }

Clip& ClipManager::Load(const std::string& name) {
    if (auto it = clips.find(name); it != clips.end()) {
        Clip& clip = *it->second;
        rankedClips.splice(rankedClips.begin(), rankedClips, clip.ListNode);
        return clip;
    }
    auto clip = std::make_unique<Clip>(name, Engine::LoadAudioAsync(rootPath + name));
    Clip& ref = *clip;
    rankedClips.push_front(&ref);
    ref.ListNode = rankedClips.begin();
    clips.emplace(name, std::move(clip));
    return ref;
}

bool ClipManager::IsLoading(const std::string& name) const {
    auto it = clips.find(name);
    return it != clips.end() && it->second->Loading();
}

float ClipManager::GetClipLength(const std::string& name) const {
    auto it = clips.find(name);
    return it == clips.end() ? 0.0f : it->second->Length();
}

void ClipManager::TryUnload(const std::string& name) {
    auto it = clips.find(name);
    if (it == clips.end()) return;
    Clip& clip = *it->second;
    clip.Release();
    if (clip.referenceCount <= 0 && !clip.Loading()) Unload(clip);
}

void ClipManager::UnloadUnused() {
    for (auto it = rankedClips.begin(); it != rankedClips.end();) {
        Clip& clip = **it++;
        if (clip.referenceCount <= 0 && !clip.Loading()) Unload(clip);
    }
}

void ClipManager::ManualUpdate(float deltaTime) {
    for (Clip* clip : rankedClips) clip->ManualUpdate(deltaTime);
    // From the cold end towards the front; unloading erases the node, so step
    // on from its neighbour on the cold side.
    auto it = rankedClips.end();
    while (it != rankedClips.begin() && Count() > cacheSize) {
        Clip& clip = **--it;
        if (clip.referenceCount > 0 || clip.Loading()) continue;
        it = std::next(it);
        Unload(clip);
    }
}

void ClipManager::Unload(Clip& clip) {
    rankedClips.erase(clip.ListNode);
    auto owned = std::move(clips.at(clip.Name()));
    clips.erase(clip.Name());
    owned->Dispose();
}

void ClipManager::Dispose() {
    for (Clip* clip : rankedClips) clip->Dispose();
    rankedClips.clear();
    clips.clear();
}

std::vector<std::string> ClipManager::RankedNames() const {
    std::vector<std::string> names;
    for (const Clip* clip : rankedClips) names.push_back(clip->Name());
    return names;
}

}  // namespace Brindle::HyperCasual
