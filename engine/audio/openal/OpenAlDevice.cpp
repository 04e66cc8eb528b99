// OpenAL Soft behind AudioDevice. OpenAL Soft picks its backend from the
// environment when the library first opens a device, so the output is chosen
// by setting ALSOFT_DRIVERS (and, for the wave writer, a small config file
// named by ALSOFT_CONF) before the first alcOpenDevice.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <unordered_map>
#include <unordered_set>

namespace Engine {

namespace {

bool g_environmentSet = false;

void ChooseBackend(const AudioOutput& output) {
    if (g_environmentSet) return;
    g_environmentSet = true;
    switch (output.kind) {
        case AudioOutput::Kind::Null:
            setenv("ALSOFT_DRIVERS", "null", 1);
            break;
        case AudioOutput::Kind::WaveFile: {
            const auto conf = std::filesystem::temp_directory_path() /
                              ("tanglet-openal-" + std::to_string(static_cast<long>(getpid())) + ".conf");
            std::ofstream out(conf);
            out << "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 48000\n[wave]\nfile = " << output.waveFile.string() << "\n";
            setenv("ALSOFT_CONF", conf.c_str(), 1);
            setenv("ALSOFT_DRIVERS", "wave", 1);
            break;
        }
        case AudioOutput::Kind::System:
            // Whatever the machine has, and the null output when it has nothing,
            // so a machine without sound still runs every voice.
            if (!getenv("ALSOFT_DRIVERS")) setenv("ALSOFT_DRIVERS", "pulse,alsa,oss,null", 1);
            break;
        case AudioOutput::Kind::Silent:
            break;
    }
}

class OpenAlDevice final : public AudioDevice {
public:
    bool Open(const AudioOutput& output) {
        ChooseBackend(output);
        _device = alcOpenDevice(nullptr);
        if (!_device) return false;
        _context = alcCreateContext(_device, nullptr);
        if (!_context || !alcMakeContextCurrent(_context)) return false;
        const ALCchar* name = alcGetString(_device, ALC_DEVICE_SPECIFIER);
        _description = std::string("OpenAL Soft: ") + (name ? name : "?");
        return true;
    }

    ~OpenAlDevice() override {
        for (auto& [id, source] : _voices) alDeleteSources(1, &source.al);
        for (AudioClip* clip : _clips) {
            ALuint b = clip->DeviceBuffer(this);
            alDeleteBuffers(1, &b);
            clip->ForgetDevice(this);
        }
        if (_context) {
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(_context);
        }
        if (_device) alcCloseDevice(_device);
    }

    std::string Description() const override { return _description; }

    AudioVoiceId CreateVoice() override {
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) {
            Log::Warning("audio: no voice left on the device");
            return 0;
        }
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0, 0, 0);
        const AudioVoiceId id = ++_nextId;
        _voices[id] = Voice{source};
        return id;
    }

    void DestroyVoice(AudioVoiceId voice) override {
        if (auto it = _voices.find(voice); it != _voices.end()) {
            alSourceStop(it->second.al);
            alDeleteSources(1, &it->second.al);
            _voices.erase(it);
        }
    }

    void SetClip(AudioVoiceId voice, AudioClip* clip) override {
        Voice* v = Find(voice);
        if (!v) return;
        alSourceStop(v->al);
        alSourcei(v->al, AL_BUFFER, 0);
        if (clip && clip->Frames() > 0) alSourcei(v->al, AL_BUFFER, static_cast<ALint>(BufferFor(*clip)));
    }

    void Play(AudioVoiceId voice) override {
        if (Voice* v = Find(voice)) alSourcePlay(v->al);
    }
    void Pause(AudioVoiceId voice) override {
        if (Voice* v = Find(voice)) alSourcePause(v->al);
    }
    void Stop(AudioVoiceId voice) override {
        if (Voice* v = Find(voice)) alSourceStop(v->al);
    }
    void SetGain(AudioVoiceId voice, float gain) override {
        if (Voice* v = Find(voice)) alSourcef(v->al, AL_GAIN, gain);
    }
    void SetPitch(AudioVoiceId voice, float pitch) override {
        // OpenAL refuses a pitch of 0 or below.
        if (Voice* v = Find(voice)) alSourcef(v->al, AL_PITCH, pitch > 0.01f ? pitch : 0.01f);
    }
    void SetLooping(AudioVoiceId voice, bool loop) override {
        if (Voice* v = Find(voice)) alSourcei(v->al, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
    bool IsPlaying(AudioVoiceId voice) const override {
        const Voice* v = Find(voice);
        if (!v) return false;
        ALint state = AL_STOPPED;
        alGetSourcei(v->al, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
    float Position(AudioVoiceId voice) const override {
        const Voice* v = Find(voice);
        if (!v) return 0;
        ALfloat seconds = 0;
        alGetSourcef(v->al, AL_SEC_OFFSET, &seconds);
        return seconds;
    }
    void ReleaseClip(AudioClip& clip) override {
        ALuint b = clip.DeviceBuffer(this);
        if (b == 0) return;
        // A buffer still queued on a voice cannot be deleted.
        for (auto& [id, v] : _voices) {
            ALint current = 0;
            alGetSourcei(v.al, AL_BUFFER, &current);
            if (static_cast<ALuint>(current) == b) {
                alSourceStop(v.al);
                alSourcei(v.al, AL_BUFFER, 0);
            }
        }
        alDeleteBuffers(1, &b);
        _clips.erase(&clip);
        clip.ForgetDevice(this);
    }

private:
    struct Voice {
        ALuint al = 0;
    };
    Voice* Find(AudioVoiceId id) {
        auto it = _voices.find(id);
        return it == _voices.end() ? nullptr : &it->second;
    }
    const Voice* Find(AudioVoiceId id) const {
        auto it = _voices.find(id);
        return it == _voices.end() ? nullptr : &it->second;
    }
    ALuint BufferFor(AudioClip& clip) {
        if (ALuint b = clip.DeviceBuffer(this)) return b;
        ALuint b = 0;
        alGenBuffers(1, &b);
        const auto& s = clip.Samples();
        alBufferData(b, clip.Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, s.data(),
                     static_cast<ALsizei>(s.size() * sizeof(int16_t)), clip.Frequency());
        if (alGetError() != AL_NO_ERROR) {
            Log::Warning("audio: the device refused the samples of \"{}\"", clip.Name());
            alDeleteBuffers(1, &b);
            return 0;
        }
        clip.SetDeviceBuffer(this, b);
        _clips.insert(&clip);
        return b;
    }

    ALCdevice* _device = nullptr;
    ALCcontext* _context = nullptr;
    std::string _description;
    std::unordered_map<AudioVoiceId, Voice> _voices;
    std::unordered_set<AudioClip*> _clips;
    AudioVoiceId _nextId = 0;
};

}  // namespace

std::unique_ptr<AudioDevice> CreateOpenAlDevice(const AudioOutput& output) {
    auto device = std::make_unique<OpenAlDevice>();
    if (!device->Open(output)) {
        Log::Warning("audio: OpenAL Soft could not open an output device");
        return nullptr;
    }
    return device;
}

}  // namespace Engine
