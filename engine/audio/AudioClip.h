#pragma once
// AudioClip: decoded sound as 16-bit interleaved PCM, loaded by resource path
// from .ogg (Vorbis), .wav or .flac files (Resources::Load<AudioClip>("Sounds/Cut")).
// The audio device uploads it on first play; the clip frees that copy when it
// goes away.
//
// AudioClip::LoadAsync decodes on a worker thread; the request is polled on
// the main thread, so decoding a long tune never stalls a frame.

#include "engine/audio/sndfile/SoundFile.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Registration.h"

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class AudioDevice;

class AudioClip : public DataAsset {
    TANGLET_DATA_ASSET(AudioClip)
public:
    AudioClip() = default;
    // Samples interleaved by channel; channels 1 or 2, frequency in Hz.
    AudioClip(std::vector<int16_t> samples, int channels, int frequency);
    ~AudioClip() override;

    // Null, with a logged error naming the file, when it cannot be decoded.
    static std::shared_ptr<AudioClip> Decode(const std::filesystem::path& file);

    int Channels() const { return _channels; }
    int Frequency() const { return _frequency; }
    int64_t Frames() const { return _channels > 0 ? static_cast<int64_t>(_samples.size()) / _channels : 0; }
    // Seconds.
    float Length() const { return _frequency > 0 ? static_cast<float>(Frames()) / static_cast<float>(_frequency) : 0.0f; }
    const std::vector<int16_t>& Samples() const { return _samples; }

    // The device's copy (0 before the first play); set by the device.
    uint32_t DeviceBuffer(const AudioDevice* device) const { return device == _device ? _buffer : 0; }
    void SetDeviceBuffer(AudioDevice* device, uint32_t buffer);
    // Called by a device that is going away before its clips.
    void ForgetDevice(const AudioDevice* device);

private:
    std::vector<int16_t> _samples;
    int _channels = 0;
    int _frequency = 0;
    AudioDevice* _device = nullptr;
    uint32_t _buffer = 0;
};

// A resource load running in the background. Poll IsDone() on the main
// thread; once done, Asset() is the loaded object (an AudioClip, or another
// kind of asset found at that path) or null, and Error() says why.
class AudioLoadRequest {
public:
    // What the worker hands back: samples only, never an engine object.
    struct Decoded {
        SoundFile::Pcm pcm;
        std::string error;
    };
    bool IsDone();
    const std::shared_ptr<Object>& Asset() const { return _asset; }
    const std::string& Error() const { return _error; }
    const std::string& ResourcePath() const { return _resourcePath; }
    // Blocks until the worker has finished (shutdown, tests).
    void Wait();

private:
    friend std::shared_ptr<AudioLoadRequest> LoadAudioAsync(const std::string& resourcePath);
    void Finish();

    std::string _resourcePath;
    std::future<Decoded> _decode;
    bool _audioFile = false;
    bool _done = false;
    std::shared_ptr<Object> _asset;
    std::string _error;
};

// Starts loading resourcePath: an audio file is decoded off the main thread;
// anything else found there (a JSON or text asset) is loaded when polled.
std::shared_ptr<AudioLoadRequest> LoadAudioAsync(const std::string& resourcePath);

}  // namespace Engine
