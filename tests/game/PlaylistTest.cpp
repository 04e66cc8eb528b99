// Stepping through a level table by hand, as the authoring program does.

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/Playlist.h"

#include <gtest/gtest.h>

namespace Tanglet::Testing {
namespace {

// Steps playlists through a table of eight and checks that positions wrap at both ends: index 0
// stepped by -1 lands on entry 7, Level_008, and 1 + 7 = 8 comes round to entry 0.
TEST(Playlist, EntriesWrapAndPathsFindTheirPlaceInTheTable) {
    Engine::Log::SetEcho(false);
    Engine::Runtime runtime;  // the game's assets: Gimmick_50 has 8 entries
    struct Case {
        const char* level;
        int index;
        const char* current;
        int step;
        const char* afterStep;
    };
    // A starting index past the end wraps as well (9 mod 8 = 1), while a path outside the table
    // has index -1 and stepping leaves it where it is.
    const Case cases[] = {
        {"Gimmick_50:0", 0, "Levels/Level_001", -1, "Levels/Level_008"},
        {"Gimmick_50:9", 1, "Levels/Level_002", 7, "Levels/Level_001"},
        {"Levels/Level_003", 2, "Levels/Level_003", 1, "Levels/Level_004"},
        {"Levels/Elsewhere", -1, "Levels/Elsewhere", 1, "Levels/Elsewhere"},
    };
    for (const Case& c : cases) {
        Playlist p(c.level);
        EXPECT_EQ(p.Index(), c.index) << c.level;
        EXPECT_EQ(p.Current(), c.current) << c.level;
        p.Step(c.step);
        EXPECT_EQ(p.Current(), c.afterStep) << c.level;
    }
    EXPECT_EQ(Playlist::LevelsOfTable("LevelTables/Gimmick_50").size(), 8u);
    EXPECT_EQ(Playlist::LoadLevelTemplate("Gimmick_50:x"), nullptr);
    Engine::Log::SetEcho(true);
}

}  // namespace
}  // namespace Tanglet::Testing
