/*
 * Checks how frame lengths turn into game time, physics steps and system hooks. Each test builds
 * its own Runtime and passes the frame lengths in by hand, so results do not depend on the wall
 * clock. The time scale is set between frames and shows in the frames that follow.
 */
#include "TestComponents.h"

#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace EngineTest;

namespace {

// The first frame of 1 s counts as only 1/3 s of game time. The second adds 0.1 * 0.5 = 0.05 s,
// while unscaled time adds up to 1.0 + 0.1 = 1.1 s.
TEST(Time, ScaledDeltaIsCappedUnscaledIsNot) {
    Runtime rt;
    rt.Frame(1.0f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 1.0f);
    EXPECT_NEAR(Time::DeltaTime(), 1.0f / 3.0f, 1e-6);
    Time::SetTimeScale(0.5f);
    rt.Frame(0.1f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.05f);
    EXPECT_NEAR(Time::GameTime(), 1.0 / 3.0 + 0.05, 1e-6);
    EXPECT_NEAR(Time::UnscaledTime(), 1.1, 1e-6);
    EXPECT_EQ(Time::FrameCount(), 2u);
}

TEST(Time, PhysicsStepsCatchUpWithGameTime) {
    struct Case {
        float timeScale;
        float delta;
        int frames;
        int steps;
    };
    // The first three rows each cover 1 s of game time, which is 50 steps of 0.02 s. In the third,
    // a frame is 10 / 60 = 0.167 s, still under the 1/3 s cap, so no time is lost.
    const Case cases[] = {
        {1, 0.02f, 50, 50},
        {1, 1.0f / 60, 60, 50},
        {10, 1.0f / 60, 6, 50},
        {0, 1.0f / 60, 60, 0},
    };
    for (const Case& c : cases) {
        Runtime rt;
        auto* go = new GameObject("A");
        auto& r = go->AddComponent<Recorder>();
        rt.Frame(0);  // start it; no step yet
        Time::SetTimeScale(c.timeScale);
        rt.RunFrames(c.frames, c.delta);
        EXPECT_EQ(r.fixedSteps, c.steps) << c.timeScale << " " << c.delta;
    }
}

class DeltaProbe : public Recorder {
public:
    // Stays at -1 if no physics step ever runs, which fails the test.
    float seen = -1;
    void FixedUpdate() override { seen = Time::DeltaTime(); }
};

TEST(Time, DeltaReadsTheFixedStepInsidePhysicsSteps) {
    Runtime rt;
    auto* go = new GameObject("A");
    auto& p = go->AddComponent<DeltaProbe>();
    // A 0.05 s frame differs from the 0.02 s step, so the two readings cannot be confused.
    rt.RunFrames(3, 0.05f);
    EXPECT_FLOAT_EQ(p.seen, 0.02f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.05f);
}

}  // namespace

namespace {

struct LateSystem : EngineSystem {
    int frames = 0;
    void EndFrame() override { ++frames; }
};

// Makes another kind of system from inside its own hook, as a component's
// first tween does from a physics callback.
struct EagerSystem : EngineSystem {
    void AfterPhysicsStep() override {
        // Repeated requests must give back the same system, not add more.
        for (int i = 0; i < 3; ++i) Runtime::Current().System<LateSystem>();
    }
};

TEST(Runtime, AHookMayCreateTheFirstSystemOfAnotherKind) {
    Runtime rt;
    rt.System<EagerSystem>();
    rt.RunFrames(3, 0.02f);
    ASSERT_NE(rt.FindSystem<LateSystem>(), nullptr);
    // One count per frame, including the frame in which the system was created.
    EXPECT_EQ(rt.FindSystem<LateSystem>()->frames, 3);
}

}  // namespace
