/*
 * Decodes sound files to 16-bit samples and encodes float samples as Ogg Vorbis or WAV, all
 * through libsndfile. Both writers share Write; the Ogg one then reads the finished file back and
 * patches its pages so that the output is repeatable. Failures return false with a reason in
 * error, and a failed write can leave a partial file behind.
 */
#include "engine/audio/sndfile/SoundFile.h"

#include <sndfile.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>

namespace Engine::SoundFile {

namespace {

// Closing is also what completes a written file, so the handle has to be gone before the file is
// read back.
struct Closer {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using Handle = std::unique_ptr<SNDFILE, Closer>;

// Ogg's page checksum: CRC-32, polynomial 0x04c11db7, MSB first, no final xor.
uint32_t OggCrc(const unsigned char* data, size_t size) {
    // Built once, on the first call. Entry i is what a leading byte i leaves behind after eight
    // shifts: for i = 1 the set bit reaches the top after seven, and the eighth yields 0x04c11db7.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xff];
    return crc;
}

// libsndfile draws the logical stream's serial number at random; content
// files must come out byte for byte the same, so every page gets a fixed one.
bool FixOggSerial(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    constexpr uint32_t kSerial = 0x54474c54;  // "TLGT"
    size_t at = 0;
    // 27 bytes is the fixed part of an Ogg page header; the loop steps from page to page.
    while (at + 27 <= bytes.size()) {
        if (std::memcmp(&bytes[at], "OggS", 4) != 0) {
            error = "unexpected data in the Ogg stream";
            return false;
        }
        // Byte 26 gives the number of segments, and the table after the header holds the length of
        // each. Two segments of 255 and 10 bytes make a page of 27 + 2 + 265 = 294 bytes.
        const size_t segments = bytes[at + 26];
        if (at + 27 + segments > bytes.size()) break;
        size_t body = 0;
        for (size_t s = 0; s < segments; ++s) body += bytes[at + 27 + s];
        const size_t size = 27 + segments + body;
        if (at + size > bytes.size()) {
            error = "truncated Ogg page";
            return false;
        }
        // Ogg stores its header numbers low byte first, the serial at offset 14 and the checksum
        // at 22.
        for (int b = 0; b < 4; ++b) bytes[at + 14 + b] = static_cast<unsigned char>(kSerial >> (8 * b));
        // The checksum covers the whole page with its own field taken as zero, and must include
        // the new serial. Hence the order: serial, clear, compute, store.
        for (int b = 0; b < 4; ++b) bytes[at + 22 + b] = 0;
        const uint32_t crc = OggCrc(&bytes[at], size);
        for (int b = 0; b < 4; ++b) bytes[at + 22 + b] = static_cast<unsigned char>(crc >> (8 * b));
        at += size;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        error = "cannot rewrite the file";
        return false;
    }
    return true;
}

bool Write(const std::filesystem::path& file, const std::vector<float>& samples, int channels, int frequency,
           int format, double quality, std::string& error) {
    // Samples must fill whole frames: 5 samples in stereo are refused.
    if (channels < 1 || channels > 2 || frequency <= 0 || samples.size() % static_cast<size_t>(channels) != 0) {
        error = "bad sample layout";
        return false;
    }
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = frequency;
    info.format = format;
    Handle f(sf_open(file.c_str(), SFM_WRITE, &info));
    if (!f) {
        error = sf_strerror(nullptr);
        return false;
    }
    // The encoder takes its quality only before the first samples are written. A negative quality
    // skips this, which WriteWav relies on.
    if (quality >= 0) sf_command(f.get(), SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
    const sf_count_t frames = static_cast<sf_count_t>(samples.size() / static_cast<size_t>(channels));
    // The count is in frames, one sample per channel, so a short write shows up as a smaller
    // number.
    if (sf_writef_float(f.get(), samples.data(), frames) != frames) {
        error = sf_strerror(f.get());
        return false;
    }
    return true;
}

}  // namespace

bool Read(const std::filesystem::path& file, Pcm& out, std::string& error) {
    SF_INFO info{};
    Handle f(sf_open(file.c_str(), SFM_READ, &info));
    if (!f) {
        error = sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.channels > 2) {
        error = "only mono and stereo sounds are supported, found " + std::to_string(info.channels) + " channels";
        return false;
    }
    // The limit is 86,400,000 frames, 30 minutes at 48 kHz. It is checked before the sample buffer
    // is sized from the same number.
    if (info.frames < 0 || info.frames > static_cast<sf_count_t>(48000) * 60 * 30) {
        error = "the sound is longer than 30 minutes";
        return false;
    }
    // Float files would otherwise truncate to 0 on the way to 16 bits.
    sf_command(f.get(), SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    // From here on out is being changed, so a decoding error below does not leave the caller's old
    // contents.
    out.channels = info.channels;
    out.frequency = info.samplerate;
    out.samples.assign(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels), 0);
    const sf_count_t got = sf_readf_short(f.get(), out.samples.data(), info.frames);
    if (got < 0) {
        error = sf_strerror(f.get());
        return false;
    }
    // Fewer frames may decode than the header promised. That is not an error; the zeros left over
    // at the end are cut off.
    out.samples.resize(static_cast<size_t>(got) * static_cast<size_t>(info.channels));
    return true;
}

bool WriteOggVorbis(const std::filesystem::path& file, const std::vector<float>& samples, int channels,
                    int frequency, double quality, std::string& error) {
    if (!Write(file, samples, channels, frequency, SF_FORMAT_OGG | SF_FORMAT_VORBIS, quality, error)) return false;
    // Write has returned, so its handle is closed and the file is complete on disk.
    return FixOggSerial(file, error);
}

bool WriteWav(const std::filesystem::path& file, const std::vector<float>& samples, int channels, int frequency,
              std::string& error) {
    return Write(file, samples, channels, frequency, SF_FORMAT_WAV | SF_FORMAT_PCM_16, -1, error);
}

}  // namespace Engine::SoundFile
