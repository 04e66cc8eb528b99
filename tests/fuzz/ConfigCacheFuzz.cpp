// The remote-config cache file: read by the analytics wrapper's constructor
// as at every start, every value read through each getter, the table written
// back through the file writer and read again by a second wrapper.
#include "tests/fuzz/FuzzSupport.h"

#include "hypercasual/FileWriter.h"
#include "hypercasual/firebase/FirebaseWrapper.h"

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <thread>

namespace {

using Brindle::FirebaseWrapper;

// The values the file holds by its format, read on its own: the last item
// of a key wins. None when the file is no cache (bad JSON, wrong shape).
std::optional<std::map<std::string, std::string>> StoredValues(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    std::map<std::string, std::string> values;
    if (auto o = j.find("overrideEnabled"); o != j.end() && !o->is_boolean()) return std::nullopt;
    auto items = j.find("items");
    if (items == j.end()) return values;
    if (!items->is_array()) return std::nullopt;
    for (const auto& item : *items) {
        if (!item.is_object()) return std::nullopt;
        std::string key, value;
        if (auto k = item.find("key"); k != item.end()) {
            if (!k->is_string()) return std::nullopt;
            key = k->get<std::string>();
        }
        if (auto v = item.find("stringValue"); v != item.end()) {
            if (!v->is_string()) return std::nullopt;
            value = v->get<std::string>();
        }
        values[key] = value;
    }
    return values;
}

std::map<std::string, std::string> Table(const FirebaseWrapper& wrapper) {
    std::map<std::string, std::string> table;
    for (const auto& item : wrapper.ConfigItems()) {
        FUZZ_CHECK(table.count(item.key) == 0);  // one entry per key
        table[item.key] = item.stringValue;
    }
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::DataFolder();
    const std::string path = FirebaseWrapper::MakeDefaultCachePath();
    if (!Engine::AtomicFile::WriteAllBytes(path, {data, size})) return 0;
    Brindle::HyperCasual::FileWriter writer;

    std::map<std::string, std::string> table;
    {
        Engine::LogCapture log;
        FirebaseWrapper wrapper(writer, std::string());
        const nlohmann::json j = nlohmann::json::parse(data, data + size, nullptr, false);
        const auto expected = StoredValues(j);
        FUZZ_CHECK(wrapper.RemoteConfigReady() == expected.has_value());
        if (!expected) {
            // Ignored, with a message naming the file, and an empty table.
            FUZZ_CHECK(wrapper.ConfigItems().empty());
            FUZZ_CHECK(log.Contains(path));
            return 0;
        }
        table = Table(wrapper);
        FUZZ_CHECK(table == *expected);
        FUZZ_CHECK(log.Contains(Engine::LogLevel::Information, "[Fireabse.RemoteConfig]"));
        // Each getter looks its key up in turn: a few keys keep the run linear.
        int read = 0;
        for (const auto& [key, value] : table) {
            if (++read > 64) break;
            FUZZ_CHECK(wrapper.GetConfigString(key, "-") == value);
            (void)wrapper.GetConfigBool(key, false);
            (void)wrapper.GetConfigInt(key, -1);
            (void)wrapper.GetConfigFloat(key, -1.0f);
        }
        wrapper.SaveCache();
        for (int i = 0; !writer.Idle(); ++i) {
            FUZZ_CHECK(i < 100000);  // the write came back
            Fuzz::RunFrames(1);
            std::this_thread::yield();
        }
    }

    // What was read is what the next start reads after a save.
    Engine::LogCapture log;
    FirebaseWrapper again(writer, std::string());
    FUZZ_CHECK(again.RemoteConfigReady() && log.Count(Engine::LogLevel::Exception) == 0);
    FUZZ_CHECK(Table(again) == table);
    return 0;
}
