/*
 * Keeps int, float and string preferences in memory under string keys and stores them as one JSON
 * file. The constructor reads the file through Load and Parse; the setters go through Put, which
 * changes only memory and marks the store dirty. Save writes Serialize's text when something has
 * changed, and the destructor calls it too, so closing or replacing the store also saves. A
 * damaged file is moved aside and the store starts empty; if the move fails, _keepOldFile blocks
 * saving over it. Open, Current and Close manage one shared instance.
 */
#include "engine/core/PreferenceStore.h"

#include "engine/core/Application.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/CharConv.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

namespace Engine {

namespace {

using Json = nlohmann::json;

// Serialize writes these tags and Parse compares with them, so changing one makes Parse refuse the
// files that already hold it.
constexpr std::string_view kIntType = "int";
constexpr std::string_view kFloatType = "float";
constexpr std::string_view kStringType = "string";
// JSON has no NaN or infinity; floats that are keep these texts.
constexpr std::string_view kNaN = "NaN";
constexpr std::string_view kInfinity = "Infinity";
constexpr std::string_view kNegativeInfinity = "-Infinity";

// Escapes a key as one step of a JSON Pointer, where a slash separates the steps: "a/b~c" becomes
// "a~1b~0c". Parse uses it to name the place of a bad entry.
std::string PointerToken(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

// The double whose shortest text is the float's shortest text, so the file
// reads "0.1" rather than "0.10000000149011612"; the exact widening when
// that would not read back to the same float.
Json FloatToJson(float value) {
    // The library would write a non-finite number as null, which Parse refuses for a float entry,
    // so these go out as strings.
    if (std::isnan(value)) return std::string(kNaN);
    if (std::isinf(value)) return std::string(value > 0 ? kInfinity : kNegativeInfinity);
    char buffer[32];
    const auto written = ToChars(buffer, buffer + sizeof buffer, value);
    double shortest = 0;
    FromChars(buffer, written.ptr, shortest);
    // For 0.1f the text "0.1" reads as the double 0.1, which narrows to the same float, so 0.1 is
    // stored.
    return static_cast<float>(shortest) == value ? shortest : static_cast<double>(value);
}

struct CurrentStore {
    std::unique_ptr<PreferenceStore> store;
};
CurrentStore& Slot() {
    static CurrentStore slot;
    return slot;
}

}  // namespace

PreferenceStore::PreferenceStore(std::filesystem::path file) : _file(std::move(file)) { Load(); }

PreferenceStore::~PreferenceStore() { Save(); }

PreferenceStore& PreferenceStore::Open(const std::filesystem::path& folder) {
    // Logging first makes sure the log outlives the slot: statics are torn
    // down in reverse order of construction, and the slot saves on the way out.
    Log::Info("PreferenceStore: opening {}", (folder / FileName).string());
    CurrentStore& slot = Slot();
    // The old store must be gone before the new one is built, because its destructor saves. For
    // the same folder the new store then reads those last changes; in the other order it would
    // load the older file, and the old store would write over it afterwards.
    slot.store.reset();
    slot.store = std::make_unique<PreferenceStore>(folder / FileName);
    return *slot.store;
}

// The reference holds until the next Open or Close, which destroy the store behind it.
PreferenceStore& PreferenceStore::Current() {
    if (!IsOpen()) return Open(Application::Current().PersistentDataPath());
    return *Slot().store;
}

bool PreferenceStore::IsOpen() { return Slot().store != nullptr; }

void PreferenceStore::Close() { Slot().store.reset(); }

// The default is returned for a missing key and also for a key of another type, since the getters
// do not convert: after SetInt("n", 3), GetFloat("n", 0.5f) gives 0.5.
std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto it = _entries.find(key);
    if (it != _entries.end())
        if (const auto* value = std::get_if<std::string>(&it->second)) return *value;
    return std::string(defaultValue);
}

int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
    const auto it = _entries.find(key);
    if (it != _entries.end())
        if (const auto* value = std::get_if<int32_t>(&it->second)) return *value;
    return defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto it = _entries.find(key);
    if (it != _entries.end())
        if (const auto* value = std::get_if<float>(&it->second)) return *value;
    return defaultValue;
}

// Replaces the value together with its type, so a key holds one kind at a time. The store becomes
// dirty even when the new value equals the old one.
void PreferenceStore::Put(std::string_view key, Value value) {
    const auto it = _entries.find(key);
    if (it == _entries.end()) {
        _entries.emplace(std::string(key), std::move(value));
    } else {
        it->second = std::move(value);
    }
    _dirty = true;
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }
void PreferenceStore::SetInt(std::string_view key, int32_t value) { Put(key, value); }
void PreferenceStore::SetFloat(std::string_view key, float value) { Put(key, value); }

bool PreferenceStore::HasKey(std::string_view key) const { return _entries.find(key) != _entries.end(); }

void PreferenceStore::DeleteKey(std::string_view key) {
    const auto it = _entries.find(key);
    // Deleting a missing key leaves the dirty flag alone, so it causes no write.
    if (it == _entries.end()) return;
    _entries.erase(it);
    _dirty = true;
}

void PreferenceStore::DeleteAll() {
    if (_entries.empty()) return;
    _entries.clear();
    _dirty = true;
}

std::vector<std::string> PreferenceStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(_entries.size());
    for (const auto& [key, value] : _entries) keys.push_back(key);
    return keys;
}

// True means that nothing is left to write, so an unchanged store succeeds without touching the
// disk, even while _keepOldFile is set.
bool PreferenceStore::Save() {
    if (!_dirty) return true;
    if (_keepOldFile) {
        Log::Error("PreferenceStore: not saving: {} could not be read nor moved aside", _file.string());
        return false;
    }
    const std::filesystem::path folder = _file.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            Log::Error("PreferenceStore: cannot create the folder {}: {}", folder.string(), ec.message());
            return false;
        }
    }
    const FileResult written = AtomicFile::WriteAllText(_file, Serialize());
    if (!written) {
        std::error_code ec;
        const bool previous = std::filesystem::is_regular_file(std::filesystem::symlink_status(_file, ec));
        Log::Error("PreferenceStore: save failed, {}: {}", previous ? "the previous store stays" : "nothing is stored yet",
                   written.error);
        return false;
    }
    // Cleared only after the write succeeded; each failure above leaves the flag set, so a later
    // Save tries again.
    _dirty = false;
    return true;
}

// Gives each key an object such as {"type": "float", "value": 0.5}. The type lets Parse restore
// the same kind of value, without which the matching getter would return its default.
std::string PreferenceStore::Serialize() const {
    Json root = Json::object();
    for (const auto& [key, value] : _entries) {
        Json entry = Json::object();
        if (const auto* i = std::get_if<int32_t>(&value)) {
            entry["type"] = kIntType;
            entry["value"] = *i;
        } else if (const auto* f = std::get_if<float>(&value)) {
            entry["type"] = kFloatType;
            entry["value"] = FloatToJson(*f);
        } else {
            entry["type"] = kStringType;
            entry["value"] = std::get<std::string>(value);
        }
        root[key] = std::move(entry);
    }
    // Invalid UTF-8 in a string cannot be written as JSON; it becomes U+FFFD
    // rather than failing the whole save.
    return root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

void PreferenceStore::Load() {
    const int leftovers = AtomicFile::RemoveLeftoverTemporaries(_file);
    if (leftovers > 0)
        Log::Info("PreferenceStore: removed {} temporary file(s) of an interrupted save of {}", leftovers, _file.string());

    // A link is not followed: the store is written by renaming over its
    // path, which would silently cut the link from where it pointed.
    const FileTextResult read = AtomicFile::ReadAllText(_file, AtomicFile::Links::Refuse);
    if (!read) {
        // Whatever is there may still be the player's data: it is never
        // written over, only moved out of the way.
        if (read.notFound) return;
        std::error_code ec;
        if (std::filesystem::is_directory(std::filesystem::symlink_status(_file, ec))) {
            // Someone's folder is no store to move about; saves fail until it is gone.
            Log::Error("PreferenceStore: {} is a folder, not a store file; starting with an empty store", _file.string());
            return;
        }
        MoveAside("unreadable", fmt::format("cannot be read ({})", read.error));
        return;
    }
    std::string place, problem;
    if (!Parse(read.text, place, problem)) {
        // Parse fills _entries as it goes, so an error in the third entry leaves the first two
        // behind. Clearing them makes a load all or nothing.
        _entries.clear();
        MoveAside("damaged", fmt::format("is damaged at {}: {}", place, problem));
    }
}

// Stops at the first problem and returns false. The place is a line and column when the text is
// not JSON, and a JSON Pointer such as "/a~1b/value" when the JSON does not have the form of a
// store. Members of an entry other than "type" and "value" are ignored.
bool PreferenceStore::Parse(const std::string& text, std::string& place, std::string& problem) {
    Json root;
    JsonTextError error;
    if (!JsonText::Parse(text, root, error)) {
        place = fmt::format("line {}, column {}", error.line, error.column);
        problem = error.message;
        return false;
    }
    if (!root.is_object()) {
        place = "/";
        problem = fmt::format("the store must be a JSON object, found {}", root.type_name());
        return false;
    }
    for (const auto& [key, entry] : root.items()) {
        const std::string at = "/" + PointerToken(key);
        if (!entry.is_object()) {
            place = at;
            problem = fmt::format("an entry must be an object with \"type\" and \"value\", found {}", entry.type_name());
            return false;
        }
        const auto type = entry.find("type");
        if (type == entry.end() || !type->is_string()) {
            place = at + "/type";
            problem = "missing or not a string";
            return false;
        }
        const auto value = entry.find("value");
        if (value == entry.end()) {
            place = at + "/value";
            problem = "missing";
            return false;
        }
        const std::string& typeName = type->get_ref<const std::string&>();
        // Set ahead for the value checks below, which then fill in only the problem; the unknown
        // type branch replaces it.
        place = at + "/value";
        if (typeName == kIntType) {
            if (!value->is_number_integer()) {
                problem = fmt::format("an int must be a whole number, found {}", JsonText::Excerpt(*value));
                return false;
            }
            // The library keeps non-negative whole numbers as unsigned and negative ones as
            // signed, and each must be compared in its own type. Read as int64_t,
            // 18446744073709551615 would become -1 and pass; as uint64_t it is above 2147483647
            // and is refused.
            const bool fits = value->is_number_unsigned()
                                  ? value->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                                  : value->get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                        value->get<int64_t>() <= std::numeric_limits<int32_t>::max();
            if (!fits) {
                problem = fmt::format("{} is outside the 32-bit integer range", JsonText::Excerpt(*value));
                return false;
            }
            _entries[key] = static_cast<int32_t>(value->get<int64_t>());
        } else if (typeName == kFloatType) {
            float f = 0;
            if (value->is_number()) {
                const double d = value->get<double>();
                // Beyond FLT_MAX plus half its ulp a double would round to infinity.
                if (std::fabs(d) >= std::ldexp(1.0, 128) - std::ldexp(1.0, 103)) {
                    problem = fmt::format("{} is outside the float range", JsonText::Excerpt(*value));
                    return false;
                }
                // Doubles between FLT_MAX and the bound above still count as FLT_MAX. FloatToJson
                // makes such a value itself: the shortest text of FLT_MAX is 3.4028235e+38, and as
                // a double that lies slightly above FLT_MAX, so without this step the largest
                // float would not be read back reliably.
                constexpr float kMax = std::numeric_limits<float>::max();
                f = std::fabs(d) > kMax ? (d > 0 ? kMax : -kMax) : static_cast<float>(d);
            } else if (value->is_string() && *value == kNaN) {
                f = std::numeric_limits<float>::quiet_NaN();
            } else if (value->is_string() && *value == kInfinity) {
                f = std::numeric_limits<float>::infinity();
            } else if (value->is_string() && *value == kNegativeInfinity) {
                f = -std::numeric_limits<float>::infinity();
            } else {
                problem = fmt::format("a float must be a number, \"NaN\" or \"(-)Infinity\", found {}", JsonText::Excerpt(*value));
                return false;
            }
            _entries[key] = f;
        } else if (typeName == kStringType) {
            if (!value->is_string()) {
                problem = fmt::format("a string entry must hold a string, found {}", value->type_name());
                return false;
            }
            _entries[key] = value->get<std::string>();
        } else {
            // An unknown type fails the whole file. If the entry were skipped instead, the next
            // Save would lose it, since Serialize writes only what is in _entries.
            place = at + "/type";
            problem = fmt::format("unknown type \"{}\" (int, float or string)", typeName);
            return false;
        }
    }
    return true;
}

// After a successful move the path is free and the next Save creates a new file there. After a
// failed one the flag makes Save refuse, because writing would destroy the only copy of the old
// data.
void PreferenceStore::MoveAside(std::string_view label, const std::string& what) {
    std::string aside;
    if (const FileResult moved = AtomicFile::MoveAside(_file, label, aside); !moved) {
        _keepOldFile = true;
        Log::Error(
            "PreferenceStore: {} {}. It could not be moved aside ({}), so it is kept and nothing will be "
            "saved over it; starting with an empty store.",
            _file.string(), what, moved.error);
        return;
    }
    Log::Error("PreferenceStore: {} {}. Moved it aside to {}; starting with an empty store.", _file.string(), what, aside);
}

}  // namespace Engine
