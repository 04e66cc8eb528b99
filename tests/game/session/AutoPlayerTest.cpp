// The player bot on the real scene "Main", as a player plays: a stroke ends
// where it has cut its rope, and a level that has not completed long after
// its last surplus rope was cut gets the retry button.

#include "game/session/AutoPlayer.h"
#include "game/Level.h"
#include "game/Rope.h"
#include "tests/game/MainRunFixture.h"

#include <vector>

namespace Tanglet::Testing {
namespace {

class AutoPlayerPlay : public MainRun {
protected:
    // Frames with the bot looking at each, until the condition holds.
    bool PlayUntil(AutoPlayer& bot, const std::function<bool()>& condition, float maxSeconds) {
        for (int i = static_cast<int>(maxSeconds / kFrame) + 1; i > 0; --i) {
            if (condition()) return true;
            Frame();
            bot.AfterFrame();
        }
        return condition();
    }
};

// The steps after the one that cut the rope could only cut what lies past
// it (a balloon's string swinging in after the cut, a rope the cut flings).
TEST_F(AutoPlayerPlay, AStrokeEndsWhereItHasCutItsRope) {
    Open();
    AutoPlayer bot(*gm, 1);
    Level* level = gm->CurrentLevel();
    ASSERT_NE(level, nullptr);
    Rope* target = level->GetNextTargetRope();
    ASSERT_NE(target, nullptr);
    int stepsAfterTheCut = 0, steps = 0;
    bool cut = false;
    gm->onCutStroke = [&](const Engine::Vector3&, const Engine::Vector3&) {
        ++steps;
        if (cut) ++stepsAfterTheCut;
    };
    ASSERT_TRUE(PlayUntil(
        bot, [&] { return (cut = target->HasBeenCut()); }, 3.0f));
    Seconds(0.2f);
    EXPECT_GT(steps, 0);
    EXPECT_EQ(stepsAfterTheCut, 0);
}

TEST_F(AutoPlayerPlay, ALevelThatCameToRestOffItsGoalIsRetried) {
    Open();
    AutoPlayer bot(*gm, 1);
    Level* first = gm->CurrentLevel();
    ASSERT_NE(first, nullptr);
    // Goals the puppet can never reach: the level cannot complete.
    std::vector<Level::GoalPosition> goals = first->GoalPositions();
    for (Level::GoalPosition& g : goals) g.position.y += 50.0f;
    first->SetGoal(goals, first->SurplusRopes());
    ASSERT_TRUE(PlayUntil(
        bot, [&] { return first->GetNextTargetRope() == nullptr; }, 10.0f));
    // A validated level completes within the bot's patience; this one gets
    // the retry button then, and only then.
    PlayUntil(
        bot, [] { return false; }, static_cast<float>(AutoPlayer::kRetryAfterSeconds) - 1.0f);
    EXPECT_EQ(gm->CurrentLevel(), first);
    ASSERT_TRUE(PlayUntil(
        bot, [&] { return gm->CurrentLevel() != first; }, 3.0f));
    EXPECT_EQ(bot.Retries().offGoal, 1);
    EXPECT_EQ(bot.Retries().strayCuts, 0);
    EXPECT_EQ(gm->CurrentLevelIndex(), 0);
    // The fresh attempt has its own goals and clears.
    ASSERT_TRUE(PlayUntil(
        bot, [&] { return bot.ClearedLevels().size() == 1; }, 20.0f));
    EXPECT_TRUE(bot.StuckOn().empty());
}

}  // namespace
}  // namespace Tanglet::Testing
