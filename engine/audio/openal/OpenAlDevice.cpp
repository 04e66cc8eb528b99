// OpenAL Soft behind AudioDevice. OpenAL Soft picks its backend from the
// environment when the library first opens a device, so the output is chosen
// by setting ALSOFT_DRIVERS before the first alcOpenDevice.
//
// A recording (--audio-out) runs on OpenAL Soft's loopback device instead
// (ALC_SOFT_loopback): nothing mixes on its own clock; every frame the device
// renders exactly the samples of that frame's delta and appends them to the
// WAV file, so the file is as long as the run's time and a repeated run
// writes the same file.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/SoundWriter.h"
#include "engine/core/Log.h"

#include <AL/al.h>
#include <AL/alc.h>
// The loopback device is OpenAL Soft's; the browser's OpenAL has none.
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#define TANGLET_AL_LOOPBACK 1
#else
// With 0, OpenLoopback logs an error and fails, so a wave-file request gets no OpenAL device.
#define TANGLET_AL_LOOPBACK 0
#endif
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <vector>
#include <unordered_map>
#include <unordered_set>

namespace Engine {

namespace {

// Set by the first ChooseBackend call; later calls change nothing, because the library has already
// read the variable by then.
bool g_environmentSet = false;

void ChooseBackend(const AudioOutput& output) {
    if (g_environmentSet) return;
    g_environmentSet = true;
    switch (output.kind) {
        case AudioOutput::Kind::Null:
            // The last argument overwrites a value already in the environment, whereas the System
            // case keeps one.
            setenv("ALSOFT_DRIVERS", "null", 1);
            break;
        case AudioOutput::Kind::WaveFile:  // the loopback device needs no backend
        case AudioOutput::Kind::System:
            // Whatever the machine has, and the null output when it has nothing,
            // so a machine without sound still runs every voice.
            if (!getenv("ALSOFT_DRIVERS")) setenv("ALSOFT_DRIVERS", "pulse,alsa,oss,null", 1);
            break;
        case AudioOutput::Kind::Silent:
            break;
    }
}

constexpr int kLoopbackFrequency = 48000;
constexpr int kLoopbackChannels = 2;
// Bounds the buffer whatever the delta: 4096 frames of 2 channels are 8192 floats, and a longer
// delta takes several calls.
constexpr int kLoopbackBlock = 4096;  // frames rendered per call

// Maps voice ids to OpenAL sources and uploads each clip once, so voices playing the same clip
// share a buffer. A clip and the device may go away in either order: ReleaseClip handles a clip
// that goes first, the destructor a device that does. Both must delete the buffer, drop the
// pointer from _clips and make the clip forget the device.
class OpenAlDevice final : public AudioDevice {
public:
    // On failure, whatever was already opened stays in the members, and the destructor closes it
    // when CreateOpenAlDevice drops the object.
    bool Open(const AudioOutput& output) {
        if (output.kind == AudioOutput::Kind::WaveFile) return OpenLoopback(output.waveFile);
        ChooseBackend(output);
        _device = alcOpenDevice(nullptr);
        if (!_device) return false;
        _context = alcCreateContext(_device, nullptr);
        if (!_context || !alcMakeContextCurrent(_context)) return false;
        const ALCchar* name = alcGetString(_device, ALC_DEVICE_SPECIFIER);
        _description = std::string("OpenAL Soft: ") + (name ? name : "?");
        return true;
    }

    bool OpenLoopback(const std::filesystem::path& file) {
#if !TANGLET_AL_LOOPBACK
        Log::Error("audio: this OpenAL has no loopback device; {} is not recorded", file.string());
        return false;
#else
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            Log::Error("audio: OpenAL Soft has no loopback device (ALC_SOFT_loopback); nothing is recorded");
            return false;
        }
        // Extension functions are looked up at run time; a null device asks the library itself,
        // since no device is open yet.
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        _render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!open || !supported || !_render) return false;
        _device = open(nullptr);
        if (!_device) return false;
        if (!supported(_device, kLoopbackFrequency, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
            Log::Error("audio: the loopback device cannot render {} Hz stereo float", kLoopbackFrequency);
            return false;
        }
        // Key and value pairs closed by a 0. The format has to match what Advance assumes:
        // interleaved stereo floats at the rate the file is opened with.
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                     ALC_FREQUENCY, kLoopbackFrequency, 0};
        _context = alcCreateContext(_device, attributes);
        if (!_context || !alcMakeContextCurrent(_context)) return false;
        std::string error;
        // Opened last, so a loopback setup that fails earlier never creates or truncates the file.
        _wave = WaveFileWriter::Open(file, kLoopbackChannels, kLoopbackFrequency, error);
        if (!_wave) {
            Log::Error("audio: cannot write the recording {}: {}", file.string(), error);
            return false;
        }
        _waveFile = file;
        _description = "OpenAL Soft loopback into " + file.string();
        return true;
#endif
    }

    // The samples of this frame's delta: the running total of the deltas,
    // rounded to whole samples, less what has been rendered already, so the
    // file never drifts from the run's time.
    void Advance(float unscaledDelta) override {
        // Without a recording there is nothing to do here: the system and null outputs mix on
        // their own clock.
        if (!_wave || unscaledDelta <= 0) return;
        _seconds += static_cast<double>(unscaledDelta);
        // At 144 frames a second a delta is 333.33 samples; the totals round to 333, 667 and 1000,
        // so the frames render 333, 334 and 333. Rounding each delta alone would lose a sample
        // every three frames.
        const auto due = static_cast<long long>(std::llround(_seconds * kLoopbackFrequency));
        std::vector<float>& block = _block;
        block.resize(static_cast<size_t>(kLoopbackBlock * kLoopbackChannels));
        while (_rendered < due) {
            // With 10000 frames due, the calls render 4096, 4096 and 1808.
            const int frames = static_cast<int>(std::min<long long>(kLoopbackBlock, due - _rendered));
            _render(_device, block.data(), frames);
            // Append comes first in the condition, so every block is still tried after a failure,
            // but the error is logged once.
            if (!_wave->Append(block.data(), static_cast<size_t>(frames)) && !_writeFailed) {
                _writeFailed = true;
                Log::Error("audio: writing the recording {} failed", _waveFile.string());
            }
            // Counts rendered frames even when the write failed; otherwise the loop would never
            // end, and the voices must keep moving with the run's time.
            _rendered += frames;
        }
    }

    ~OpenAlDevice() override {
        // Sources go before buffers, because OpenAL refuses to delete a buffer still attached to
        // one, and both go while the context is still current.
        for (auto& [id, source] : _voices) alDeleteSources(1, &source.al);
        for (AudioClip* clip : _clips) {
            // Read before ForgetDevice, which drops the clip's link to this device.
            ALuint b = clip->DeviceBuffer(this);
            alDeleteBuffers(1, &b);
            clip->ForgetDevice(this);
        }
        if (_context) {
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(_context);
        }
        if (_device) alcCloseDevice(_device);
        // The frame count has to be read before the writer is destroyed; 48000 frames are logged
        // as 1.000 s.
        if (_wave)
            Log::Info("audio: recorded {:.3f} s to {}", static_cast<double>(_wave->FramesWritten()) / kLoopbackFrequency,
                      _waveFile.string());
        // Destroying the writer closes the file and completes its header.
        _wave.reset();
    }

    std::string Description() const override { return _description; }

    AudioVoiceId CreateVoice() override {
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) {
            Log::Warning("audio: no voice left on the device");
            return 0;
        }
        // Relative to the listener and at its position, so no distance or direction alters the
        // sound.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0, 0, 0);
        // Counting starts at 1, which leaves 0 to mean no voice, and a destroyed voice's id is not
        // handed out again at once.
        const AudioVoiceId id = ++_nextId;
        _voices[id] = Voice{source};
        return id;
    }

    void DestroyVoice(AudioVoiceId voice) override {
        // An unknown id, 0 included, is ignored here and by the other voice calls.
        if (auto it = _voices.find(voice); it != _voices.end()) {
            alSourceStop(it->second.al);
            alDeleteSources(1, &it->second.al);
            _voices.erase(it);
        }
    }

    void SetClip(AudioVoiceId voice, AudioClip* clip) override {
        Voice* v = Find(voice);
        if (!v) return;
        // OpenAL rejects a buffer change on a playing or paused source, so the voice is stopped
        // and emptied first. With a null or empty clip, or one the device refuses, it stays
        // without a buffer.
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
    // Anything not above 0.01, NaN included, becomes 0.01, so a pitch of 0 plays at a hundredth of
    // normal speed instead of halting.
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
        // Stays AL_STOPPED if the query fails; a paused voice also counts as not playing.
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
        // 0 means this device holds no copy, so releasing a clip twice does nothing the second
        // time.
        if (b == 0) return;
        // A buffer still queued on a voice cannot be deleted.
        for (auto& [id, v] : _voices) {
            ALint current = 0;
            alGetSourcei(v.al, AL_BUFFER, &current);
            // Several voices can hold the same buffer, so the loop goes through them all.
            if (static_cast<ALuint>(current) == b) {
                alSourceStop(v.al);
                alSourcei(v.al, AL_BUFFER, 0);
            }
        }
        alDeleteBuffers(1, &b);
        // Left in the set, the pointer would dangle and the destructor would follow it.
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
    // Uploads on first use and returns the stored buffer afterwards. A refusal returns 0 and
    // stores nothing, so the next SetClip tries again.
    ALuint BufferFor(AudioClip& clip) {
        if (ALuint b = clip.DeviceBuffer(this)) return b;
        ALuint b = 0;
        alGenBuffers(1, &b);
        const auto& s = clip.Samples();
        // The size is in bytes, counting all channels: one second of stereo at 48000 Hz is 96000
        // samples, or 192000 bytes.
        alBufferData(b, clip.Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, s.data(),
                     static_cast<ALsizei>(s.size() * sizeof(int16_t)), clip.Frequency());
        if (alGetError() != AL_NO_ERROR) {
            Log::Warning("audio: the device refused the samples of \"{}\"", clip.Name());
            alDeleteBuffers(1, &b);
            return 0;
        }
        // Both records are needed: the clip's lets later calls find the buffer, and the set lets
        // the destructor reach the clip.
        clip.SetDeviceBuffer(this, b);
        _clips.insert(&clip);
        return b;
    }

    ALCdevice* _device = nullptr;
    ALCcontext* _context = nullptr;
    std::string _description;
    std::unordered_map<AudioVoiceId, Voice> _voices;
    // Clips with a buffer on this device; not owned, so each must be released before it is
    // destroyed.
    std::unordered_set<AudioClip*> _clips;
    AudioVoiceId _nextId = 0;
    // The recording, on the loopback device only.
#if TANGLET_AL_LOOPBACK
    LPALCRENDERSAMPLESSOFT _render = nullptr;
#else
    void (*_render)(ALCdevice*, ALCvoid*, ALCsizei) = nullptr;
#endif
    std::unique_ptr<WaveFileWriter> _wave;
    std::filesystem::path _waveFile;
    std::vector<float> _block;
    // Running total of the deltas, in double so that small ones are not lost late in a long run.
    double _seconds = 0;
    // Frames rendered so far, compared with the rounded total to find what is due.
    long long _rendered = 0;
    bool _writeFailed = false;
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
