/*
 * Turns sound files into clips of 16-bit samples, either at once through the loader registered
 * with Resources or in the background through LoadAudioAsync. A background request decodes on a
 * worker thread, and the caller polls IsDone or blocks in Wait. Both end in Finish, which builds
 * the clip or records the error on the calling thread. A clip also remembers the audio device
 * holding its buffer, so that whichever of the two goes first can undo the link.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioDevice.h"
#include "engine/audio/sndfile/SoundFile.h"
#include "engine/core/Log.h"
#include "engine/core/FieldTraits.h"
#include "engine/core/Resources.h"

#include <chrono>

namespace Engine {

TANGLET_REGISTER_DATA_ASSET(AudioClip)

namespace {

const std::vector<std::string> kExtensions = {".ogg", ".wav", ".flac"};

// Exists for its initializer, which registers the loader during static initialization.
[[maybe_unused]] const bool g_audioLoader = [] {
    Resources::RegisterLoader(typeid(AudioClip), kExtensions,
                              [](const std::filesystem::path& file, const std::string& resourcePath) -> std::shared_ptr<Object> {
                                  auto clip = AudioClip::Decode(file);
                                  if (clip) {
                                      clip->SetResourcePath(resourcePath);
                                      clip->SetName(std::filesystem::path(resourcePath).filename().string());
                                  }
                                  return clip;
                              });
    return true;
}();

}  // namespace

AudioClip::AudioClip(std::vector<int16_t> samples, int channels, int frequency)
    : _samples(std::move(samples)), _channels(channels), _frequency(frequency) {}

// The device pointer is not owning, so a device that goes away first must have called
// ForgetDevice, or this call would go through a dangling pointer.
AudioClip::~AudioClip() {
    if (_device) _device->ReleaseClip(*this);
}

std::shared_ptr<AudioClip> AudioClip::Decode(const std::filesystem::path& file) {
    SoundFile::Pcm pcm;
    std::string error;
    if (!SoundFile::Read(file, pcm, error)) {
        Log::Error("{}: cannot decode the sound ({})", file.string(), error);
        return nullptr;
    }
    return std::make_shared<AudioClip>(std::move(pcm.samples), pcm.channels, pcm.frequency);
}

void AudioClip::SetDeviceBuffer(AudioDevice* device, uint32_t buffer) {
    _device = device;
    _buffer = buffer;
}

// A call from a device other than the current one is ignored, so it cannot clear a link made since
// with another.
void AudioClip::ForgetDevice(const AudioDevice* device) {
    if (_device != device) return;
    _device = nullptr;
    _buffer = 0;
}

std::shared_ptr<AudioLoadRequest> LoadAudioAsync(const std::string& resourcePath) {
    auto request = std::make_shared<AudioLoadRequest>();
    request->_resourcePath = resourcePath;
    for (const auto& ext : kExtensions) {
        std::filesystem::path file = Resources::FileFor(resourcePath, ext);
        // With an error code a failed lookup counts as no file and the search goes on, instead of
        // throwing.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        if (std::string problem = Resources::EscapeProblem(file); !problem.empty()) {
            // Refused at once; Finish reports it on the first poll.
            request->_audioFile = true;
            // A future that is ready at once lets a refusal take the same route through Finish as
            // a failed decode.
            std::promise<AudioLoadRequest::Decoded> refused;
            refused.set_value({{}, std::move(problem)});
            request->_decode = refused.get_future();
            break;
        }
        request->_audioFile = true;
        // The worker only decodes into plain samples; the clip (an engine
        // object), its name and any message are made on the main thread.
        request->_decode = std::async(std::launch::async, [file] {
            AudioLoadRequest::Decoded d;
            std::string error;
            if (!SoundFile::Read(file, d.pcm, error)) d.error = file.string() + ": cannot decode the sound (" + error + ")";
            return d;
        });
        break;
    }
    return request;
}

bool AudioLoadRequest::IsDone() {
    if (_done) return true;
    // Without a sound file there is nothing to wait for, and Finish runs on the first poll. The
    // zero timeout only asks for the state and does not block.
    if (_audioFile && _decode.valid() &&
        _decode.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    Finish();
    return true;
}

void AudioLoadRequest::Wait() {
    // The future is no longer valid once Finish has taken its result, so the check lets Wait be
    // called again on a finished request.
    if (_decode.valid()) _decode.wait();
    IsDone();
}

void AudioLoadRequest::Finish() {
    // Set before the branches so that every return below, failures included, leaves the request
    // done and Finish is not entered again by a later poll.
    _done = true;
    if (_audioFile) {
        AudioLoadRequest::Decoded d = _decode.get();
        if (!d.error.empty()) {
            _error = d.error;
            Log::Error(_error);
            return;
        }
        auto clip = std::make_shared<AudioClip>(std::move(d.pcm.samples), d.pcm.channels, d.pcm.frequency);
        clip->SetResourcePath(_resourcePath);
        clip->SetName(std::filesystem::path(_resourcePath).filename().string());
        _asset = std::move(clip);
        return;
    }
    // Not a sound file: whatever other asset sits at that path, so the caller
    // can say what it found.
    if (auto data = Resources::LoadUntyped(_resourcePath, typeid(TextAsset))) {
        _asset = std::move(data);
        return;
    }
    // Kept in the request but not logged, unlike a decode error.
    _error = "no asset at that path";
}

}  // namespace Engine

#include "engine/audio/SoundWriter.h"

namespace Engine {

bool WriteOggVorbis(const std::filesystem::path& file, const std::vector<float>& samples, int channels, int frequency,
                    double quality, std::string& error) {
    return SoundFile::WriteOggVorbis(file, samples, channels, frequency, quality, error);
}

}  // namespace Engine
