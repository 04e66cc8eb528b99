#pragma once
// The persistent key-value store: 32-bit integers, single-precision floats
// and UTF-8 strings under string keys, kept as one JSON file
// ("prefs.json": key -> {"type", "value"}) in the persistent data folder.
//
// Set calls change memory only; Save writes the whole store atomically and
// durably (see AtomicFile), and so does closing it (the destructor, Close, the
// end of the program). A crash before Save loses the changes since the last
// Save, never the file. A damaged file is logged with its path and the place
// of the damage, renamed to "<name>.damaged-<UTC time>" and read as empty;
// one that cannot be read (no permission; a folder, a named pipe or a
// symbolic link in its place) likewise goes to "<name>.unreadable-<UTC time>".
// Either kind that cannot be renamed is kept, and the store never saves over it.
//
// Main thread only.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Engine {

class PreferenceStore {
public:
    static constexpr std::string_view FileName = "prefs.json";

    // Loads the store kept in `file`; a missing file is an empty store. The
    // folder is created at the first Save.
    explicit PreferenceStore(std::filesystem::path file);
    // Saves pending changes.
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // Opens the store of `folder` (folder / FileName) as the current one; the
    // one open before is saved and closed first.
    static PreferenceStore& Open(const std::filesystem::path& folder);
    // The open store; opens the one of Application::Current()'s persistent
    // data folder when none is open.
    static PreferenceStore& Current();
    static bool IsOpen();
    // Saves and closes the current store (the runtime calls this at shutdown).
    static void Close();

    // A missing key, or a key holding another type, gives the default.
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;

    // Replaces the key's value and type.
    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);  // NaN and infinities are kept too

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes pending changes to disk and returns once they are durable. False
    // (and logged) when the write failed: the file on disk is then the one of
    // the last successful Save, and the changes stay pending for the next try.
    bool Save();
    bool HasUnsavedChanges() const { return _dirty; }

    const std::filesystem::path& FilePath() const { return _file; }
    std::vector<std::string> Keys() const;  // sorted

private:
    using Value = std::variant<int32_t, float, std::string>;

    void Load();
    // Fills _entries from the file's text; on damage returns false and names
    // the place (a JSON pointer or a line and column) and the problem.
    bool Parse(const std::string& text, std::string& place, std::string& problem);
    // Renames the file to "<name>.<label>-<UTC time>"; `what` says what is
    // wrong with it ("is damaged at ...").
    void MoveAside(std::string_view label, const std::string& what);
    std::string Serialize() const;
    void Put(std::string_view key, Value value);

    std::filesystem::path _file;
    std::map<std::string, Value, std::less<>> _entries;
    bool _dirty = false;
    // A file that could not be read or was damaged, and could not be renamed,
    // is never written over.
    bool _keepOldFile = false;
};

}  // namespace Engine
