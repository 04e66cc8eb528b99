/*
 * Checks single tweens on a manager that moves only when a test calls Step or Update. Most tests
 * create a Linear tween of the fixture's `value` with Float, advance time in quarter seconds, and
 * compare the value, the handle's state and the callback counts. Start values are read at the
 * first update after any delay, so changes made between creation and that update matter. Update
 * takes a scaled and an unscaled delta; Step passes the same number for both, and tests that tell
 * the two clocks apart call Update themselves.
 */
#include "TweenTestSupport.h"

#include "engine/tween/TweenManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Engine;
using TweenTest::LinkObject;
using TweenTest::TweenFixture;

namespace {

TEST_F(TweenFixture, PlaysAtOnceReadsItsStartAtTheFirstUpdateAndEndsOnTheEnd) {
    std::vector<std::string> events;
    TweenHandle t = Float(3.0f, 1.0f)
                        .OnUpdate([&] { events.push_back("update"); })
                        .OnComplete([&] { events.push_back("complete"); })
                        .OnKill([&] { events.push_back("kill"); });
    // With the start read as 1, a quarter of the way to 3 is 1.5; a start of 0 taken at creation
    // would give 0.75.
    value = 1.0f;  // changed after creation: still the start
    Step();
    EXPECT_FLOAT_EQ(value, 1.5f);
    EXPECT_TRUE(t.IsPlaying());
    Step(0.25f, 2);
    EXPECT_FLOAT_EQ(value, 2.5f);
    Step();
    EXPECT_FLOAT_EQ(value, 3.0f);
    EXPECT_FALSE(t.IsActive());
    // Four steps give four updates, the last of them on the final value, before completion; the
    // kill callback follows even when a tween ends by itself.
    EXPECT_EQ(events, (std::vector<std::string>{"update", "update", "update", "update", "complete", "kill"}));
    EXPECT_EQ(tweens.PlayingCount(), 0u);
}

TEST_F(TweenFixture, TheDefaultEaseIsOutQuad) {
    // Goes to the manager directly because Float would set Linear. OutQuad at half time is 1 - 0.5
    // * 0.5 = 0.75.
    tweens.To([this] { return value; }, [this](float v) { value = v; }, 1.0f, 1.0f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 0.75f);
}

TEST_F(TweenFixture, FromIsAppliedAtOnceAndDelayPostponesTheStartReading) {
    value = 5;
    // From writes 2 without waiting for an update and replaces the 5 as the start, so half time
    // gives 2 + 8 * 0.5 = 6.
    Float(10.0f, 1.0f).From(2.0f);
    EXPECT_FLOAT_EQ(value, 2.0f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 6.0f);

    float other = 0;
    tweens.To([&] { return other; }, [&](float v) { other = v; }, 1.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    Step(0.25f);
    other = 0.5f;  // moved during the delay: the tween starts from here
    // This step uses up the delay exactly, so the start is read as 0.5 with no time played yet.
    // Half a second later the value is 0.5 + 0.5 * 0.5 = 0.75.
    Step(0.25f);
    EXPECT_FLOAT_EQ(other, 0.5f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(other, 0.75f);
}

// One row of the loop table; a `loops` of -1 repeats without end, so such a row expects the tween
// to stay alive.
struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    float at;        // seconds played (delay included)
    float expected;  // value of a Linear 0 -> 1 over 1 s after 0.5 s of delay
    bool alive;
};

TEST_F(TweenFixture, LoopsRestartOrYoyoAndTheDelayComesOnlyOnce) {
    // Take off the 0.5 s delay, then split into whole cycles and a rest. 2.25 leaves 1.75, so
    // cycle two at 0.75, which yoyo mirrors to 0.25. 101.75 leaves 101.25, a backward cycle at
    // 0.25, hence 0.75.
    const LoopCase cases[] = {
        {"restart, second cycle", 3, LoopType::Restart, 2.25f, 0.75f, true},
        {"restart, ends on the end", 3, LoopType::Restart, 3.5f, 1.0f, false},
        {"yoyo, going back", 3, LoopType::Yoyo, 2.25f, 0.25f, true},
        {"yoyo, even count ends on the start", 2, LoopType::Yoyo, 2.5f, 0.0f, false},
        {"yoyo, odd count ends on the end", 3, LoopType::Yoyo, 3.5f, 1.0f, false},
        {"endless restart", -1, LoopType::Restart, 100.75f, 0.25f, true},
        {"endless yoyo", -1, LoopType::Yoyo, 101.75f, 0.75f, true},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        value = 0;
        int completions = 0;
        TweenHandle t = Float(1.0f, 1.0f).SetLoops(c.loops, c.type).SetDelay(0.5f).OnComplete([&] { ++completions; });
        // The small margin keeps rounding in `played` from adding one step too many.
        for (float played = 0; played < c.at - 1e-4f; played += 0.25f) Step(0.25f);
        EXPECT_NEAR(value, c.expected, 1e-5f);
        EXPECT_EQ(t.IsActive(), c.alive);
        EXPECT_EQ(completions, c.alive ? 0 : 1);
        // Endless and unfinished tweens would go on writing `value` during the next case.
        tweens.KillAll();
    }
}

TEST_F(TweenFixture, KillLeavesTheValueKillAndCompleteJumpsToTheEnd) {
    struct Case {
        const char* name;
        bool complete;
        float expected;
        int completions;
    };
    for (const Case c : {Case{"kill", false, 0.25f, 0}, Case{"kill and complete", true, 1.0f, 1}}) {
        SCOPED_TRACE(c.name);
        value = 0;
        int completions = 0;
        int kills = 0;
        TweenHandle t = Float(1.0f, 1.0f).OnComplete([&] { ++completions; }).OnKill([&] { ++kills; });
        // One quarter step puts the value at 0.25, which a plain kill must leave as it is.
        Step();
        t.Kill(c.complete);
        EXPECT_FLOAT_EQ(value, c.expected);
        EXPECT_EQ(completions, c.completions);
        EXPECT_EQ(kills, 1);
        EXPECT_FALSE(t.IsActive());
        Step();
        t.Kill(true);  // inert now
        EXPECT_EQ(kills, 1);
    }
}

TEST_F(TweenFixture, KillAndCompleteBeforeTheFirstUpdateStillReadsTheStart) {
    value = 4;
    // No update has run, so the kill itself has to read the start of 4 before it can work out the
    // end of the second cycle.
    Float(8.0f, 1.0f).SetLoops(2, LoopType::Yoyo).Kill(true);
    EXPECT_FLOAT_EQ(value, 4.0f);  // two yoyo cycles end where they began
}

TEST_F(TweenFixture, AHandleToARecycledTweenIsInert) {
    TweenHandle old = Float(1.0f, 1.0f);
    old.Kill();
    Step();  // the record goes back to the pool
    float other = 0;
    TweenHandle fresh = tweens.To([&] { return other; }, [&](float v) { other = v; }, 1.0f, 1.0f);
    // The rest proves something only if the new tween really took the old one's slot, so the test
    // stops here when it did not.
    ASSERT_EQ(old.Id().index, fresh.Id().index);
    EXPECT_FALSE(old.IsActive());
    old.Kill();
    // Calls through the stale handle must not reach the new tween; the callback would fail the
    // test if it were attached there and ran.
    old.SetLoops(-1).OnComplete([] { FAIL(); });
    EXPECT_TRUE(fresh.IsActive());
    Step(1.0f);
    EXPECT_FLOAT_EQ(other, 1.0f);
}

TEST_F(TweenFixture, ALinkKillsTheTweenOnceItsObjectIsGone) {
    // Held by pointer so the object can be destroyed in the middle of the test.
    auto object = std::make_unique<LinkObject>();
    int completions = 0;
    int kills = 0;
    TweenHandle t = Float(1.0f, 1.0f).SetLink(object->Handle()).OnComplete([&] { ++completions; }).OnKill([&] { ++kills; });
    Step();
    object->active = false;  // a plain link keeps playing while inactive
    Step();
    EXPECT_FLOAT_EQ(value, 0.5f);
    object.reset();
    Step();
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(kills, 1);
}

TEST_F(TweenFixture, ThePausingLinkHoldsWhileInactiveAndRestartsWhenActive) {
    LinkObject object;
    TweenHandle t = Float(1.0f, 1.0f).SetDelay(0.5f).SetLink(object.Handle(), LinkBehaviour::PauseOnDisableRestartOnEnable);
    Step(0.25f, 4);
    EXPECT_FLOAT_EQ(value, 0.5f);
    object.active = false;
    // Two seconds of holding, far more than the half second left to play, so a clock that kept
    // running would show. The tween stays active but does not count as playing.
    Step(0.25f, 8);
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    object.active = true;
    Step();  // back to the start value, the delay runs again
    EXPECT_FLOAT_EQ(value, 0.0f);
    // The restarting step already used 0.25 s of the delay. These two bring the clock to 0.75 s,
    // which is 0.25 s past the delay.
    Step(0.25f, 2);
    EXPECT_FLOAT_EQ(value, 0.25f);
}

TEST_F(TweenFixture, OnlyTweensThatIgnoreTheTimeScaleMoveWhileItIsZero) {
    float unscaled = 0;
    tweens.To([&] { return unscaled; }, [&](float v) { unscaled = v; }, 1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    Float(1.0f, 1.0f);
    // A zero scaled delta with half a second of unscaled time is what a frame looks like while the
    // time scale is zero.
    tweens.Update(0.0f, 0.5f);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
    EXPECT_FLOAT_EQ(value, 0.0f);
}

TEST_F(TweenFixture, ADelayedCallRunsOnceOnItsClockOrOnKillAndComplete) {
    int unscaledCalls = 0;
    int scaledCalls = 0;
    // Delayed calls run on unscaled time by default; the `false` below puts the second one on the
    // scaled clock, which stands still until Step is used.
    tweens.DelayedCall(0.5f, [&] { ++unscaledCalls; });
    TweenHandle scaled = tweens.DelayedCall(
        0.5f, [&] { ++scaledCalls; }, false);
    tweens.Update(0.0f, 0.25f);
    EXPECT_EQ(unscaledCalls, 0);
    tweens.Update(0.0f, 0.25f);
    EXPECT_EQ(unscaledCalls, 1);
    EXPECT_EQ(scaledCalls, 0);
    scaled.Kill(true);
    EXPECT_EQ(scaledCalls, 1);
    // A plain kill drops the call, so neither counter may change during the two seconds that
    // follow.
    tweens.DelayedCall(0.5f, [&] { ++scaledCalls; }).Kill();
    Step(1.0f, 2);
    EXPECT_EQ(unscaledCalls, 1);
    EXPECT_EQ(scaledCalls, 1);

    int immediate = 0;
    tweens.DelayedCall(0.0f, [&] { ++immediate; });
    Step();
    EXPECT_EQ(immediate, 1);
}

TEST_F(TweenFixture, APunchOscillatesAroundTheStartAndEndsOnIt) {
    Vector3 scale{1, 1, 1};
    float highest = 0;
    tweens.Punch([&] { return scale; }, [&](Vector3 s) { scale = s; }, {0.08f, 0.08f, 0.0f}, 0.4f, 1, 1.0f)
        .OnUpdate([&] { highest = std::max(highest, scale.x); });
    // 19 of the punch's 20 frames. The peak must come near start plus strength, 1.08, without
    // passing it, and the last frame must land on the start exactly.
    Step(0.02f, 19);
    EXPECT_GT(highest, 1.07f);
    EXPECT_LE(highest, 1.08f + 1e-6f);
    Step(0.02f);
    EXPECT_EQ(scale, Vector3(1, 1, 1));
    EXPECT_EQ(tweens.PlayingCount(), 0u);
}

TEST_F(TweenFixture, RotationsTakeTheShortWayRound) {
    Quaternion q = Math::Euler(0, 350, 0);
    // From 350° to 10° the short way is 20°, with 0° in the middle.
    tweens.ToRotation([&] { return q; }, [&](Quaternion r) { q = r; }, Vector3(0, 10, 0), 1.0f).SetEase(Ease::Linear);
    Step(0.5f);
    EXPECT_LT(Math::Angle(q, Math::Identity()), 0.01f);  // through 0°, not through 180°
    Step(0.5f);
    EXPECT_LT(Math::Angle(q, Math::Euler(0, 10, 0)), 0.01f);

    Quaternion p = Math::Identity();
    // A quaternion and its negative are the same rotation. Blending towards this one as given
    // would go the long way round, so the tween has to allow for the sign.
    const Quaternion target = -Math::AngleAxis(-20, Math::Up());  // the far-hemisphere twin of -20°
    tweens.To([&] { return p; }, [&](Quaternion r) { p = r; }, target, 1.0f).SetEase(Ease::Linear);
    Step(0.5f);
    EXPECT_LT(Math::Angle(p, Math::AngleAxis(-10, Math::Up())), 0.01f);
}

TEST_F(TweenFixture, VectorAndColourTweensMoveEveryComponent) {
    Vector2 v2{0, 0};
    Vector3 v3{0, 0, 0};
    Color c{0, 0, 0, 0};
    tweens.To([&] { return v2; }, [&](Vector2 v) { v2 = v; }, Vector2(2, -2), 1.0f).SetEase(Ease::Linear);
    tweens.To([&] { return v3; }, [&](const Vector3& v) { v3 = v; }, Vector3(1, 2, 3), 1.0f).SetEase(Ease::Linear);
    tweens.To([&] { return c; }, [&](Color v) { c = v; }, Color(1, 0.5f, 0.25f, 1), 1.0f).SetEase(Ease::Linear);
    Step(0.5f);
    EXPECT_EQ(v2, Vector2(1, -1));
    EXPECT_EQ(v3, Vector3(0.5f, 1, 1.5f));
    EXPECT_EQ(c, Color(0.5f, 0.25f, 0.125f, 0.5f));
}

TEST_F(TweenFixture, KillTargetAndKillLinkedReachOnlyTheirTweens) {
    LinkObject owner;
    int a = 0;
    int b = 0;
    Float(1.0f, 1.0f).SetTarget(&a);
    Float(1.0f, 1.0f).SetTarget(&a).SetLink(owner.Handle());
    TweenHandle other = Float(1.0f, 1.0f).SetTarget(&b);
    // Takes one of the two tweens that target `a`, so KillTarget finds just one left and then
    // none. The return values are the numbers killed.
    EXPECT_EQ(tweens.KillLinked(owner.Handle()), 1);
    EXPECT_EQ(tweens.KillTarget(&a), 1);
    EXPECT_EQ(tweens.KillTarget(&a), 0);
    EXPECT_TRUE(other.IsActive());
}

TEST_F(TweenFixture, CallbacksMayKillAndCreateTweensAndAThrowingOneIsLogged) {
    TweenHandle self;
    // `self` is declared first and captured by reference, so the callback sees the handle assigned
    // after creation.
    self = Float(1.0f, 1.0f).OnUpdate([&] { self.Kill(); });
    float later = 0;
    TweenHandle made;
    // Lasts a single step, so its completion runs inside the update loop. The tween made before
    // the throw must survive it.
    Float(1.0f, 0.25f).OnComplete([&] {
        made = tweens.To([&] { return later; }, [&](float v) { later = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
        throw std::runtime_error("callback failed");
    });
    Step();
    EXPECT_FALSE(self.IsActive());
    EXPECT_TRUE(made.IsActive());
    EXPECT_FLOAT_EQ(later, 0.0f);  // made during the update: moves from the next one
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "callback failed"));
    Step();
    EXPECT_FLOAT_EQ(later, 0.25f);
}

TEST_F(TweenFixture, AThrowingSetterKillsOnlyItsTween) {
    // Created before the good tween, so the exception must not stop the update from going on to
    // the rest.
    TweenHandle bad = tweens.To([] { return 0.0f; }, [](float) { throw std::runtime_error("setter failed"); }, 1.0f, 1.0f);
    TweenHandle good = Float(1.0f, 1.0f);
    Step();
    EXPECT_FALSE(bad.IsActive());
    EXPECT_TRUE(good.IsActive());
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "setter failed"));
}

TEST_F(TweenFixture, PauseHoldsTheClockAndRestartRewinds) {
    TweenHandle t = Float(1.0f, 1.0f);
    Step();
    t.Pause();
    Step(0.25f, 3);
    EXPECT_FLOAT_EQ(value, 0.25f);
    t.Play();
    Step();
    EXPECT_FLOAT_EQ(value, 0.5f);
    // Restart writes the start value back at once; no step comes between it and the check.
    t.Restart();
    EXPECT_FLOAT_EQ(value, 0.0f);
    Step();
    EXPECT_FLOAT_EQ(value, 0.25f);
}

}  // namespace
