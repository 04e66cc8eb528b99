#pragma once
// The level being played and where it sits in its level table, for the
// programs that step through levels by hand (next, previous). A level is a
// resource path ("Levels/Level_001") or a table entry ("Gimmick_50:0").

#include "engine/core/Template.h"

#include <memory>
#include <string>
#include <vector>

namespace Tanglet {

class Playlist {
public:
    static constexpr const char* kDefaultTable = "Gimmick_50";

    // A table entry starts at that entry of its table; a path found in the
    // default table starts there; any other path plays alone.
    explicit Playlist(const std::string& level);

    // The resource path of the level to play.
    std::string Current() const;
    // Moves along the table, wrapping at both ends; nothing for a lone level.
    void Step(int by);
    const std::string& Table() const { return _table; }
    // The entry position, or -1 for a level outside the table.
    int Index() const { return _index; }

    // "Levels/Level_001", or "<table>:<index>" for an entry of a level table
    // ("Gimmick_50:0"); nullptr after logging.
    static std::shared_ptr<Engine::Template> LoadLevelTemplate(const std::string& level);
    // "Gimmick_50" or "LevelTables/Gimmick_50": the resource paths of its levels.
    static std::vector<std::string> LevelsOfTable(const std::string& table);

private:
    std::string _table = kDefaultTable;
    std::vector<std::string> _levels;
    int _index = -1;
    std::string _single;
};

}  // namespace Tanglet
