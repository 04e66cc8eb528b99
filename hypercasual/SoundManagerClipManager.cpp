// The clip cache of the sound manager: names to clips, most recently
// requested first, unused clips dropped from the cold end.

#include "hypercasual/SoundManager.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Brindle::HyperCasual {

using Clip = SoundManager::Clip;
using ClipManager = SoundManager::ClipManager;

Clip::Clip(std::string name, std::shared_ptr<Engine::AudioLoadRequest> request)
    : _name(std::move(name)), _loadRequest(std::move(request)) {}

void Clip::ManualUpdate(float /*deltaTime*/) {
    if (!Loading() || !_loadRequest) return;
    // A run that repeats frame for frame (headless, recorded, replayed) must
    // not start a sound on whichever frame the decoder happens to finish:
    // there the clip is ready at the first update after its request.
    if (Engine::Runtime::HasCurrent() && Engine::Runtime::Current().SimulatedRealTime()) _loadRequest->Wait();
    if (!_loadRequest->IsDone()) return;
    const auto& asset = _loadRequest->Asset();
    std::string error;
    if (!asset) {
        error = "can't load asset name=" + _name;
    } else if (auto clip = std::dynamic_pointer_cast<Engine::AudioClip>(asset)) {
        _audioClip = std::move(clip);
        return;
    } else {
        auto* data = dynamic_cast<Engine::DataAsset*>(asset.get());
        error = "the asset is not AudioClip type=" + (data ? data->Type().name : std::string("Object"));
    }
    _exception.emplace(error);
    Engine::Log::Exception(*_exception);
}

void Clip::Dispose() {
    // The cache holds the only reference it keeps; dropping it frees the
    // samples and the device's copy once no voice plays them.
    _audioClip.reset();
    _loadRequest.reset();
}

ClipManager::ClipManager(const std::string& rootPath, int cacheSize)
    : _cacheSize(cacheSize), _rootPath(rootPath.empty() ? rootPath : rootPath + "/") {}

ClipManager::~ClipManager() { Dispose(); }

Clip& ClipManager::Load(const std::string& name) {
    if (auto it = _clips.find(name); it != _clips.end()) {
        Clip& clip = *it->second;
        _rankedClips.splice(_rankedClips.begin(), _rankedClips, clip.ListNode);
        return clip;
    }
    auto clip = std::make_unique<Clip>(name, Engine::LoadAudioAsync(_rootPath + name));
    Clip& ref = *clip;
    _rankedClips.push_front(&ref);
    ref.ListNode = _rankedClips.begin();
    _clips.emplace(name, std::move(clip));
    return ref;
}

bool ClipManager::IsLoading(const std::string& name) const {
    auto it = _clips.find(name);
    return it != _clips.end() && it->second->Loading();
}

float ClipManager::GetClipLength(const std::string& name) const {
    auto it = _clips.find(name);
    return it == _clips.end() ? 0.0f : it->second->Length();
}

void ClipManager::TryUnload(const std::string& name) {
    auto it = _clips.find(name);
    if (it == _clips.end()) return;
    Clip& clip = *it->second;
    clip.Release();
    if (clip.referenceCount <= 0 && !clip.Loading()) Unload(clip);
}

void ClipManager::UnloadUnused() {
    for (auto it = _rankedClips.begin(); it != _rankedClips.end();) {
        Clip& clip = **it++;
        if (clip.referenceCount <= 0 && !clip.Loading()) Unload(clip);
    }
}

void ClipManager::ManualUpdate(float deltaTime) {
    for (Clip* clip : _rankedClips) clip->ManualUpdate(deltaTime);
    // From the cold end towards the front; unloading erases the node, so step
    // on from its neighbour on the cold side.
    auto it = _rankedClips.end();
    while (it != _rankedClips.begin() && Count() > _cacheSize) {
        Clip& clip = **--it;
        if (clip.referenceCount > 0 || clip.Loading()) continue;
        it = std::next(it);
        Unload(clip);
    }
}

void ClipManager::Unload(Clip& clip) {
    _rankedClips.erase(clip.ListNode);
    auto owned = std::move(_clips.at(clip.Name()));
    _clips.erase(clip.Name());
    owned->Dispose();
}

void ClipManager::Dispose() {
    for (Clip* clip : _rankedClips) clip->Dispose();
    _rankedClips.clear();
    _clips.clear();
}

std::vector<std::string> ClipManager::RankedNames() const {
    std::vector<std::string> names;
    for (const Clip* clip : _rankedClips) names.push_back(clip->Name());
    return names;
}

}  // namespace Brindle::HyperCasual
