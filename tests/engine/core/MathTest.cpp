/*
 * Pins down the conventions of the engine's math: which way rotations turn, the order of Euler
 * angles, the range they come back in, and how the scalar and bounds helpers treat edge cases.
 * Rotations are compared by the angle between them or by what they do to a vector, because
 * different Euler angles can describe the same rotation.
 */
#include "engine/core/Math.h"

#include "MathAsserts.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

using EngineTest::ExpectNear;

TEST(Math, RotationsTurnClockwiseLookingAlongTheAxis) {
    struct Case {
        Vector3 euler;
        Vector3 in;
        Vector3 out;
    };
    const Case cases[] = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},   // yaw turns +z toward +x
        {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}},  // and +x toward -z
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},  // pitch turns forward down
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},   // roll turns right up
    };
    for (const Case& c : cases) ExpectNear(Math::Euler(c.euler) * c.in, c.out);
}

TEST(Math, EulerAppliesZThenXThenY) {
    const Quaternion q = Math::Euler({30, 40, 50});
    // In a quaternion product the rightmost factor acts first, so this turns 50 about z, then 30
    // about x, then 40 about y.
    const Quaternion manual = Math::AngleAxis(40, Math::Up()) * Math::AngleAxis(30, Math::Right()) *
                              Math::AngleAxis(50, Math::Forward());
    EXPECT_LT(Math::Angle(q, manual), 1e-3f);
}

TEST(Math, EulerAnglesRoundTripIntoZeroTo360) {
    // Pitch stops at 80 degrees either way, short of 90, where yaw and roll turn about the same
    // axis and cannot be told apart.
    for (float x = -80; x <= 80; x += 20)
        for (float y = -350; y <= 350; y += 70)
            for (float z = -170; z <= 170; z += 85) {
                const Vector3 e = Math::EulerAngles(Math::Euler({x, y, z}));
                for (int i = 0; i < 3; ++i) {
                    EXPECT_GE(e[i], 0.0f);
                    EXPECT_LT(e[i], 360.0f);
                }
                // The angles need not match the input: a yaw of -350 may come back as 10. What has
                // to match is the rotation they build.
                EXPECT_LT(Math::Angle(Math::Euler(e), Math::Euler({x, y, z})), 0.05f) << x << " " << y << " " << z;
            }
    ExpectNear(Math::EulerAngles(Math::Euler({0, -90, 0})), {0, 270, 0}, 1e-3f);
}

TEST(Math, LookRotationAndFromTo) {
    // The third direction is not of unit length, hence Normalized below. The last two run along
    // the up axis, where up gives no hint about roll.
    const Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {0.3f, -0.5f, 0.8f}, {0, 1, 0}, {0, -1, 0}};
    for (const Vector3& d : dirs) {
        ExpectNear(Math::LookRotation(d) * Math::Forward(), Math::Normalized(d));
        ExpectNear(Math::FromToRotation({0, 0, 1}, d) * Math::Forward(), Math::Normalized(d));
    }
    // Up stays as close to +y as it can.
    ExpectNear(Math::LookRotation({1, 0, 0}) * Math::Up(), {0, 1, 0});
    // Opposite directions still give a half turn.
    ExpectNear(Math::FromToRotation({1, 0, 0}, {-1, 0, 0}) * Vector3{1, 0, 0}, {-1, 0, 0});
}

TEST(Math, ScalarHelpers) {
    EXPECT_EQ(Math::RoundToInt(2.5f), 2);  // halves to even
    EXPECT_EQ(Math::RoundToInt(3.5f), 4);
    EXPECT_EQ(Math::RoundToInt(-2.5f), -2);
    // The shorter way round from 350 to 10 is +20, not -340.
    EXPECT_FLOAT_EQ(Math::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(Math::DeltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(Math::InverseLerp(2, 4, 3), 0.5f);
    EXPECT_FLOAT_EQ(Math::MoveTowards(0, 1, 0.25f), 0.25f);
    // Wraps upward into the range from 0 to 2, where fmod would leave -0.5.
    EXPECT_FLOAT_EQ(Math::Repeat(-0.5f, 2), 1.5f);
}

TEST(Math, BoundsEncapsulate) {
    // The second value is the half size, so the box starts out from -1 to 1 on each axis. The
    // point then moves just max x to 3 and min y to -2.
    Bounds b{{0, 0, 0}, {1, 1, 1}};
    b.Encapsulate(Vector3{3, -2, 0});
    ExpectNear(b.Min(), {-1, -2, -1});
    ExpectNear(b.Max(), {3, 1, 1});
}

}  // namespace
