/*
 * Checks easing curves and the punch motion against values worked out by hand. One test runs
 * shared rules over a list of curves, another compares single points with the closed formulas, and
 * the rest cover the optional ease parameters and the timing and size of punch swings. Everything
 * is a pure calculation, so the tests need no setup or order.
 */
#include "engine/tween/Ease.h"
#include "engine/tween/Punch.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Engine;

namespace {

// The list is kept by hand: a curve missing here is not covered by the shared start, end and
// clamping checks.
constexpr Ease kAllEases[] = {
    Ease::Linear,
    Ease::InSine,
    Ease::OutSine,
    Ease::InOutSine,
    Ease::InQuad,
    Ease::OutQuad,
    Ease::InOutQuad,
    Ease::InCubic,
    Ease::OutCubic,
    Ease::InOutCubic,
    Ease::InQuart,
    Ease::OutQuart,
    Ease::InOutQuart,
    Ease::InQuint,
    Ease::OutQuint,
    Ease::InOutQuint,
    Ease::InExpo,
    Ease::OutExpo,
    Ease::InOutExpo,
    Ease::InCirc,
    Ease::OutCirc,
    Ease::InOutCirc,
    Ease::InElastic,
    Ease::OutElastic,
    Ease::InOutElastic,
    Ease::InBack,
    Ease::OutBack,
    Ease::InOutBack,
    Ease::InBounce,
    Ease::OutBounce,
    Ease::InOutBounce,
};

// Inputs of -0.5 and 1.5 must give the end values, so a caller that runs past the duration still
// lands exactly on the target.
TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndClampsItsInput) {
    for (Ease e : kAllEases) {
        SCOPED_TRACE(ToString(e));
        EXPECT_NEAR(EvaluateEase(e, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(EvaluateEase(e, 1.0f), 1.0f, 1e-6f);
        EXPECT_NEAR(EvaluateEase(e, -0.5f), 0.0f, 1e-6f);
        EXPECT_NEAR(EvaluateEase(e, 1.5f), 1.0f, 1e-6f);
    }
}

struct EasePoint {
    Ease ease;
    float t;
    float expected;
};

TEST(Ease, StandardFormulasAtKeyPoints) {
    // The in-out curves run the in curve at double speed and half height up to the middle:
    // InOutCubic at 0.25 is half of InCubic at 0.5, so 0.125 / 2 = 0.0625. InBack at 0.5 with
    // overshoot 1.70158 is 0.25 * (2.70158 * 0.5 - 1.70158) = -0.0876975. InBounce mirrors
    // OutBounce: 1 - 0.765625 = 0.234375.
    const EasePoint points[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
        {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
        {Ease::InOutSine, 0.25f, 0.5f * (1.0f - std::sqrt(0.5f))},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InOutQuart, 0.75f, 0.96875f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InOutQuint, 0.25f, 0.015625f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.25f, 0.015625f},
        {Ease::InCirc, 0.5f, 1.0f - std::sqrt(0.75f)},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
        {Ease::InOutCirc, 0.25f, 0.5f * (1.0f - std::sqrt(0.75f))},
        {Ease::InBack, 0.5f, -0.0876975f},  // dips below the start by the overshoot
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.5f, 0.5f},
        {Ease::InElastic, 0.5f, -0.015625f},
        {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::InOutElastic, 0.5f, 0.5f},
        {Ease::OutBounce, 1.0f / 2.75f, 1.0f},  // first touch down
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InOutBounce, 0.25f, 0.1171875f},
    };
    for (const EasePoint& p : points) {
        SCOPED_TRACE(testing::Message() << ToString(p.ease) << " at " << p.t);
        EXPECT_NEAR(EvaluateEase(p.ease, p.t), p.expected, 2e-5f);
    }
}

TEST(Ease, BackTakesItsOvershootAndElasticItsAmplitude) {
    // InBack is t * t * ((s + 1) * t - s), so with s at 0 only t cubed is left, 0.125 at one half.
    EXPECT_NEAR(EvaluateEase(Ease::InBack, 0.5f, 0.0f), 0.125f, 1e-6f);  // no overshoot: a cubic
    // A larger amplitude swings further past the end.
    EXPECT_GT(std::abs(EvaluateEase(Ease::OutElastic, 0.1f, 2.0f) - 1.0f),
              std::abs(EvaluateEase(Ease::OutElastic, 0.1f) - 1.0f));
}

TEST(Punch, OneVibratoJoltsOnceAndSettlesOnTheStart) {
    // The attention pulse of the props: 0.4 s, vibrato 1, elasticity 1.
    const PunchShape shape{{0.08f, 0.08f, 0.0f}, 0.4f, 1, 1.0f};
    // Vibrato 1 over 0.4 s would give less than one swing, yet two are needed to go out and come
    // back.
    EXPECT_EQ(shape.SwingCount(), 2);
    // Two swings of 1/3 and 2/3 of the time: out to the punch, back to rest.
    const Vector3 peak = shape.OffsetAt(0.4f / 3.0f);
    EXPECT_NEAR(peak.x, 0.08f, 1e-6f);
    EXPECT_NEAR(peak.z, 0.0f, 1e-6f);
    EXPECT_NEAR(shape.OffsetAt(0.0f).x, 0.0f, 1e-6f);
    EXPECT_NEAR(shape.OffsetAt(0.4f).x, 0.0f, 1e-6f);
    // The offset is sampled every 0.01 s to show that it does not cross to the far side of the
    // start on its way back, even with elasticity 1.
    for (float t = 0; t <= 0.4f; t += 0.01f) EXPECT_GE(shape.OffsetAt(t).x, -1e-6f);
}

TEST(Punch, SwingsShrinkAndElasticityScalesTheFarSide) {
    const PunchShape full{{1, 0, 0}, 1.0f, 10, 1.0f, Ease::Linear};
    const PunchShape stiff{{1, 0, 0}, 1.0f, 10, 0.0f, Ease::Linear};
    ASSERT_EQ(full.SwingCount(), 10);
    // Swing k ends at (k + 1)(k + 2) / 110 of the duration.
    EXPECT_NEAR(full.OffsetAt(2.0f / 110.0f).x, 1.0f, 1e-5f);
    // Ten swings lose a tenth of the punch each time: 1, then -0.9 on the far side, then 0.8.
    // Their lengths grow as 2, 4, 6 and so on up to 20, which adds up to 110.
    EXPECT_NEAR(full.OffsetAt(6.0f / 110.0f).x, -0.9f, 1e-5f);
    EXPECT_NEAR(full.OffsetAt(12.0f / 110.0f).x, 0.8f, 1e-5f);
    // Elasticity 0 brings the far side to rest at the start, while the swings toward the punch
    // keep their size.
    EXPECT_NEAR(stiff.OffsetAt(6.0f / 110.0f).x, 0.0f, 1e-5f);
    EXPECT_NEAR(stiff.OffsetAt(12.0f / 110.0f).x, 0.8f, 1e-5f);
    EXPECT_NEAR(full.OffsetAt(1.0f).x, 0.0f, 1e-6f);
}

}  // namespace
