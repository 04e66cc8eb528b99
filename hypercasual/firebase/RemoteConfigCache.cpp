// The configuration side of FirebaseWrapper: the table, its getters and its
// cache file.

#include "hypercasual/firebase/FirebaseWrapper.h"
#include "engine/core/FieldTraits.h"

#include "hypercasual/FileWriter.h"
#include "hypercasual/SaveDataPathUtil.h"
#include "hypercasual/firebase/Utf16.h"

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

namespace Brindle {


std::string FirebaseWrapper::MakeDefaultCachePath() { return HyperCasual::SaveDataPathUtil::MakeFullPath(CacheFileName); }

bool FirebaseWrapper::LoadCachedRemoteConfig() {
    // A write cut short by a crash leaves its temporary file next to the
    // cache, which itself is whole (the rename never happened).
    if (const int leftovers = Engine::AtomicFile::RemoveLeftoverTemporaries(remoteConfigCachePath); leftovers > 0)
        Engine::Log::Info("{}: removed {} temporary file(s) of an interrupted write", remoteConfigCachePath, leftovers);
    const Engine::FileTextResult read = Engine::AtomicFile::ReadAllText(remoteConfigCachePath);
    if (!read) {
        // No cache yet is what every first start sees: a note, not a warning.
        if (read.notFound)
            Engine::Log::Info("{}: no remote configuration cached yet; it stays empty until the first fetch",
                              remoteConfigCachePath);
        else Engine::Log::Exception(std::runtime_error(read.error));
        return false;
    }
    ConfigData data;
    try {
        const Engine::Json json = Engine::Json::parse(read.text);
        if (!Engine::FromJson(json, data, remoteConfigCachePath)) {
            Engine::Log::Warning("{}: not a configuration cache; the configuration stays empty", remoteConfigCachePath);
            return false;
        }
    } catch (const std::exception& e) {
        Engine::Log::Exception(std::runtime_error(remoteConfigCachePath + ": " + e.what()));
        return false;
    }
    config.clear();
    // By key, so that a file of many items loads in time linear in its size.
    std::unordered_map<std::string, size_t> indexOf;
    indexOf.reserve(data.items.size());
    for (ConfigDataItem& item : data.items) {
        const auto [it, first] = indexOf.try_emplace(item.key, config.size());
        if (first) {
            config.push_back(std::move(item));
        } else {
            Engine::Log::Warning("{}: key \"{}\" appears more than once; the last value is used", remoteConfigCachePath, item.key);
            config[it->second].stringValue = std::move(item.stringValue);
        }
    }
    DumpRemoteConfig();
    return true;
}

void FirebaseWrapper::DumpRemoteConfig() const {
    std::string text = "[Fireabse.RemoteConfig]\n";
    for (const ConfigDataItem& item : config) {
        const Utf16Prefix shown = PrefixWithinUtf16Units(item.stringValue, 32);
        text += '\t';
        text += item.key;
        text += " = ";
        text.append(item.stringValue, 0, shown.bytes);
        if (shown.cut) text += "...";
        text += '\n';
    }
    Engine::Log::Info(text);
}

const FirebaseWrapper::ConfigDataItem* FirebaseWrapper::Find(std::string_view key) const {
    for (const ConfigDataItem& item : config)
        if (item.key == key) return &item;
    return nullptr;
}

// Digits only, as a number parse with no style allowances in "en-US" reads them.
std::optional<int64_t> FirebaseWrapper::ParseDigits(std::string_view text) const {
    if (text.empty()) return std::nullopt;
    // Needed before from_chars, which would accept a leading minus sign: "-5" is refused here, as
    // are " 5" and "5.0".
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Catches digit strings too large for int64_t, such as "9223372036854775808", which then count
    // as unparsable.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Accepts true and false in any letter case. For other text, such as "1", it returns false and
// leaves value alone, so GetConfigBool falls back to its default, unlike the numeric getters.
bool FirebaseWrapper::GetConfig(std::string_view key, bool& value) const {
    const ConfigDataItem* item = Find(key);
    if (!item) return false;
    std::string lower = item->stringValue;
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which
    // bytes of non-ASCII text can be where char is signed.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "true") value = true;
    else if (lower == "false") value = false;
    else return false;
    return true;
}

bool FirebaseWrapper::GetConfig(std::string_view key, int32_t& value) const {
    const ConfigDataItem* item = Find(key);
    if (!item) return false;
    const auto parsed = ParseDigits(item->stringValue);
    // Keeps the low 32 bits of the parsed number instead of clamping: "4294967297" reads as 1 and
    // "2147483648" as -2147483648.
    value = parsed ? static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(*parsed))) : 0;
    return true;
}

bool FirebaseWrapper::GetConfig(std::string_view key, float& value) const {
    const ConfigDataItem* item = Find(key);
    if (!item) return false;
    const std::string& text = item->stringValue;
    // Checked first because strtof alone would also take signs, fractions and exponents. With this
    // test "15" reads as 15 and "1.5" as 0.
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    value = digits ? std::strtof(text.c_str(), nullptr) : 0.0f;
    return true;
}

bool FirebaseWrapper::GetConfig(std::string_view key, std::string& value) const {
    const ConfigDataItem* item = Find(key);
    if (!item) return false;
    value = item->stringValue;
    return true;
}

bool FirebaseWrapper::GetConfigBool(std::string_view key, bool defaultValue) const {
    bool v = false;
    return GetConfig(key, v) ? v : defaultValue;
}
int32_t FirebaseWrapper::GetConfigInt(std::string_view key, int32_t defaultValue) const {
    int32_t v = 0;
    // The default covers only a missing key; a present key with text such as "abc" yields 0,
    // because GetConfig still returns true.
    return GetConfig(key, v) ? v : defaultValue;
}
float FirebaseWrapper::GetConfigFloat(std::string_view key, float defaultValue) const {
    float v = 0;
    return GetConfig(key, v) ? v : defaultValue;
}
std::string FirebaseWrapper::GetConfigString(std::string_view key, std::string defaultValue) const {
    std::string v;
    return GetConfig(key, v) ? v : defaultValue;
}

void FirebaseWrapper::SaveCache() {
    ConfigData data;
    data.overrideEnabled = false;
    data.items = config;
    const std::string json = Engine::ToJson(data).dump(4, ' ', false, Engine::Json::error_handler_t::replace);
    fileWriter.SaveAsync(remoteConfigCachePath, json, [](const std::exception* error) {
        if (error) Engine::Log::Exception(*error);
    });
}

void FirebaseWrapper::DeleteCache() { DeleteCache(remoteConfigCachePath); }

void FirebaseWrapper::DeleteCache(const std::string& path) {
    std::error_code ec;
    // The error_code overload doesn't throw for file system errors, and it leaves ec clear when
    // the file doesn't exist.
    std::filesystem::remove(path, ec);
    if (ec) Engine::Log::Exception(std::system_error(ec, path));
}

void FirebaseWrapper::DeleteCacheDefaultPath() { DeleteCache(MakeDefaultCachePath()); }

}  // namespace Brindle
