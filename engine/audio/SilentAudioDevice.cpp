// A device without OpenAL: each voice keeps its playback position by the
// frame deltas it is given, ends at its clip's length and wraps when it
// loops. Used where no output can be opened and by tests that need sound to
// keep the runtime's deterministic time.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"

#include <cmath>
#include <unordered_map>

namespace Engine {

namespace {

// Every lookup by id tolerates an unknown or destroyed voice: setters do nothing, and the queries
// answer not playing and position 0.
class SilentAudioDevice final : public AudioDevice {
public:
    std::string Description() const override { return "silent"; }
    AudioVoiceId CreateVoice() override {
        // Counting up before use makes the first id 1, which leaves 0 to mean no voice, as
        // AudioSource expects.
        _voices[++_nextId] = Voice{};
        return _nextId;
    }
    void DestroyVoice(AudioVoiceId voice) override { _voices.erase(voice); }
    void SetClip(AudioVoiceId voice, AudioClip* clip) override {
        if (Voice* v = Find(voice)) {
            // Only the length is kept, not the clip, which is why ReleaseClip has nothing to do. A
            // null clip gives length 0, which Play refuses.
            v->length = clip ? clip->Length() : 0.0f;
            v->playing = false;
            v->paused = false;
            v->position = 0;
        }
    }
    void Play(AudioVoiceId voice) override {
        Voice* v = Find(voice);
        // Refusing an empty clip also keeps Advance from calling fmod with a length of 0, which
        // would make the position NaN.
        if (!v || v->length <= 0) return;
        // A paused voice keeps its position and resumes; any other starts over, even one already
        // playing.
        if (!v->paused) v->position = 0;
        v->playing = true;
        v->paused = false;
    }
    void Pause(AudioVoiceId voice) override {
        if (Voice* v = Find(voice); v && v->playing) {
            v->playing = false;
            v->paused = true;
        }
    }
    void Stop(AudioVoiceId voice) override {
        if (Voice* v = Find(voice)) {
            v->playing = v->paused = false;
            v->position = 0;
        }
    }
    void SetGain(AudioVoiceId, float) override {}
    void SetPitch(AudioVoiceId voice, float pitch) override {
        // The floor keeps the position moving forward, and matches the OpenAL device.
        if (Voice* v = Find(voice)) v->pitch = pitch > 0.01f ? pitch : 0.01f;
    }
    void SetLooping(AudioVoiceId voice, bool loop) override {
        if (Voice* v = Find(voice)) v->loop = loop;
    }
    bool IsPlaying(AudioVoiceId voice) const override {
        auto it = _voices.find(voice);
        return it != _voices.end() && it->second.playing;
    }
    float Position(AudioVoiceId voice) const override {
        auto it = _voices.find(voice);
        return it == _voices.end() ? 0.0f : it->second.position;
    }
    void Advance(float dt) override {
        for (auto& [id, v] : _voices) {
            if (!v.playing) continue;
            v.position += dt * v.pitch;
            if (v.position < v.length) continue;
            if (v.loop) {
                // The overshoot is kept so loops stay in time: with a length of 2, position 2.1
                // becomes 0.1. The remainder also copes with a step longer than the clip, 5
                // becoming 1.
                v.position = std::fmod(v.position, v.length);
            } else {
                // A voice that ran out looks the same as one that was stopped, so the next Play
                // starts at 0.
                v.playing = false;
                v.position = 0;
            }
        }
    }
    void ReleaseClip(AudioClip&) override {}

private:
    struct Voice {
        float length = 0;
        float position = 0;
        float pitch = 1;
        bool loop = false;
        bool playing = false;
        bool paused = false;
    };
    Voice* Find(AudioVoiceId id) {
        auto it = _voices.find(id);
        return it == _voices.end() ? nullptr : &it->second;
    }
    std::unordered_map<AudioVoiceId, Voice> _voices;
    AudioVoiceId _nextId = 0;
};

}  // namespace

std::unique_ptr<AudioDevice> CreateSilentDevice() { return std::make_unique<SilentAudioDevice>(); }

}  // namespace Engine
