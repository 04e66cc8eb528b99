// The sound file back-end of the web build: Ogg Vorbis clips decoded with
// stb_vorbis, so the page needs no libsndfile chain. Writing sound files is a
// content-building job, done on the desktop.

#include "engine/audio/sndfile/SoundFile.h"

#include <stb_vorbis.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace Engine::SoundFile {

bool Read(const std::filesystem::path& file, Pcm& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return false;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        error = "empty file";
        return false;
    }
    int channels = 0;
    int frequency = 0;
    short* decoded = nullptr;
    const int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &frequency,
                                                &decoded);
    const std::unique_ptr<short, decltype(&std::free)> samples(decoded, &std::free);
    if (frames < 0 || !decoded) {
        error = "not an Ogg Vorbis stream stb_vorbis can decode";
        return false;
    }
    out.channels = channels;
    out.frequency = frequency;
    out.samples.assign(decoded, decoded + static_cast<size_t>(frames) * static_cast<size_t>(channels));
    return true;
}

bool WriteOggVorbis(const std::filesystem::path&, const std::vector<float>&, int, int, double, std::string& error) {
    error = "the web build does not encode sound (build the content on the desktop)";
    return false;
}

bool WriteWav(const std::filesystem::path&, const std::vector<float>&, int, int, std::string& error) {
    error = "the web build does not write sound files";
    return false;
}

}  // namespace Engine::SoundFile
