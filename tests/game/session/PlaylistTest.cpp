// Stepping through a level table by hand, as the authoring program does.

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/session/Playlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tanglet::Testing {
namespace {

// Checks how a Playlist turns a table entry or a level path into a position, and how Step moves
// from there. The table is read first, because the expected values are taken from its length and
// entries.
TEST(Playlist, EntriesWrapAndPathsFindTheirPlaceInTheTable) {
    Engine::Log::SetEcho(false);
    Engine::Runtime runtime;  // the game's assets
    const std::vector<std::string> levels = Playlist::LevelsOfTable("LevelTables/Gimmick_50");
    ASSERT_GE(levels.size(), 4u);
    const int n = int(levels.size());
    EXPECT_EQ(levels.front(), "Levels/Level_001");
    struct Case {
        std::string level;
        int index;
        std::string current;
        int step;
        std::string afterStep;
    };
    // With n levels, entry n + 1 wraps to index 1, and n - 1 steps from there reach n, which wraps
    // to 0. A path outside the table has index -1 and stays put when stepped.
    const Case cases[] = {
        {"Gimmick_50:0", 0, levels[0], -1, levels[n - 1]},
        {"Gimmick_50:" + std::to_string(n + 1), 1, levels[1], n - 1, levels[0]},
        {"Levels/Level_003", 2, "Levels/Level_003", 1, levels[3]},
        {"Levels/Elsewhere", -1, "Levels/Elsewhere", 1, "Levels/Elsewhere"},
    };
    for (const Case& c : cases) {
        Playlist p(c.level);
        EXPECT_EQ(p.Index(), c.index) << c.level;
        EXPECT_EQ(p.Current(), c.current) << c.level;
        p.Step(c.step);
        EXPECT_EQ(p.Current(), c.afterStep) << c.level;
    }
    EXPECT_EQ(Playlist::LoadLevelTemplate("Gimmick_50:x"), nullptr);
    Engine::Log::SetEcho(true);
}

}  // namespace
}  // namespace Tanglet::Testing
