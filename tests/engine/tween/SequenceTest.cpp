/*
 * Plays sequences on a tween manager with hand-fed time steps and checks the floats their entries
 * write. The tests build entries, mostly with Move, hand them to a Sequence, then advance the
 * clock with Step for big jumps or Run for small frames. Building has to be finished before the
 * first update, because a started sequence refuses further entries. Entries write into the test's
 * own locals through captured references, so a wrong place on the timeline shows up as a wrong
 * number.
 */
#include "TweenTestSupport.h"

#include "engine/tween/TweenManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Engine;
using TweenTest::LinkObject;
using TweenTest::TweenFixture;

namespace {

class SequenceTest : public TweenFixture {
protected:
    // Reads and writes `target` by reference, so the float must outlive the tween. Linear replaces
    // the default ease, which keeps expected values plain fractions of the duration.
    TweenHandle Move(float& target, float end, float duration) {
        return tweens.To([&target] { return target; }, [&target](float v) { target = v; }, end, duration)
            .SetEase(Ease::Linear);
    }
    // Steps of 1/64 s (exact in binary) until `seconds` have passed; returns
    // the largest value seen on the way.
    float Run(float seconds, const float& watched) {
        float highest = watched;
        // Adding 0.5 before the cast rounds to the nearest frame: 0.4375 s is 28 frames, while 0.1
        // s comes to 6.4 and plays 6.
        const int frames = static_cast<int>(seconds * 64.0f + 0.5f);
        for (int i = 0; i < frames; ++i) {
            tweens.Update(1.0f / 64.0f, 1.0f / 64.0f);
            highest = std::max(highest, watched);
        }
        return highest;
    }
};

TEST_F(SequenceTest, AppendJoinInsertIntervalAndCallbackPlaceEntriesOnOneTimeline) {
    float a = 0, b = 0, c = 0, d = 0;
    std::vector<std::string> events;
    Sequence s = tweens.CreateSequence();
    // The inserted entry lies inside the first second, so the interval still begins at 1. Join
    // takes the start of the last appended entry, 1.5, and the length is 1 + 0.5 + 1 = 2.5.
    s.Append(Move(a, 1, 1.0f))                                   // 0 .. 1
        .Insert(0.25f, Move(d, 1, 0.5f))                         // 0.25 .. 0.75
        .AppendInterval(0.5f)                                    // 1 .. 1.5
        .Append(Move(b, 1, 1.0f))                                // 1.5 .. 2.5
        .Join(Move(c, 1, 0.5f))                                  // 1.5 .. 2
        .AppendCallback([&] { events.push_back("callback"); });  // 2.5
    s.OnComplete([&] { events.push_back("complete"); });
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);

    struct Sample {
        float at;
        float a, d, b, c;
    };
    const Sample samples[] = {
        {0.5f, 0.5f, 0.5f, 0, 0},
        {1.25f, 1, 1, 0, 0},
        {1.75f, 1, 1, 0.25f, 0.5f},
        {2.0f, 1, 1, 0.5f, 1},
    };
    float played = 0;
    for (const Sample& x : samples) {
        SCOPED_TRACE(testing::Message() << "at " << x.at);
        Step(x.at - played);
        played = x.at;
        EXPECT_FLOAT_EQ(a, x.a);
        EXPECT_FLOAT_EQ(d, x.d);
        EXPECT_FLOAT_EQ(b, x.b);
        EXPECT_FLOAT_EQ(c, x.c);
    }
    EXPECT_TRUE(events.empty());
    // Lands exactly on 2.5, where the last callback and the end of the sequence coincide; the
    // callback has to come first.
    Step(0.5f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"callback", "complete"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, EntriesReadTheirStartWhenReachedAndRestartLoopsRewindToTheFirstStart) {
    float x = 0;
    int calls = 0;
    Sequence s = tweens.CreateSequence();
    s.Append(Move(x, 1, 1.0f)).Append(Move(x, 3, 1.0f)).AppendCallback([&] { ++calls; });
    s.SetLoops(2);
    // Halfway through the second move: 1 + (3 - 1) * 0.5 = 2. A start of 0 read at creation would
    // give 1.5.
    Step(1.5f);
    EXPECT_FLOAT_EQ(x, 2.0f);  // the second move started from where the first ended
    // 2.5 s in all is 0.5 s into cycle two. The first move must reuse its recorded start of 0;
    // reading x again would start it at 3 and give 2.
    Step(1.0f);
    EXPECT_FLOAT_EQ(x, 0.5f);  // second cycle, back on the first move
    EXPECT_EQ(calls, 1);
    Step(1.5f);
    EXPECT_FLOAT_EQ(x, 3.0f);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, YoyoPlaysTheTimelineBackwards) {
    float x = 0;
    Sequence s = tweens.CreateSequence();
    s.Append(Move(x, 1, 1.0f)).Append(Move(x, 3, 1.0f));
    s.SetLoops(2, LoopType::Yoyo);
    // Each pair is total time and expected x. The second cycle mirrors the first, so 2.5 s is
    // timeline position 1.5 and 3.5 s is position 0.5.
    const std::pair<float, float> samples[] = {{1.5f, 2.0f}, {2.5f, 2.0f}, {3.5f, 0.5f}, {4.0f, 0.0f}};
    float played = 0;
    for (auto [at, expected] : samples) {
        SCOPED_TRACE(testing::Message() << "at " << at);
        Step(at - played);
        played = at;
        EXPECT_FLOAT_EQ(x, expected);
    }
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, ABackwardJumpAcrossEntriesLeavesTheEarlierOnesValue) {
    float x = 0;
    Sequence s = tweens.CreateSequence();
    s.Append(Move(x, 1, 1.0f)).Append(Move(x, 3, 1.0f));
    s.SetLoops(2, LoopType::Yoyo);
    Step(1.5f);
    // Both entries write x, so the order matters: the second must go back to its start of 1 before
    // the first writes 0.5, or x would be left at 1.
    Step(2.0f);  // timeline 1.5 -> 0.5 in one step
    EXPECT_FLOAT_EQ(x, 0.5f);
}

TEST_F(SequenceTest, ASequenceEaseReshapesItsWholeTimeline) {
    float x = 0;
    Sequence s = tweens.CreateSequence();
    // The ease is set on the sequence, not on the move: halfway through, InQuad gives 0.5 * 0.5 =
    // 0.25, and the Linear move is sampled there.
    s.Append(Move(x, 1, 1.0f)).SetEase(Ease::InQuad);
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 0.25f);
}

TEST_F(SequenceTest, AnEndlessPulseWithADelayInsideRepeatsItAndPausesWithItsObject) {
    // A punch of 0.4 s that waits 1 s, looping without end, paused while its
    // object is inactive and started over when it is active again.
    LinkObject object;
    Vector3 scale{1, 1, 1};
    float x = 1;
    Sequence pulse = tweens.CreateSequence();
    // The delay belongs to the entry, not the sequence, so it is part of the loop and one cycle
    // lasts 1.4 s.
    pulse.Append(tweens.Punch([&] { return scale; }, [&](Vector3 v) { scale = v; x = v.x; }, {0.08f, 0.08f, 0}, 0.4f, 1, 1)
                     .SetDelay(1.0f)
                     .SetEase(Ease::InQuad));
    pulse.SetLoops(-1).SetLink(object.Handle(), LinkBehaviour::PauseOnDisableRestartOnEnable);

    EXPECT_FLOAT_EQ(Run(63.0f / 64.0f, x), 1.0f);  // the first second: nothing
    // 63 + 27 frames make 1.40625 s, just past the 1.4 s cycle, so the whole punch is seen and x
    // is already back at rest.
    EXPECT_GT(Run(27.0f / 64.0f, x), 1.07f);       // the punch, and into the next cycle
    EXPECT_NEAR(x, 1.0f, 1e-6f);
    EXPECT_NEAR(Run(62.0f / 64.0f, x), 1.0f, 1e-6f);  // the delay again, every loop
    EXPECT_GT(Run(0.4375f, x), 1.07f);
    EXPECT_EQ(scale.z, 1.0f);

    Run(0.1f, x);
    object.active = false;
    const float held = x;
    Run(2.0f, x);
    EXPECT_EQ(x, held);
    object.active = true;
    Run(1.0f / 64.0f, x);
    EXPECT_EQ(x, 1.0f);  // started over: waiting its delay
    // 61 frames after reactivation are still within the 1 s delay. A pulse that merely resumed
    // would have passed its next punch's start at 3.8 s.
    EXPECT_NEAR(Run(60.0f / 64.0f, x), 1.0f, 1e-6f);
    EXPECT_GT(Run(0.5f, x), 1.07f);
}

TEST_F(SequenceTest, KillingASequenceKillsItsEntriesAndCompletingItJumpsThemToTheirEnds) {
    float a = 0, b = 0;
    int entryCompletions = 0, entryKills = 0, completions = 0;
    TweenHandle first = Move(a, 1, 1.0f).OnComplete([&] { ++entryCompletions; }).OnKill([&] { ++entryKills; });
    TweenHandle second = Move(b, 2, 1.0f).OnKill([&] { ++entryKills; });
    Sequence s = tweens.CreateSequence();
    s.Append(first).Append(second).OnComplete([&] { ++completions; });
    // The two entries now belong to the sequence, so the three tweens count as one playing.
    EXPECT_EQ(tweens.PlayingCount(), 1u);
    Step();
    first.Kill();  // an entry cannot be killed on its own
    EXPECT_TRUE(first.IsActive());
    // Completing reaches the second entry too, although the clock stood at 0.25 s and had not come
    // to it.
    s.Kill(true);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 2.0f);
    EXPECT_EQ(entryCompletions, 1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(entryKills, 2);
    EXPECT_FALSE(first.IsActive());
    EXPECT_FALSE(second.IsActive());
    EXPECT_EQ(tweens.PlayingCount(), 0u);
}

TEST_F(SequenceTest, BuildingMistakesAreLoggedAndLeaveTheSequenceAsItWas) {
    float x = 0;
    TweenHandle running = Move(x, 1, 1.0f);
    Step();
    Sequence s = tweens.CreateSequence();
    s.Append(running);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "already started playing on its own"));
    EXPECT_FLOAT_EQ(s.Duration(), 0.0f);

    TweenHandle dead = Move(x, 1, 1.0f);
    dead.Kill();
    s.Append(dead);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not alive"));

    float y = 0;
    // Unlike the two refused entries, this one is accepted, but with a single cycle, hence a
    // duration of 1.
    s.Append(Move(y, 1, 1.0f).SetLoops(-1));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "cannot loop endlessly"));
    EXPECT_FLOAT_EQ(s.Duration(), 1.0f);

    Step();
    s.Append(Move(y, 2, 1.0f));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "the sequence has already started"));
    EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
}

TEST_F(SequenceTest, SequencesNest) {
    float x = 0, y = 0;
    Sequence inner = tweens.CreateSequence();
    inner.Append(Move(x, 1, 1.0f)).SetLoops(2, LoopType::Yoyo);
    Sequence outer = tweens.CreateSequence();
    outer.AppendInterval(0.5f).Append(inner).Append(Move(y, 1, 1.0f));
    EXPECT_FLOAT_EQ(outer.Duration(), 3.5f);
    // The inner sequence counts both its cycles, 2 s, and starts at 0.5. At 2.0 it is 1.5 s in,
    // halfway back from 1 to 0.
    Step(2.0f);
    EXPECT_FLOAT_EQ(x, 0.5f);  // inner's second cycle, going back
    Step(1.0f);
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_FLOAT_EQ(y, 0.5f);
}

}  // namespace
