// The game manager on the game scene built in code (GameFixture.h): the
// state machine, the three ways a level comes on stage, the level end with
// its timings, retry, deadlock restart and interstitial pacing.

#include "game/Studio.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "tests/game/GameFixture.h"

#include "engine/core/AtomicFile.h"
#include "engine/core/PreferenceStore.h"

#include <limits>

namespace Tanglet::Testing {
namespace {

using State = GameManager::State;

// Plays the game manager through its public entry points and checks its state, the level on stage,
// the saved data and the calls counted by the recording hub. A test first stores preferences, play
// data or hub settings if it needs them, since Start reads them; ClearToResult then brings it to
// the result screen, from which next, retry and My Room branch off. Timed checks look shortly
// before and shortly after an expected moment, with margins a little wider than one frame.
TEST_F(GameTest, FirstLaunchBuildsLevelZeroAndStartsPlaying) {
    std::vector<State> states;
    // Hooked before Start, because the first changes happen inside that call.
    gm->onStateChanged = [&](State s) { states.push_back(s); };
    Start();
    // The first step of the start-level task runs inside StartGame.
    EXPECT_EQ(gm->GetState(), State::Playing);
    EXPECT_EQ(states, (std::vector<State>{State::Transition, State::Playing}));
    EXPECT_EQ(hub.starts, 1);
    EXPECT_EQ(hub.levelStarts, 1);
    EXPECT_EQ(gm->CurrentLevelIndex(), 0);
    // Nothing is saved yet: no gems, and a completed index of -1, which stands for no level
    // cleared.
    EXPECT_EQ(gm->GetPlayData(), (PlayData{0, -1, 1, {}}));
    ASSERT_NE(gm->CurrentLevel(), nullptr);
    EXPECT_EQ(gm->CurrentLevel()->GetGameObject().Name(), "Level_001");
    EXPECT_EQ(gm->NextLevelInstance(), nullptr);
    EXPECT_FALSE(result->GetGameObject().ActiveSelf());
    EXPECT_FALSE(resultNoMyRoom->GetGameObject().ActiveSelf());
    // The tutorial shows the hand over the first surplus rope a second later.
    Seconds(1.2f);
    EXPECT_TRUE(hand->ActiveSelf());
}

TEST_F(GameTest, FirstClearSavesAtPointFourAndShowsResultAtTwoPointTwo) {
    Start();
    Seconds(0.5f);
    // The times below count from the clear, not from the start of the level.
    const double t0 = Engine::Time::GameTime();
    gm->OnLevelComplete();
    EXPECT_EQ(gm->GetState(), State::ShowingComplete);
    // Steps to the first frame at or after the given time, so it may overshoot by up to 1/60 s.
    // at(0.38) stops before 0.397, still ahead of the save at 0.4, and at(0.42) is safely past it.
    auto at = [&](double t) { RunUntil([&] { return Engine::Time::GameTime() >= t0 + t; }, 5.0f); };

    at(0.38);
    EXPECT_FALSE(fs::exists(PlayData::FilePath()));
    EXPECT_EQ(gm->GetPlayData().gemAmount, 0);
    at(0.42);
    EXPECT_EQ(gm->GetPlayData().gemAmount, 50);
    // The saved 1 comes back rather than the 7 passed in, so the value was read from the file.
    EXPECT_EQ(PlayData::Load(7), (PlayData{50, 0, 1, {}}));
    ASSERT_NE(gm->LevelCompleteInstance(), nullptr);
    EXPECT_EQ(&gm->LevelCompleteInstance()->GetTransform().Parent()->GetGameObject(), &gm->GetGameObject());
    // The next level waits at standby from 0.2 s on.
    ASSERT_NE(gm->NextLevelInstance(), nullptr);
    EXPECT_EQ(gm->NextLevelInstance()->GetGameObject().Name(), "Level_002");
    ExpectNear(gm->NextLevelInstance()->GetTransform().Position(), {12, 0, 0});

    at(2.18);
    EXPECT_FALSE(resultNoMyRoom->GetGameObject().ActiveSelf());
    at(2.22);
    EXPECT_TRUE(resultNoMyRoom->GetGameObject().ActiveSelf());
    EXPECT_FALSE(result->GetGameObject().ActiveSelf());
    EXPECT_EQ(gm->GetState(), State::ShowingComplete);
    // The panel is already visible but still fading in; the state changes to Result once the fade
    // ends at about 2.4 s.
    at(2.35);
    EXPECT_EQ(gm->GetState(), State::ShowingComplete);
    at(2.43);
    EXPECT_EQ(gm->GetState(), State::Result);
    EXPECT_FLOAT_EQ(resultNoMyRoom->Alpha(), 1.0f);
    // A clear does not move the stored index on.
    EXPECT_FALSE(Engine::PreferenceStore::Current().HasKey(GameManager::_prefsKeyLevelIndex));
}

TEST_F(GameTest, RetryFromResultSendsReplayAndPaysNothingTheSecondTime) {
    Start();
    ClearToResult();
    Level* cleared = gm->CurrentLevel();
    Level* prepared = gm->NextLevelInstance();
    gm->OnRetryButton();
    ASSERT_EQ(hub.events.size(), 1u);
    EXPECT_EQ(hub.events[0].name, "level_replay");
    ASSERT_EQ(hub.events[0].params.size(), 2u);
    EXPECT_EQ(hub.events[0].params[0].name, "replay_level");
    // The event counts levels from 1, so the level at index 0 is sent as 1.
    EXPECT_EQ(std::get<int64_t>(hub.events[0].params[0].value), 1);
    EXPECT_EQ(hub.events[0].params[1].name, "total_play_time");
    EXPECT_DOUBLE_EQ(std::get<double>(hub.events[0].params[1].value), 123.5);
    EXPECT_EQ(gm->GetState(), State::Playing);
    // New instance at the studio; the one prepared at standby goes too, so
    // that the replay shares the world with nothing made before it.
    Seconds(0.05f);
    // Compares addresses only; the cleared level may already be destroyed by now and must not be
    // dereferenced.
    EXPECT_NE(gm->CurrentLevel(), cleared);
    EXPECT_EQ(gm->CurrentLevel()->GetGameObject().Name(), "Level_001");
    ASSERT_NE(prepared, nullptr);
    EXPECT_EQ(gm->NextLevelInstance(), nullptr);
    EXPECT_FALSE(resultNoMyRoom->GetGameObject().ActiveSelf());
    EXPECT_EQ(hub.levelStarts, 2);

    const double t0 = Engine::Time::GameTime();
    gm->OnLevelComplete();
    RunUntil([&] { return gm->GetState() == State::Result; }, 3.0f);
    // The replay takes the same 2.4 s as a first clear. The tolerance of 0.04 covers two frames of
    // about 0.017 s each.
    EXPECT_NEAR(Engine::Time::GameTime() - t0, 2.4, 0.04);
    // Still the 50 from the first clear: index 0 is already the completed index, so it does not
    // pay again.
    EXPECT_EQ(gm->GetPlayData().gemAmount, 50);
    EXPECT_EQ(gm->GetPlayData().completedLevelIndex, 0);
}

TEST_F(GameTest, NextSlidesTheStudiosByTwelve) {
    Start();
    ClearToResult();
    Level* prepared = gm->NextLevelInstance();
    gm->OnNextButton();
    EXPECT_EQ(gm->GetState(), State::Transition);
    EXPECT_EQ(gm->CurrentLevelIndex(), 1);
    // The default of -1 cannot be mistaken for a stored index, so a missing key would fail here.
    EXPECT_EQ(Engine::PreferenceStore::Current().GetInt(GameManager::_prefsKeyLevelIndex, -1), 1);
    EXPECT_EQ(hub.levelEnds, 1);
    // The press alone moves nothing yet; the slide advances with the frames that follow.
    ExpectNear(Pos(studio2), {12, 0, 0});
    Seconds(0.15f);
    // The slide is checked only for being under way, half a unit clear of both ends, so the easing
    // curve can change without breaking the test.
    EXPECT_GT(Pos(studio2).x, 0.5f);
    EXPECT_LT(Pos(studio2).x, 11.5f);
    EXPECT_LT(Pos(studio1).x, -0.5f);
    ASSERT_TRUE(RunUntil([&] { return gm->GetState() == State::Playing; }, 1.0f));
    ExpectNear(Pos(studio2), {0, 0, 0});
    ExpectNear(Pos(studio1), {-12, 0, 0});
    EXPECT_EQ(gm->CurrentStudio(), studio2);
    // The level that slid in is replaced by a fresh instance in its start
    // pose, at rest, as when it is the first level on stage.
    Level* played = gm->CurrentLevel();
    ASSERT_NE(played, nullptr);
    EXPECT_NE(played, prepared);
    EXPECT_EQ(played->GetGameObject().Name(), "Level_002");
    ExpectNear(played->GetTransform().Position(), {0, 0, 0});
    for (const Level::StartPosition& start : played->StartPositions())
        ExpectNear(start.transform->LocalPosition(), start.localPosition);
    for (Engine::Rigidbody* body : played->GetObjectBodies()) EXPECT_EQ(body->Velocity(), Vector3(0.0f));
    EXPECT_EQ(gm->NextLevelInstance(), nullptr);
    EXPECT_EQ(hub.levelStarts, 2);

    // The next slide brings studio 1 back from standby.
    ClearToResult();
    gm->OnNextButton();
    // Studio 1 was left at -12 by the first slide. It must jump to +12 on the press, so that it
    // too comes in from the right.
    ExpectNear(Pos(studio1), {12, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return gm->GetState() == State::Playing; }, 1.0f));
    ExpectNear(Pos(studio1), {0, 0, 0});
    ExpectNear(Pos(studio2), {-12, 0, 0});
}

TEST_F(GameTest, NextWithTheSameTemplatePutsAFreshInstanceOnStageWithoutASlide) {
    // The table lists Level_001 twice in a row, so index 1 uses the same template as index 0. It
    // has to be chosen before Start, which loads the table.
    hub.levelTable = "Twice";
    Start();
    ClearToResult();
    Level* cleared = gm->CurrentLevel();
    Level* prepared = gm->NextLevelInstance();
    ASSERT_NE(prepared, nullptr);
    EXPECT_EQ(prepared->GetGameObject().Name(), "Level_001");
    gm->OnNextButton();
    Level* played = gm->CurrentLevel();
    ASSERT_NE(played, nullptr);
    EXPECT_NE(played, prepared);
    EXPECT_NE(played, cleared);
    ExpectNear(played->GetTransform().Position(), {0, 0, 0});
    // The short limit of 0.2 s leaves little room for a slide, and the studio positions below
    // confirm that none took place.
    ASSERT_TRUE(RunUntil([&] { return gm->GetState() == State::Playing; }, 0.2f));
    ExpectNear(Pos(studio1), {0, 0, 0});
    ExpectNear(Pos(studio2), {12, 0, 0});
    EXPECT_EQ(gm->NextLevelInstance(), nullptr);
}

TEST_F(GameTest, AFirstClearAtTheMostGemsThereAreKeepsThatCount) {
    // Starts 10 below the largest 32-bit value, so the reward of 50 would overflow by 40. The
    // count must stop at the maximum, both in memory and in the file.
    constexpr int32_t most = std::numeric_limits<int32_t>::max();
    ASSERT_TRUE((PlayData{most - 10, -1, 1, {}}).Save());
    Start();
    ClearToResult();
    EXPECT_EQ(gm->GetPlayData().gemAmount, most);
    EXPECT_EQ(PlayData::Load(1).gemAmount, most);
}

TEST_F(GameTest, StartAfterRestartPutsTheStoredLevelBackAndPaysNothing) {
    Engine::PreferenceStore::Current().SetInt(GameManager::_prefsKeyLevelIndex, 2);
    // A completed index of 2 matches the stored level index, so clearing this level is a repeat
    // and the gems stay at 50.
    PlayData{50, 2, 1, {}}.Save();
    Start();
    EXPECT_EQ(gm->CurrentLevel()->GetGameObject().Name(), "Level_003");
    EXPECT_EQ(gm->GetPlayData().gemAmount, 50);
    ClearToResult();
    EXPECT_EQ(gm->GetPlayData().gemAmount, 50);
    // No tutorial away from index 0.
    EXPECT_FALSE(hand->ActiveSelf());
}

// One row of the pacing test: the timer and ad readiness when next is pressed, then how many ads
// are asked for and whether the timer starts again.
struct InterstitialCase {
    float timer;
    bool adReady;
    int asked;
    bool timerReset;
};

class InterstitialPacing : public GameTest, public ::testing::WithParamInterface<InterstitialCase> {};

TEST_P(InterstitialPacing, NextOffersAnAdOnlyAfterThirtySeconds) {
    const InterstitialCase c = GetParam();
    Start();
    ClearToResult();
    hub.adReady = c.adReady;
    // Set after the result screen is reached and right before the press, as frames in between
    // would add to it. This is what lets 29.9 stay below the limit of 30.
    gm->SetInterstitialTimer(c.timer);
    gm->OnNextButton();
    ASSERT_TRUE(RunUntil([&] { return gm->GetState() == State::Playing; }, 2.0f));
    EXPECT_EQ(hub.interstitialsAsked, c.asked);
    // The end of the ad is reported once per request, even if no ad could be shown.
    EXPECT_EQ(hub.adEnds, c.asked);
    // The timer starts again only after an ad was really shown. In the case without a ready ad it
    // keeps its 30 s.
    if (c.timerReset) EXPECT_LT(gm->InterstitialTimer(), 1.0f);
    else EXPECT_GE(gm->InterstitialTimer(), c.timer);
    EXPECT_EQ(gm->CurrentLevelIndex(), 1);
}

INSTANTIATE_TEST_SUITE_P(Timer, InterstitialPacing,
                         ::testing::Values(InterstitialCase{29.9f, true, 0, false},
                                           InterstitialCase{30.0f, true, 1, true},
                                           InterstitialCase{30.0f, false, 1, false}));

TEST_F(GameTest, InterstitialClockStandsStillWhileAnAdPlays) {
    Start();
    // Making a goal image can speed up the clock, which would spoil the one-second measurements
    // below.
    FinishGoalImages();
    gm->SetInterstitialTimer(0.0f);
    Seconds(1.0f);
    EXPECT_NEAR(gm->InterstitialTimer(), 1.0f, 0.02f);
    // Set by hand, without asking for an ad, so the flag itself is what must hold the timer still.
    hub.adPlaying = true;
    Seconds(1.0f);
    EXPECT_NEAR(gm->InterstitialTimer(), 1.0f, 0.02f);
}

TEST_F(GameTest, DeadlockRestartsTheLevelThreeSecondsLater) {
    Start();
    Seconds(0.5f);
    Level* first = gm->CurrentLevel();
    gm->OnLevelDeadlock();
    // 2.9 s and then 3.1 s after the deadlock lie on either side of the 3 s delay.
    Seconds(2.9f);
    EXPECT_EQ(gm->CurrentLevel(), first);
    EXPECT_EQ(hub.levelStarts, 1);
    Seconds(0.2f);
    EXPECT_NE(gm->CurrentLevel(), first);
    EXPECT_EQ(gm->CurrentLevel()->GetGameObject().Name(), "Level_001");
    EXPECT_EQ(hub.levelStarts, 2);
    // This restart comes from the game, not from the player, so no replay event is sent.
    EXPECT_TRUE(hub.events.empty());
    EXPECT_EQ(gm->GetState(), State::Playing);
}

TEST_F(GameTest, ARetryTakesTheOldLevelOutOfTheWorldBeforeTheNewOneComes) {
    Start();
    Seconds(0.5f);
    // A Ref instead of a raw pointer, so that the test can tell whether the old level still exists
    // after the retry.
    const Engine::Ref<Level> old = gm->CurrentLevel();
    ASSERT_TRUE(old);
    gm->OnRetryButton();
    // The new instance stands where the old one does: the old one's bodies
    // must not share the world with it until the end of the frame.
    ASSERT_NE(gm->CurrentLevel(), old.Get());
    // No frame has run since the retry, so the old level has not been destroyed yet. It must
    // already be inactive to be out of the world.
    ASSERT_TRUE(old);
    EXPECT_FALSE(old->GetGameObject().ActiveInHierarchy());
}

TEST_F(GameTest, DeadlockRestartIsDroppedWhenARetryRebuiltTheLevel) {
    Start();
    Seconds(0.5f);
    gm->OnLevelDeadlock();
    Seconds(1.0f);
    gm->OnRetryButton();  // from Playing: no replay event
    EXPECT_EQ(hub.levelStarts, 2);
    // The retry came 1 s after the deadlock, so this ends at 3.5 s, past the moment when the
    // restart was due. A restart still pending would have raised the count to 3.
    Seconds(2.5f);
    EXPECT_EQ(hub.levelStarts, 2);
    EXPECT_TRUE(hub.events.empty());
}

TEST_F(GameTest, ButtonsDoNothingOutsideTheirStates) {
    Start();
    gm->OnNextButton();  // Playing
    EXPECT_EQ(gm->CurrentLevelIndex(), 0);
    gm->OnLevelComplete();
    gm->OnRetryButton();  // ShowingComplete
    gm->OnNextButton();
    gm->OnMyRoomButton();
    gm->OnCloseMyRoom();
    // Gives any wrongly started task a few frames to show itself before the checks.
    Seconds(0.1f);
    EXPECT_EQ(gm->GetState(), State::ShowingComplete);
    EXPECT_EQ(hub.levelStarts, 1);
    RunUntil([&] { return gm->GetState() == State::Result; }, 3.0f);
    // While My Room is open (or loading) next and retry do nothing.
    gm->OnMyRoomButton();
    EXPECT_EQ(gm->GetState(), State::MyRoom);
    gm->OnNextButton();
    gm->OnRetryButton();
    EXPECT_EQ(hub.levelStarts, 1);
    // Closed before a single frame has run, so My Room is left while it may still be loading. The
    // frames below check that it does not appear afterwards.
    gm->OnCloseMyRoom();
    EXPECT_EQ(gm->GetState(), State::Result);
    Seconds(0.1f);
    EXPECT_EQ(gm->GetState(), State::Result);
    EXPECT_EQ(gm->MyRoom(), nullptr);
    // A second press while the first next is on its way is ignored.
    hub.adReady = true;
    // 40 s is past the limit of 30, so the first press has to wait for the half-second ad and the
    // second arrives in the meantime. If both counted, the index would be 2.
    gm->SetInterstitialTimer(40.0f);
    gm->OnNextButton();
    gm->OnNextButton();
    ASSERT_TRUE(RunUntil([&] { return gm->GetState() == State::Playing; }, 2.0f));
    EXPECT_EQ(gm->CurrentLevelIndex(), 1);
    EXPECT_EQ(hub.interstitialsAsked, 1);
}

TEST_F(GameTest, ButtonClicksReachTheGameManager) {
    Start();
    ClearToResult();
    nextNoMyRoom->Press();
    ASSERT_TRUE(RunUntil([&] { return gm->GetState() == State::Playing; }, 1.0f));
    EXPECT_EQ(gm->CurrentLevelIndex(), 1);
    retryButton->Press();
    // Three starts: the first launch, the level after next, and this retry, which is also allowed
    // while playing.
    EXPECT_EQ(hub.levelStarts, 3);
}

TEST_F(GameTest, ResultPanelWithMyRoomFromTheFifthLevel) {
    // Index 4 is the fifth level, and a completed index of 3 means it has not been cleared yet.
    // The panel therefore switches during this test: without My Room before the clear, with it
    // afterwards.
    Engine::PreferenceStore::Current().SetInt(GameManager::_prefsKeyLevelIndex, 4);
    PlayData{200, 3, 1, {}}.Save();
    Start();
    EXPECT_EQ(gm->ResultGroup(), resultNoMyRoom);
    ClearToResult();
    EXPECT_EQ(gm->ResultGroup(), result);
    EXPECT_TRUE(result->GetGameObject().ActiveSelf());
    EXPECT_EQ(gm->ActiveNextButton(), next);
}

TEST_F(GameTest, MissingLevelTableFallsBackToGimmick50) {
    hub.levelTable = "NoSuchTable";
    Start();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "LevelTables/NoSuchTable"));
    ASSERT_NE(gm->CurrentLevel(), nullptr);
    EXPECT_EQ(gm->CurrentLevel()->GetGameObject().Name(), "Level_001");
}

TEST_F(GameTest, ASceneWithoutItsPartsNamesEachAndPutsNothingOnStage) {
    // Replaces the references set by BuildScene with empty ones, before Start looks at them.
    gm->SetSceneRefs({});
    Start();
    for (const char* field : {"_canvas", "_levelCompleteTemplate", "_levelContainer", "_hand", "_userInput",
                              "_trailRenderer", "_goalImageMaker", "_retryButton", "_goalImage", "_uiGroup",
                              "_resultGroup", "_resultGroupNoMyRoom", "_myRoomButtonBadge", "_myRoomButton",
                              "_studio1", "_studio2"})
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, field)) << field;
    // The display-only parts and the authoring aid may be left out.
    for (const char* field : {"_gemDisplay", "_levelText", "_levelEditor"})
        EXPECT_FALSE(log.Contains(field)) << field;
    // Start-up stops before the service hub is started, so nothing in the framework runs for a
    // scene that cannot be played.
    EXPECT_EQ(hub.starts, 0);
    EXPECT_EQ(gm->CurrentLevel(), nullptr);
    EXPECT_EQ(gm->GetState(), GameManager::State::None);
}

TEST_F(GameTest, AStudioGoneBeforeStartUpStopsTheGameButNotTheFrames) {
    // Destroyed after the references were handed over, so the manager holds one to an object that
    // no longer exists and has to notice this at start-up.
    Engine::Object::DestroyImmediate(&studio2->GetGameObject());
    Start();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "second studio (_studio2)"));
    // Running frames and pressing buttons after the failed start checks that the manager copes
    // with having no level.
    Seconds(1.0f);
    gm->OnNextButton();
    gm->OnRetryButton();
    Seconds(0.5f);
    EXPECT_EQ(gm->CurrentLevel(), nullptr);
    EXPECT_EQ(hub.levelStarts, 0);
}

}  // namespace
}  // namespace Tanglet::Testing
