/*
 * Finds a level's place in a level table and steps through that table, wrapping at both ends. A
 * level is named either as <table>:<index> or by its load path; the constructor settles on an
 * index or, failing that, on the bare name, and Current and Step work from that choice.
 * LoadLevelTemplate takes the same two spellings straight to a template.
 */
#include "game/session/Playlist.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/LevelTable.h"

#include <cstdlib>

namespace Tanglet {

using namespace Engine;

Playlist::Playlist(const std::string& level) {
    std::string path = level;
    if (const size_t colon = level.find(':'); colon != std::string::npos) {
        _table = level.substr(0, colon);
        _index = std::atoi(level.c_str() + colon + 1);
    }
    _levels = LevelsOfTable(_table);
    if (_index >= 0 && !_levels.empty()) {
        // An index past the end wraps: 12 in a table of 10 levels becomes 2.
        _index %= int(_levels.size());
    } else {
        _index = -1;
        for (size_t i = 0; i < _levels.size(); ++i)
            if (_levels[i] == path) _index = int(i);
    }
    _single = _index < 0 ? path : "";
}

std::string Playlist::Current() const { return _index >= 0 ? _levels[size_t(_index)] : _single; }

void Playlist::Step(int by) {
    if (_index < 0 || _levels.empty()) return;
    const int n = int(_levels.size());
    // The remainder of a negative number is negative in C++, so n is added and the remainder taken
    // again: from 0 by -1 with n = 5 gives -1, then 4.
    _index = ((_index + by) % n + n) % n;
}

std::shared_ptr<Template> Playlist::LoadLevelTemplate(const std::string& level) {
    const size_t colon = level.find(':');
    if (colon == std::string::npos) return Resources::Load<Template>(level);
    const std::string tableName = level.substr(0, colon);
    char* end = nullptr;
    const long index = std::strtol(level.c_str() + colon + 1, &end, 10);
    // Refuses a missing number, trailing characters and negatives.
    if (end == level.c_str() + colon + 1 || *end || index < 0) {
        Log::Error("Stage: \"{}\": expected <table>:<index> with an index of 0 or more", level);
        return nullptr;
    }
    auto table = LevelTable::Load(tableName);
    return table ? table->LoadTemplate(static_cast<int>(index)) : nullptr;
}

std::vector<std::string> Playlist::LevelsOfTable(const std::string& table) {
    std::string name = table;
    // 12 is the length of "LevelTables/".
    if (name.starts_with("LevelTables/")) name = name.substr(12);
    std::vector<std::string> out;
    // A table that does not load gives an empty list.
    if (auto t = LevelTable::Load(name))
        for (const auto& entry : t->Entries()) out.push_back(entry.loadPath);
    return out;
}

}  // namespace Tanglet
