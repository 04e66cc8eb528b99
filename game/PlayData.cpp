#include "game/PlayData.h"

#include "engine/core/Application.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <limits>
#include <random>
#include <stdexcept>
#include <string_view>

#ifndef TANGLET_PLAYDATA_KEY
#error "TANGLET_PLAYDATA_KEY (16 ASCII letters and digits) must be set by the build"
#endif

namespace Tanglet {

namespace {

constexpr std::string_view kKeyText = TANGLET_PLAYDATA_KEY;
static_assert(kKeyText.size() == 16, "the progress file key has 16 characters");

// An empty string means the path has not been worked out yet; ResetFilePath relies on this to
// force a new lookup.
std::string& KeptPath() {
    static std::string path;
    return path;
}

int32_t RandomPrefix() {
    // Seeded once per process, then advanced by each draw, so successive saves continue one
    // sequence.
    static std::mt19937 engine{std::random_device{}()};
    // Upper bound excluded, as the stored format has always drawn it.
    std::uniform_int_distribution<int64_t> draw(std::numeric_limits<int32_t>::min(),
                                                int64_t(std::numeric_limits<int32_t>::max()) - 1);
    return static_cast<int32_t>(draw(engine));
}

// Shifting fixes the byte order whatever the machine's own: 0x01020304 gives 04 03 02 01. The
// unsigned copy lets negative prefixes shift in zeros.
std::array<uint8_t, 4> PrefixBytes(int32_t prefix) {
    const auto u = static_cast<uint32_t>(prefix);
    return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

// A stored number as int32, never narrowed: 4294967299 is no furniture 3.
int32_t ToInt32(const nlohmann::json& v, std::string_view what) {
    // Unsigned values pass this test as well; 3.0 and "3" do not.
    if (!v.is_number_integer()) throw std::runtime_error(fmt::format("{} is not an integer", what));
    // Numbers above the signed 64-bit range are held unsigned; read as
    // signed they would wrap to small negative values.
    const bool fits = v.is_number_unsigned()
                          ? v.get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max())
                          : v.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                v.get<int64_t>() <= std::numeric_limits<int32_t>::max();
    if (!fits) throw std::runtime_error(fmt::format("{} is out of range ({})", what, v.dump()));
    return static_cast<int32_t>(v.get<int64_t>());
}

// Only an absent member takes the fallback. One that is present but null, fractional or out of
// range throws, which makes Decode reject the whole record.
int32_t ReadInt(const nlohmann::json& object, const char* name, int32_t fallback) {
    auto it = object.find(name);
    if (it == object.end()) return fallback;
    return ToInt32(*it, fmt::format("member \"{}\"", name));
}

// No record of ours comes near this (a few hundred bytes with every piece of
// furniture bought); anything bigger is not read into memory at all.
constexpr uintmax_t kMaxFileBytes = 1 << 20;

// Set when a damaged file could not be moved aside: no save may replace it.
bool& KeepDamagedFile() {
    static bool keep = false;
    return keep;
}

// The player's file, whatever is wrong with it, is never written over: it is
// renamed beside itself ("tgplaydata.damaged-20270103T071500Z") in one step,
// so that at every moment its bytes are under one name or the other.
void MoveAside(const std::string& path, std::string_view label, const std::string& what) {
    std::string aside;
    if (const Engine::FileResult moved = Engine::AtomicFile::MoveAside(path, label, aside); !moved) {
        KeepDamagedFile() = true;
        Engine::Log::Exception(std::runtime_error(
            fmt::format("PlayData: {} {}. It could not be moved aside ({}), so it is kept and progress will not be "
                        "saved over it; starting with a new record",
                        path, what, moved.error)));
        return;
    }
    Engine::Log::Exception(std::runtime_error(
        fmt::format("PlayData: {} {}. Moved it aside to {}; starting with a new record", path, what, aside)));
}

}  // namespace

int32_t PlayData::GemsAfter(int32_t gems, int64_t change) {
    // Both fit in 64 bits with room to spare: change is at most 2^63 - 1 and
    // gems below 2^31, so clamp the sum only where it could not overflow.
    constexpr int64_t top = std::numeric_limits<int32_t>::max();
    if (change > top) return static_cast<int32_t>(top);
    if (change < -top) return 0;
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(gems) + change, 0, top));
}

std::span<const uint8_t> PlayData::Key() {
    // The returned span owns nothing, so the bytes live in a static vector that outlasts every
    // call.
    static const std::vector<uint8_t> key(kKeyText.begin(), kKeyText.end());
    return key;
}

const std::string& PlayData::FilePath() {
    // Callers receive a reference to the kept string itself, so a later ResetFilePath empties it
    // for them too.
    if (KeptPath().empty()) KeptPath() = Engine::Application::Current().PersistentDataPath() + kFileName;
    return KeptPath();
}

void PlayData::ResetFilePath() {
    KeptPath().clear();
    KeepDamagedFile() = false;
}

// Applying the same key twice restores the data, so Encode and Decode share this one function. The
// result is as long as the data, and a shorter key repeats: with 4 key bytes, data byte 5 meets
// key byte 1. An empty key is refused because the remainder would divide by zero.
std::vector<uint8_t> PlayData::XOR(std::span<const uint8_t> data, std::span<const uint8_t> key) {
    std::vector<uint8_t> out(data.size());
    if (key.empty()) throw std::invalid_argument("PlayData::XOR: key must not be empty (parameter 'key')");
    for (size_t i = 0; i < data.size(); ++i) out[i] = data[i] ^ key[i % key.size()];
    return out;
}

// The member names must match those Decode looks up; a name changed on one side only would read
// back as a new record's value without an error. Doubled braces are how fmt writes a literal
// brace.
std::string PlayData::ToJson() const {
    std::string ids;
    // The comma goes before every id but the first: 3 and 7 give "3,7", and no ids leave an empty
    // array.
    for (size_t i = 0; i < unlockedFurnitureIds.size(); ++i)
        ids += (i ? "," : "") + std::to_string(unlockedFurnitureIds[i]);
    return fmt::format(R"({{"gemAmount":{},"completedLevelIndex":{},"dataVersion":{},"unlockedFurnitureIds":[{}]}})",
                       gemAmount, completedLevelIndex, dataVersion, ids);
}

std::vector<uint8_t> PlayData::Encode(int32_t prefix) const {
    const std::array<uint8_t, 4> p = PrefixBytes(prefix);
    const std::vector<uint8_t> fileKey = XOR(Key(), p);
    const std::string text = ToJson();
    const std::vector<uint8_t> body =
        XOR(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), fileKey);
    // Sized once and copied into: growing a vector made from the 4-byte
    // array trips a false -Warray-bounds alarm of GCC 12's optimizer.
    std::vector<uint8_t> out(p.size() + body.size());
    std::copy(p.begin(), p.end(), out.begin());
    std::copy(body.begin(), body.end(), out.begin() + static_cast<std::ptrdiff_t>(p.size()));
    return out;
}

PlayData PlayData::Decode(std::span<const uint8_t> bytes) {
    if (bytes.size() < 4)
        throw std::runtime_error(fmt::format("{} bytes, shorter than the 4-byte prefix", bytes.size()));
    const std::vector<uint8_t> fileKey = XOR(Key(), bytes.subspan(0, 4));
    const std::vector<uint8_t> text = XOR(bytes.subspan(4), fileKey);
    nlohmann::json j;
    Engine::JsonTextError error;
    if (!Engine::JsonText::Parse(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), j, error))
        throw std::runtime_error(fmt::format("the record is not valid JSON (at {})", error.Describe()));
    if (!j.is_object()) throw std::runtime_error("the record is not a JSON object");
    // Members the record does not know are skipped; missing ones keep a new record's values.
    PlayData record;
    record.gemAmount = ReadInt(j, "gemAmount", record.gemAmount);
    // Gems are only ever earned and spent down to zero.
    if (record.gemAmount < 0) throw std::runtime_error(fmt::format("member \"gemAmount\" is negative ({})", record.gemAmount));
    record.completedLevelIndex = ReadInt(j, "completedLevelIndex", record.completedLevelIndex);
    record.dataVersion = ReadInt(j, "dataVersion", record.dataVersion);
    if (auto it = j.find("unlockedFurnitureIds"); it != j.end()) {
        if (!it->is_array()) throw std::runtime_error("member \"unlockedFurnitureIds\" is not an array");
        for (size_t i = 0; i < it->size(); ++i)
            record.unlockedFurnitureIds.push_back(ToInt32((*it)[i], fmt::format("unlockedFurnitureIds[{}]", i)));
    }
    return record;
}

PlayData PlayData::Load(int32_t initialDataVersion) {
    const std::string& path = FilePath();
    // A save cut short by a crash or a kill leaves its temporary file; the
    // record itself is whole (the rename never happened), the stray goes.
    if (const int leftovers = Engine::AtomicFile::RemoveLeftoverTemporaries(path); leftovers > 0)
        Engine::Log::Info(fmt::format("PlayData: removed {} temporary file(s) of an interrupted save of {}", leftovers, path));
    PlayData fresh;
    fresh.dataVersion = initialDataVersion;

    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) return fresh;
    if (std::filesystem::is_regular_file(std::filesystem::status(path, ec))) {
        if (const uintmax_t size = std::filesystem::file_size(path, ec); !ec && size > kMaxFileBytes) {
            MoveAside(path, "damaged", fmt::format("is {} bytes, far more than a progress record", size));
            return fresh;
        }
    }
    const Engine::FileBytesResult read = Engine::AtomicFile::ReadAllBytes(path);
    if (!read.ok) {
        if (read.notFound) return fresh;
        MoveAside(path, "unreadable", fmt::format("cannot be read ({})", read.error));
        return fresh;
    }
    try {
        return Decode(read.bytes);
    } catch (const std::exception& e) {
        MoveAside(path, "damaged", fmt::format("is damaged: {}", e.what()));
    }
    return fresh;
}

bool PlayData::Save() const {
    try {
        if (KeepDamagedFile())
            throw std::runtime_error(FilePath() + " is a damaged file that could not be moved aside; it is kept");
        const std::vector<uint8_t> bytes = Encode(RandomPrefix());
        const Engine::FileResult written = Engine::AtomicFile::WriteAllBytes(FilePath(), bytes);
        if (!written) throw std::runtime_error(written.error);
        return true;
    } catch (const std::exception& e) {
        Engine::Log::Exception(std::runtime_error(fmt::format("PlayData: save failed: {}", e.what())));
        return false;
    }
}

}  // namespace Tanglet
