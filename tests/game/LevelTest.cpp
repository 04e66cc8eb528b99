/*
 * Checks how a level turns screen strokes and taps into rope cuts, scores them, and decides by
 * periodic checks whether play ends in completion or deadlock. Each fixture test builds bodies,
 * ropes and goals in code, hands them over with SetGoal, calls Initialize with the recording
 * owner, and then alternates frames with cuts given in pixels. What the level reports collects in
 * the owner, so the tests compare both the level's state and the number and order of reports.
 * World points go through the camera first, because cuts are judged on the screen.
 */
#include "tests/game/LevelFixture.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"

#include <cmath>

namespace Tanglet::Testing {
namespace {

TEST(LevelTapRadius, ScalesWithTheWidthOnNarrowScreensAndWithTheHeightOtherwise) {
    struct Case {
        int width, height;
        float radius;
    };
    // The dividing line is the 9:16 shape. 720 x 1600 is narrower, so the width decides and the
    // radius is 20 * 720 / 1080, about 13.3; 1536 x 2048 is wider, so the height decides and gives
    // about 21.3.
    const Case cases[] = {
        {1080, 1920, 20.0f},                // 9:16 exactly: by height
        {540, 960, 10.0f},                  // 9:16 at half size
        {1080, 2400, 20.0f},                // narrower: by width
        {720, 1600, 20.0f * 720 / 1080},    // narrower: by width
        {1536, 2048, 20.0f * 2048 / 1920},  // wider (tablet): by height
        {1200, 1920, 20.0f},                // wider: by height, the extra width does not count
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Level::TapHitRadius(c.width, c.height), c.radius) << c.width << " x " << c.height;
}

// Three hanging weights on vertical ropes at x = −1, 0, 1 (anchors at y = 2),
// and a goal that nothing reaches.
class ThreeRopeLevel : public LevelTest {
protected:
    // Both lists share their index: ropes[i] holds weights[i] and hangs at x = i - 1. They stay
    // empty until Build runs.
    std::vector<Rope*> ropes;
    std::vector<Engine::Rigidbody*> weights;

    // With firstTwoSurplus, ropes 0 and 1 are right to cut and rope 2 is wrong; without it every
    // cut is wrong. Initialize comes last, once the bodies, ropes and goal are in place.
    void Build(bool firstTwoSurplus = true) {
        for (int i = 0; i < 3; ++i) {
            const float x = static_cast<float>(i - 1);
            weights.push_back(&Body("Weight" + std::to_string(i), {x, 0.0f, 0.0f}));
            ropes.push_back(&AddRope("Rope" + std::to_string(i), {x, 2.0f, 0.0f}, *weights.back()));
        }
        // The marker stays 50 units from its goal, so the level cannot complete while a test is
        // looking at cuts or deadlocks.
        auto* marker = new GameObject("Marker", &objects->GetTransform());
        std::vector<Engine::Ref<Rope>> surplus;
        if (firstTwoSurplus) surplus = {ropes[0], ropes[1]};
        level->SetGoal({Goal(marker->GetTransform(), {50.0f, 0.0f, 0.0f})}, surplus);
        level->Initialize(&owner);
        // Two frames stay short of the first periodic check, which would add a progress report of
        // its own. Tests that count reports rely on the list being empty here.
        Frames(2);
    }
    // A horizontal drag step at world height y from x0 to x1.
    void Drag(float y, float x0, float x1) {
        level->Cut(Pixel(Screen({x0, y, 0.0f})), Pixel(Screen({x1, y, 0.0f})));
    }
};

TEST_F(ThreeRopeLevel, OneDragStepCutsEveryRopeItCrossesAndScoresEach) {
    Build();
    Drag(1.0f, -1.5f, 1.5f);
    for (Rope* rope : ropes) EXPECT_TRUE(rope->HasBeenCut()) << rope->Name();
    EXPECT_EQ(level->RopeScore(), 1);  // +1 +1 −1
    EXPECT_EQ(owner.fails, 1);
    EXPECT_TRUE(level->Failed());
    // One stroke gives one report per rope, not one for the whole stroke. The values also fix the
    // order of the cuts: scores 1, 2, 1 out of 2 surplus ropes, halved, are 0.25, 0.5, 0.25, which
    // a wrong rope cut earlier would change.
    ASSERT_EQ(owner.progress.size(), 3u);
    // One goal, none met: only the rope half counts, after each cut.
    EXPECT_FLOAT_EQ(owner.progress[0], 0.25f);
    EXPECT_FLOAT_EQ(owner.progress[1], 0.5f);
    EXPECT_FLOAT_EQ(owner.progress[2], 0.25f);
    EXPECT_FALSE(level->GameOver());  // a wrong cut does not end the level
}

TEST_F(ThreeRopeLevel, ADragThatMissesOrOnlyTouchesCutsNothing) {
    Build();
    Drag(1.0f, 1.5f, 3.0f);    // right of every rope
    Drag(2.5f, -1.5f, 1.5f);   // above the anchors
    Drag(-2.0f, -1.5f, 1.5f);  // below the weights
    const Vector2 onRope = Screen({0.0f, 1.0f, 0.0f});
    // The stroke comes from 30 pixels to the left and stops exactly on the rope, so it touches the
    // rope without crossing it.
    level->Cut(Pixel(onRope - Vector2(30.0f, 0.0f)), Pixel(onRope));  // ends on the middle rope
    for (Rope* rope : ropes) EXPECT_FALSE(rope->HasBeenCut()) << rope->Name();
    EXPECT_TRUE(owner.progress.empty());
}

TEST_F(ThreeRopeLevel, OnlyTheFirstWrongCutReportsAFailure) {
    Build(false);
    // Each stroke spans one unit around a single rope, x = -1 here and x = 0 next, so the two
    // wrong cuts happen in separate calls.
    Drag(1.0f, -1.5f, -0.5f);
    Drag(1.0f, -0.5f, 0.5f);
    EXPECT_EQ(level->RopeScore(), -2);
    EXPECT_EQ(owner.fails, 1);
    // Without surplus ropes the rope half is 0, never negative.
    EXPECT_EQ(level->Progress(), 0.0f);
    // Both wrong cuts still report progress; only the failure report is limited to the first.
    EXPECT_EQ(owner.progress, (std::vector<float>{0.0f, 0.0f}));
}

TEST_F(ThreeRopeLevel, DeadlockComesAtTheNextCheckWhileThePuppetStillFalls) {
    Build();
    Frames(20);  // past the first check
    // Checks report progress too, so the reports made so far are counted before the stroke adds
    // its three.
    const size_t checksBefore = owner.progress.size();
    Drag(1.0f, -1.5f, 1.5f);
    const double cutTime = Engine::Time::GameTime();
    ASSERT_TRUE(runtime.RunUntil([&] { return owner.deadlocks > 0; }, kFrame, 40));
    // A cut just after a check waits almost a whole interval of 0.3 seconds for the next one; the
    // extra frame allows for time advancing in steps.
    EXPECT_LE(Engine::Time::GameTime() - cutTime, 0.3 + kFrame);
    EXPECT_GT(glm::length(weights[1]->Velocity()), 1.0f);
    EXPECT_EQ(owner.completes, 0);
    EXPECT_TRUE(level->GameOver());
    // Three reports come from the cuts, so more than three new ones means that the check which
    // found the deadlock reported progress as well.
    EXPECT_GT(owner.progress.size(), checksBefore + 3);
    // Long enough for several more checks, which must not report the same deadlock again.
    Frames(60);
    EXPECT_EQ(owner.deadlocks, 1);
}

TEST_F(ThreeRopeLevel, NextTargetIsTheFirstSurplusRopeNotYetCut) {
    Build();
    EXPECT_EQ(level->GetNextTargetRope(), ropes[0]);
    Drag(1.0f, -1.5f, -0.5f);
    EXPECT_EQ(level->GetNextTargetRope(), ropes[1]);
    Drag(1.0f, -0.5f, 0.5f);
    // Rope 2 still hangs, but it is not a surplus rope and so is never offered as a target.
    EXPECT_EQ(level->GetNextTargetRope(), nullptr);
}

TEST_F(LevelTest, ATapCutsOnlyTheFirstRopeWithinReach) {
    // Kinematic bodies keep the two ropes in place, 0.08 apart, so that one tap can reach both.
    Engine::Rigidbody& a = Body("A", {0.0f, 0.0f, 0.0f}, true);
    Engine::Rigidbody& b = Body("B", {0.08f, 0.0f, 0.0f}, true);
    Rope& first = AddRope("First", {0.0f, 2.0f, 0.0f}, a);
    Rope& second = AddRope("Second", {0.08f, 2.0f, 0.0f}, b);
    auto* marker = new GameObject("Marker", &objects->GetTransform());
    level->SetGoal({Goal(marker->GetTransform(), {50.0f, 0.0f, 0.0f})}, {&first, &second});
    level->Initialize(&owner);
    Frames(2);

    // Far from both (the radius is 10 px on this screen).
    level->Cut(Pixel(Screen({0.04f, 1.0f, 0.0f}) + Vector2(20.0f, 0.0f)));
    EXPECT_FALSE(first.HasBeenCut());
    EXPECT_FALSE(second.HasBeenCut());
    // Nearer the second rope, but within reach of both.
    level->Cut(Pixel(Screen({0.06f, 1.0f, 0.0f})));
    EXPECT_TRUE(first.HasBeenCut());
    EXPECT_FALSE(second.HasBeenCut());
    EXPECT_EQ(level->RopeScore(), 1);
    // The tap that reached nothing left no report; the single entry belongs to the cut.
    EXPECT_EQ(owner.progress.size(), 1u);
}

TEST_F(LevelTest, ProgressWeighsGoalBodiesGainedAndRopeScoreEqually) {
    // 2 surplus ropes, 4 goals of which 1 is met at start.
    Engine::Rigidbody& w0 = Body("W0", {-1.0f, 0.0f, 0.0f}, true);
    Engine::Rigidbody& w1 = Body("W1", {1.0f, 0.0f, 0.0f}, true);
    Rope& r0 = AddRope("R0", {-1.0f, 2.0f, 0.0f}, w0);
    Rope& r1 = AddRope("R1", {1.0f, 2.0f, 0.0f}, w1);
    std::vector<Level::GoalPosition> goals;
    std::vector<Engine::Transform*> markers;
    // Marker i starts at height 5 above its goal at height -3, so a goal is met only when the test
    // moves its marker there.
    for (int i = 0; i < 4; ++i) {
        auto* m = new GameObject("Marker" + std::to_string(i), &objects->GetTransform());
        m->GetTransform().SetPosition({static_cast<float>(i), 5.0f, 0.0f});
        markers.push_back(&m->GetTransform());
        goals.push_back(Goal(m->GetTransform(), {static_cast<float>(i), -3.0f, 0.0f}));
    }
    // Moved before Initialize, so this goal belongs to the start count and earns no progress: one
    // goal is met, yet progress begins at 0.
    markers[0]->SetPosition({0.0f, -3.0f, 0.0f});
    level->SetGoal(goals, {&r0, &r1});
    level->Initialize(&owner);
    EXPECT_EQ(level->StartGoalBodyCount(), 1);
    EXPECT_EQ(level->Progress(), 0.0f);

    Frames(2);
    level->Cut(Pixel(Screen({-1.5f, 1.0f, 0.0f})), Pixel(Screen({-0.5f, 1.0f, 0.0f})));
    ASSERT_TRUE(r0.HasBeenCut());
    markers[1]->SetPosition({1.0f, -3.0f, 0.0f});
    markers[2]->SetPosition({2.0f, -3.0f, 0.0f});
    // The cut's own report was made before the markers moved, so a check has to run before the
    // owner's last value can include them.
    Frames(20);  // one check
    EXPECT_EQ(level->GetGoalBodyCount(), 3);
    // Goals gained are (3 - 1) of (4 - 1), or 2/3, and the rope score is 1 of 2. Half of each
    // gives 1/3 + 1/4 = 7/12.
    EXPECT_FLOAT_EQ(level->Progress(), 7.0f / 12.0f);
    EXPECT_FLOAT_EQ(owner.progress.back(), 7.0f / 12.0f);

    markers[3]->SetPosition({3.0f, -3.0f, 0.0f});
    Frames(20);
    // Meeting every goal makes progress exactly 1 even though r1 is uncut; the halves alone would
    // add up to 1/2 + 1/4 = 0.75.
    EXPECT_EQ(level->Progress(), 1.0f);
    EXPECT_EQ(owner.completes, 1);
}

// Both limits are exclusive: a body at exactly 0.2 or exactly 0.1 does not count. No frames run,
// so speeds and positions are judged just as they were set.
TEST_F(LevelTest, GoalBodiesCountOnlyWhenSlowerAndNearerThanTheLimits) {
    struct Case {
        const char* name;
        float speed;
        float offset;
        bool counts;
    };
    const Case cases[] = {
        {"at rest on the goal", 0.0f, 0.0f, true},
        {"just slower than 0.2", 0.199f, 0.0f, true},
        {"at 0.2", 0.2f, 0.0f, false},
        {"faster", 1.0f, 0.0f, false},
        {"just nearer than 0.1", 0.0f, 0.099f, true},
        {"at 0.1", 0.0f, 0.1f, false},
        {"farther", 0.0f, 0.5f, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Apart so they never touch; the goal lies `offset` to the left.
        const Vector3 at(0.0f, 0.5f * static_cast<float>(i), 0.0f);
        Engine::Rigidbody& body = Body(c.name, at);
        body.SetUseGravity(false);
        body.SetVelocity({0.0f, 0.0f, c.speed});
        Level::GoalPosition goal = Goal(body.GetTransform(), at - Vector3(c.offset, 0.0f, 0.0f));
        // The level is not initialized in this test, so the goal entry is initialized by hand
        // before it is handed over.
        goal.Initialize();
        // Each call replaces the previous goal. If goals piled up, the second case would already
        // count 2.
        level->SetGoal({goal}, {});
        EXPECT_EQ(level->GetGoalBodyCount(), c.counts ? 1 : 0) << c.name;
    }
}

TEST_F(LevelTest, TheStartCountGoesByDistanceAlone) {
    Engine::Rigidbody& body = Body("Fast", {0.0f, 3.0f, 0.0f});
    body.SetUseGravity(false);
    body.SetVelocity({0.0f, 0.0f, 5.0f});
    level->SetGoal({Goal(body.GetTransform(), {0.0f, 3.0f, 0.0f})}, {});
    level->Initialize(&owner);
    EXPECT_EQ(level->StartGoalBodyCount(), 1);
    EXPECT_EQ(level->GetGoalBodyCount(), 0);  // now judged by its speed as well
}

TEST_F(LevelTest, NoCutIsAcceptedOnceTheLevelIsComplete) {
    Engine::Rigidbody& weight = Body("Weight", {0.0f, 0.0f, 0.0f}, true);
    Rope& rope = AddRope("Rope", {0.0f, 2.0f, 0.0f}, weight);
    // The weight already rests on its goal, so the first check completes the level without any
    // cut.
    level->SetGoal({Goal(weight.GetTransform(), {0.0f, 0.0f, 0.0f})}, {&rope});
    level->Initialize(&owner);
    ASSERT_TRUE(runtime.RunUntil([&] { return owner.completes > 0; }, kFrame, 30));
    EXPECT_TRUE(level->GameOver());
    EXPECT_EQ(owner.progress.back(), 1.0f);

    const size_t reports = owner.progress.size();
    level->Cut(Pixel(Screen({-0.5f, 1.0f, 0.0f})), Pixel(Screen({0.5f, 1.0f, 0.0f})));
    level->Cut(Pixel(Screen({0.0f, 1.0f, 0.0f})));
    // Runs past further checks: a finished level neither reports progress nor completes again.
    Frames(40);
    EXPECT_FALSE(rope.HasBeenCut());
    EXPECT_EQ(owner.progress.size(), reports);
    EXPECT_EQ(owner.completes, 1);
    EXPECT_EQ(owner.deadlocks, 0);
}

TEST_F(LevelTest, ALevelWithoutGoalsCompletesAtTheFirstCheck) {
    level->Initialize(&owner);
    // Stops just short of 0.3 seconds, which shows that completion waits for the first check
    // instead of happening in Initialize.
    Frames(17);
    EXPECT_EQ(owner.completes, 0);
    ASSERT_TRUE(runtime.RunUntil([&] { return owner.completes > 0; }, kFrame, 3));
    EXPECT_NEAR(Engine::Time::GameTime(), 0.3, kFrame);
    EXPECT_EQ(owner.deadlocks, 0);
}

TEST_F(LevelTest, InitializeAppliesTheStartPose) {
    auto* prop = new GameObject("Prop", &objects->GetTransform());
    Level::StartPosition start;
    start.transform = &prop->GetTransform();
    start.localPosition = {0.5f, -1.0f, 0.25f};
    start.localRotation = Engine::Math::Euler(0.0f, 0.0f, 30.0f);
    Level::StartPosition broken;  // no transform: skipped with a message
    // The broken entry goes first, so the message must name index 0 and the valid entry after it
    // must still be applied.
    level->SetStartPositions({broken, start});
    level->Initialize(&owner);
    EXPECT_EQ(prop->GetTransform().LocalPosition(), start.localPosition);
    // A quaternion and its negative are the same rotation, so the dot product may be near 1 or
    // near -1; the absolute value accepts both.
    EXPECT_GT(std::abs(glm::dot(prop->GetTransform().LocalRotation(), start.localRotation)), 1.0f - 1e-6f);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Level \"TestLevel\": start position 0 has no transform"));
}

TEST_F(LevelTest, SetVisibleSwitchesRenderersCollidersAndSleep) {
    Engine::Rigidbody& weight = Body("Weight", {0.0f, 3.0f, 0.0f});
    weight.SetUseGravity(false);
    Rope& rope = AddRope("Rope", {0.0f, 4.0f, 0.0f}, weight);
    level->Initialize(&owner);
    Frames(1);
    level->SetVisible(false);
    EXPECT_FALSE(rope.GetLineRenderer()->Enabled());
    EXPECT_FALSE(rope.AnchorRenderer()->Enabled());
    EXPECT_FALSE(weight.GetComponent<Engine::Collider>()->Enabled());
    EXPECT_TRUE(weight.IsSleeping());
    level->SetVisible(true);
    EXPECT_TRUE(rope.GetLineRenderer()->Enabled());
    EXPECT_TRUE(weight.GetComponent<Engine::Collider>()->Enabled());
    EXPECT_FALSE(weight.IsSleeping());
}

// The same scripted play in two fresh worlds gives the same state, bit for bit.
class ScriptedPlay : public ThreeRopeLevel {
public:
    // The test body is pure virtual in the GoogleTest base class; this empty one lets the fixture
    // be created as an ordinary object.
    void TestBody() override {}
    // GoogleTest does not drive an object created by hand, so Run calls SetUp and TearDown itself.
    // Use a new object for each run, since Build appends to the lists.
    std::vector<float> Run() {
        SetUp();
        Build();
        Frames(30);
        Drag(1.0f, -1.5f, -0.5f);
        Frames(20);
        // Cuts rope 2, the wrong one, so the recorded state covers a failure as well as a right
        // cut; rope 1 stays whole.
        Drag(1.2f, 0.5f, 1.5f);
        Frames(90);
        std::vector<float> state(owner.progress.begin(), owner.progress.end());
        for (Engine::Rigidbody* w : weights) {
            const Vector3 p = w->GetTransform().Position();
            state.insert(state.end(), {p.x, p.y, p.z});
        }
        for (Rope* rope : ropes) state.push_back(rope->HasBeenCut() ? 1.0f : 0.0f);
        state.push_back(static_cast<float>(owner.fails));
        TearDown();
        return state;
    }
};

TEST(LevelDeterminism, AScriptedPlayRepeatsExactly) {
    std::vector<float> first, second;
    {
        // The braces destroy the first play, and the runtime it owns, before the second one is
        // built.
        ScriptedPlay play;
        first = play.Run();
    }
    {
        ScriptedPlay play;
        second = play.Run();
    }
    ASSERT_FALSE(first.empty());
    // The floats are compared exactly, without a tolerance, so the smallest drift in the
    // simulation fails the test.
    EXPECT_EQ(first, second);
}

TEST_F(LevelTest, CutsGoThroughTheOwnersCameraOrTheMainCameraOfTheLevelsScene) {
    Engine::Rigidbody& body = Body("Weight", {0.0f, 0.0f, 0.0f}, true);
    Rope& rope = AddRope("Rope", {0.0f, 2.0f, 0.0f}, body);
    level->Initialize(&owner);
    Frames(2);
    // A scene on top with a main camera of its own, looking somewhere else,
    // made the active scene (as My Room is while it is open).
    Engine::Scene& game = *runtime.ActiveScene();
    Engine::Scene& room = runtime.AddScene("MyRoom");
    // The switch comes before the camera object is created, so that the object lands in the room;
    // the two asserts below confirm which scene has which main camera.
    runtime.SetActiveScene(&room);
    auto* roomCameraObject = new GameObject("Main Camera");
    roomCameraObject->GetTransform().SetPosition({30.0f, 1.0f, -10.0f});
    Engine::Camera& roomCamera = roomCameraObject->AddComponent<Engine::Camera>();
    ASSERT_EQ(Engine::Camera::Main(), &roomCamera);
    ASSERT_EQ(Engine::Camera::MainIn(&game), camera);

    // Projects the same world stroke across the rope through the given camera. The pixels hit the
    // rope only if the level looks through that camera too, so a cut reveals which one it uses.
    const auto strokeVia = [&](const Engine::Camera& c) {
        const Vector3 a = c.WorldToScreenPoint({-0.5f, 1.0f, 0.0f});
        const Vector3 b = c.WorldToScreenPoint({0.5f, 1.0f, 0.0f});
        level->Cut(Vector3(a.x, a.y, 0.0f), Vector3(b.x, b.y, 0.0f));
    };
    // The room's camera does not take the level's cuts.
    strokeVia(roomCamera);
    EXPECT_FALSE(rope.HasBeenCut());
    // Handed a camera by its owner, the level cuts through that one.
    level->SetCamera(&roomCamera);
    EXPECT_EQ(level->CutCamera(), &roomCamera);
    strokeVia(*camera);
    EXPECT_FALSE(rope.HasBeenCut());
    level->SetCamera(camera);
    strokeVia(*camera);
    EXPECT_TRUE(rope.HasBeenCut());
}

}  // namespace
}  // namespace Tanglet::Testing
