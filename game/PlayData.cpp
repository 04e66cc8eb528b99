#include "game/PlayData.h"

#include "engine/core/Application.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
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

std::string& KeptPath() {
    static std::string path;
    return path;
}

int32_t RandomPrefix() {
    static std::mt19937 engine{std::random_device{}()};
    // Upper bound excluded, as the stored format has always drawn it.
    std::uniform_int_distribution<int64_t> draw(std::numeric_limits<int32_t>::min(),
                                                int64_t(std::numeric_limits<int32_t>::max()) - 1);
    return static_cast<int32_t>(draw(engine));
}

std::array<uint8_t, 4> PrefixBytes(int32_t prefix) {
    const auto u = static_cast<uint32_t>(prefix);
    return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

// A stored number as int32, never narrowed: 4294967299 is no furniture 3.
int32_t ToInt32(const nlohmann::json& v, std::string_view what) {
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

int32_t ReadInt(const nlohmann::json& object, const char* name, int32_t fallback) {
    auto it = object.find(name);
    if (it == object.end()) return fallback;
    return ToInt32(*it, fmt::format("member \"{}\"", name));
}

}  // namespace

std::span<const uint8_t> PlayData::Key() {
    static const std::vector<uint8_t> key(kKeyText.begin(), kKeyText.end());
    return key;
}

const std::string& PlayData::FilePath() {
    if (KeptPath().empty()) KeptPath() = Engine::Application::Current().PersistentDataPath() + kFileName;
    return KeptPath();
}

void PlayData::ResetFilePath() { KeptPath().clear(); }

std::vector<uint8_t> PlayData::XOR(std::span<const uint8_t> data, std::span<const uint8_t> key) {
    std::vector<uint8_t> out(data.size());
    if (key.empty()) throw std::invalid_argument("PlayData::XOR: key must not be empty (parameter 'key')");
    for (size_t i = 0; i < data.size(); ++i) out[i] = data[i] ^ key[i % key.size()];
    return out;
}

std::string PlayData::ToJson() const {
    std::string ids;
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
    try {
        j = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(fmt::format("the record is not valid JSON ({})", e.what()));
    }
    if (!j.is_object()) throw std::runtime_error("the record is not a JSON object");
    // Members the record does not know are skipped; missing ones keep a new record's values.
    PlayData record;
    record.gemAmount = ReadInt(j, "gemAmount", record.gemAmount);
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
    const Engine::FileBytesResult read = Engine::AtomicFile::ReadAllBytes(path);
    if (!read.ok && !read.notFound) {
        Engine::Log::Exception(std::runtime_error(fmt::format("PlayData: {}", read.error)));
    } else if (read.ok) {
        try {
            return Decode(read.bytes);
        } catch (const std::exception& e) {
            Engine::Log::Exception(std::runtime_error(fmt::format("PlayData: {}: {}", path, e.what())));
        }
    }
    PlayData fresh;
    fresh.dataVersion = initialDataVersion;
    return fresh;
}

bool PlayData::Save() const {
    try {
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
