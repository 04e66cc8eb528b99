// The progress file: loaded as the game manager loads it at start, checked
// against what its JSON text says, saved and loaded again; a damaged one must
// be found moved aside, whole.
//
// Inputs are whole files (prefix, scrambled text). Most mutations work on
// the unscrambled text and scramble it again with the input's own prefix, so
// that inserted and removed bytes keep the text readable and the dictionary's
// keys land in the text as keys; the rest mutate the file's raw bytes.
#include "tests/fuzz/FuzzSupport.h"

#include "engine/core/AtomicFile.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "game/PlayData.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <string_view>
#include <optional>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

using Tanglet::PlayData;

constexpr int32_t kInitialVersion = 7;  // the caller's version: never a stored record's default

std::vector<uint8_t> FileKey(const uint8_t* prefix) { return PlayData::XOR(PlayData::Key(), {prefix, 4}); }

// The JSON the file holds by its format, read on its own: none for a file
// too short or a text that is no JSON.
std::optional<nlohmann::json> StoredJson(const uint8_t* data, size_t size) {
    if (size < 4) return std::nullopt;
    const std::vector<uint8_t> text = PlayData::XOR({data + 4, size - 4}, FileKey(data));
    nlohmann::json j;
    Engine::JsonTextError error;
    if (!Engine::JsonText::Parse(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), j, error))
        return std::nullopt;
    return j;
}

// The JSON number is exactly `value`, whichever way the parser holds it.
bool Holds(const nlohmann::json& v, int32_t value) {
    if (v.is_number_unsigned()) return value >= 0 && v.get<uint64_t>() == static_cast<uint64_t>(value);
    if (v.is_number_integer()) return v.get<int64_t>() == value;
    return false;
}

// A missing member reads as a new record's value.
bool MemberAgrees(const nlohmann::json& j, const char* name, int32_t value, int32_t fallback) {
    auto it = j.find(name);
    return it == j.end() ? value == fallback : Holds(*it, value);
}

// A record that loaded without a complaint says what the file says.
bool AgreesWithFile(const PlayData& record, const nlohmann::json& j) {
    const PlayData fresh;
    if (!j.is_object()) return false;
    if (!MemberAgrees(j, "gemAmount", record.gemAmount, fresh.gemAmount)) return false;
    if (!MemberAgrees(j, "completedLevelIndex", record.completedLevelIndex, fresh.completedLevelIndex)) return false;
    if (!MemberAgrees(j, "dataVersion", record.dataVersion, fresh.dataVersion)) return false;
    auto ids = j.find("unlockedFurnitureIds");
    if (ids == j.end()) return record.unlockedFurnitureIds.empty();
    if (!ids->is_array() || ids->size() != record.unlockedFurnitureIds.size()) return false;
    for (size_t i = 0; i < ids->size(); ++i)
        if (!Holds((*ids)[i], record.unlockedFurnitureIds[i])) return false;
    return true;
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    if (size < 4 || maxSize <= 4 || seed % 8 == 0) return LLVMFuzzerMutate(data, size, maxSize);
    const std::vector<uint8_t> key = FileKey(data);
    std::vector<uint8_t> text = PlayData::XOR({data + 4, size - 4}, key);
    text.resize(maxSize - 4);
    const size_t length = LLVMFuzzerMutate(text.data(), size - 4, maxSize - 4);
    const std::vector<uint8_t> body = PlayData::XOR({text.data(), length}, key);
    std::memcpy(data + 4, body.data(), body.size());
    return 4 + body.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::DataFolder();
    PlayData::ResetFilePath();
    const std::string& path = PlayData::FilePath();
    const std::vector<uint8_t> input(data, data + size);
    if (!Engine::AtomicFile::WriteAllBytes(path, input)) return 0;

    std::optional<PlayData> loaded;
    {
        Engine::LogCapture log;
        PlayData record = PlayData::Load(kInitialVersion);
        const size_t exceptions = log.Count(Engine::LogLevel::Exception);
        if (exceptions == 0) {
            // Read as a record: it must be the file's record, nothing dropped or bent.
            const std::optional<nlohmann::json> j = StoredJson(data, size);
            FUZZ_CHECK(j && AgreesWithFile(record, *j));
            loaded = record;
        } else {
            // Damaged: one report naming the file, and a new record at the caller's version.
            PlayData fresh;
            fresh.dataVersion = kInitialVersion;
            FUZZ_CHECK(exceptions == 1);
            FUZZ_CHECK(record == fresh);
            FUZZ_CHECK(log.Contains(Engine::LogLevel::Exception, path));
        }
        if (loaded) {
            // Loading a good file leaves it as it is.
            FUZZ_CHECK(Engine::AtomicFile::ReadAllBytes(path).bytes == input);
        } else {
            // A damaged one is moved aside whole, before anything could replace it.
            FUZZ_CHECK(!std::filesystem::exists(path));
            int aside = 0;
            for (const auto& entry : std::filesystem::directory_iterator(Fuzz::DataFolder())) {
                if (!entry.path().filename().string().starts_with("tgplaydata.damaged-")) continue;
                FUZZ_CHECK(Engine::AtomicFile::ReadAllBytes(entry.path()).bytes == input);
                std::filesystem::remove(entry.path());
                ++aside;
            }
            FUZZ_CHECK(aside == 1);
            return 0;
        }
    }

    // What was read is what the next start reads after a save.
    Engine::LogCapture log;
    FUZZ_CHECK(loaded->Save());
    const PlayData again = PlayData::Load(kInitialVersion);
    FUZZ_CHECK(log.Count(Engine::LogLevel::Exception) == 0);
    FUZZ_CHECK(again == *loaded);
    return 0;
}
