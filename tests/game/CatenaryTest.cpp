/*
 * Pins down how a rope of a given length hangs between two points: straight when taut, folded into
 * two legs when its ends share a vertical line, otherwise a catenary solved in a plane and turned
 * into space. The tests go from refused arguments through the shapes in space to the planar
 * solver, and end with the object that refills its own array. The shapes are mostly held against
 * values worked out apart from the solver, while the object is compared with GetCurve and so
 * relies on the tests before it.
 */
#include "game/Catenary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Engine::Vector2;
using Engine::Vector3;
using Tanglet::Catenary;
using Type = Catenary::DividingType;
using Curve = Catenary::Curve;

// Must stay outside the declared dividing types. The expected message ends in this number, so the
// two change together.
constexpr Type kUnknownType = static_cast<Type>(7);

// Expects f() to throw Catenary::InvalidArgument with exactly this message
// and parameter name.
template <class F>
void ExpectInvalidArgument(F&& f, const std::string& message, const std::string& paramName) {
    try {
        f();
        // Reached only when f() returned. An exception of another type passes the catch below and
        // is reported by GoogleTest itself.
        ADD_FAILURE() << "no exception; expected \"" << message << "\"";
    } catch (const Catenary::InvalidArgument& e) {
        EXPECT_EQ(e.what(), message);
        EXPECT_EQ(e.ParamName(), paramName);
    }
}

// The tolerance holds for each axis by itself, so the points may lie up to about 1.7 times as far
// apart.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const std::string& where) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << where;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << where;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << where;
}

// Compares with ==: 0 and -0 pass as equal, and a NaN fails even against a NaN.
void ExpectBitEqual(const Vector3& actual, const Vector3& expected, const std::string& where) {
    EXPECT_EQ(actual.x, expected.x) << where;
    EXPECT_EQ(actual.y, expected.y) << where;
    EXPECT_EQ(actual.z, expected.z) << where;
}

// Arc length of the curve between x = 0 and x, from the closed form of the
// catenary (independent of how the curve was solved).
double ArcLength(const Curve& c, double x) {
    // The slope at x is sinh((s + x) / a), so a piece of the curve is cosh((s + x) / a) times as
    // long as its width; the integral of that from 0 to x is this difference. The lowest point is
    // at x = -s.
    return c.a * (std::sinh((c.s + x) / c.a) - std::sinh(c.s / c.a));
}

// Chords cut the corners of a curve, so for sampled points the sum approaches the arc length from
// below. Fewer than two points give 0.
double PolylineLength(const std::vector<Vector3>& points) {
    double total = 0;
    for (size_t i = 1; i < points.size(); ++i) total += glm::length(points[i] - points[i - 1]);
    return total;
}

// ---- argument errors --------------------------------------------------------

TEST(CatenaryArguments, FewerThanTwoPointsFail) {
    for (int div : {1, 0, -4}) {
        SCOPED_TRACE(div);
        ExpectInvalidArgument([&] { Catenary::GetCurve({0, 0, 0}, {1, 0, 0}, 1.2f, div, Type::X); },
                              "2以上を指定してください", "div");
        // A rope may be made with too few points; it is the refill that refuses.
        Catenary catenary(div, Type::X);
        ExpectInvalidArgument([&] { catenary.UpdatePoints({0, 0, 0}, {1, 0, 0}, 1.2f); },
                              "2以上を指定してください", "div");
    }
    // EXPECT_THROW accepts derived types too, so this holds the library's exception to being
    // catchable as the standard one.
    EXPECT_THROW(Catenary::GetCurve({0, 0, 0}, {1, 0, 0}, 1.2f, 1, Type::X), std::invalid_argument);
}

TEST(CatenaryArguments, UnknownDividingTypeFailsOnlyForGeneralSlackRopes) {
    struct Case {
        const char* name;
        Vector3 start, end;
        float length;
        int div;
        bool fails;
    };
    // The type matters only where interior points are spread along a solved curve. Length 1 over
    // distance 1 and length 2 over distance 5 give straight ropes, the vertical rope folds, and
    // two points leave no interior, so those four must pass without an error about the type.
    const Case cases[] = {
        {"slack, sideways", {0, 0, 0}, {1, 0, 0}, 1.2f, 16, true},
        {"slack, diagonal", {0, 2, 0}, {1, 1, 1}, 3.0f, 8, true},
        {"taut", {0, 0, 0}, {1, 0, 0}, 1.0f, 16, false},
        {"stretched", {0, 0, 0}, {0, -3, 4}, 2.0f, 16, false},
        {"slack, straight down", {0, 2, 0}, {0, 0, 0}, 3.0f, 16, false},
        {"slack, two points", {0, 0, 0}, {1, 0, 0}, 1.2f, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = [&] { Catenary::GetCurve(c.start, c.end, c.length, c.div, kUnknownType); };
        if (c.fails) {
            ExpectInvalidArgument(run, "未定義の分割タイプです 7", "type");
        } else {
            EXPECT_NO_THROW(run());
        }
    }
    ExpectInvalidArgument([] { Catenary::GetCurve({0, 0, 0}, {1, 0, 0}, 1.2f, 4, static_cast<Type>(-1)); },
                          "未定義の分割タイプです -1", "type");
}

TEST(CatenaryArguments, ShortBuffersAreRefused) {
    // The ends are given, so 16 points need scratch room for 14.
    std::vector<Vector2> xy(14);
    std::vector<Vector3> result(16);
    const Vector3 start(0, 0, 0), end(1, 0, 0);
    const auto shortResult = std::span(result).first(15);
    const auto shortXy = std::span(xy).first(13);

    // Over a span of 1, length 1.2 is slack and 1.0 is taut: the result's size is checked on both
    // ways through.
    for (float length : {1.2f, 1.0f}) {
        ExpectInvalidArgument([&] { Catenary::GetCurveInternal(start, end, length, 16, Type::X, xy, shortResult); },
                              "result holds 15 points, 16 are needed", "result");
    }
    ExpectInvalidArgument([&] { Catenary::GetCurveInternal(start, end, 1.2f, 16, Type::X, shortXy, result); },
                          "xyPoints holds 13 points, 14 are needed", "xyPoints");
    // Called directly, the function names the buffer after its own parameter, result; through
    // GetCurveInternal the same shortage is reported as xyPoints.
    ExpectInvalidArgument([&] { Catenary::GetCurveDividingByX(1, 0, 1.2, 16, shortXy); },
                          "result holds 13 points, 14 are needed", "result");
    // A taut rope never touches the scratch points.
    EXPECT_NO_THROW(Catenary::GetCurveInternal(start, end, 1.0f, 16, Type::X, shortXy, result));
}

// Non-finite input must not push an index out of its array (the sanitizer
// builds catch that); the points may be garbage.
TEST(CatenaryArguments, NonFiniteInputStaysInsideTheArrays) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vector3 start, end;
        float length;
    };
    // With an infinite length and ends on one vertical line both drops to the fold are infinite,
    // and their ratio, from which the fold index comes, is NaN. The other rows put infinity or NaN
    // into a sideways rope and into the end points themselves.
    const Case cases[] = {
        {{0, 0, 0}, {0, -1, 0}, inf},
        {{0, 0, 0}, {0, -1, 0}, nan},
        {{0, 0, 0}, {1, -1, 0}, inf},
        {{0, 0, 0}, {1, -1, 0}, nan},
        {{0, 0, 0}, {nan, -1, 0}, 2.0f},
        {{0, nan, 0}, {0, -1, 0}, 2.0f},
    };
    for (const Case& c : cases) {
        for (Type type : {Type::X, Type::Length}) {
            // Only the count can be checked: the points may be NaN, which equals nothing.
            EXPECT_EQ(Catenary::GetCurve(c.start, c.end, c.length, 16, type).size(), 16u);
        }
    }
}

// ---- shapes -----------------------------------------------------------------

// A rope only a few ulps longer than its chord counts as slack in single
// precision, but once turned into the plane its effective length may not
// exceed the span. It must still come out finite and (nearly) straight.
TEST(CatenaryShape, RopeBarelyLongerThanItsChordStaysFinite) {
    for (int ix = -3; ix <= 3; ++ix) {
        for (int iy = -3; iy <= 3; ++iy) {
            for (int iz = -3; iz <= 3; ++iz) {
                const Vector3 start(0.1f, 0.2f, -0.3f);
                // The added 0.01 and 0.02 keep the ends apart sideways even at ix = iz = 0, so the
                // distance is not zero and no rope here hangs on a single vertical line.
                const Vector3 end = start + Vector3(0.37f * ix + 0.01f, 0.29f * iy, 0.43f * iz + 0.02f);
                const float distance = glm::length(end - start);
                float length = distance;
                for (int ulps = 1; ulps <= 3; ++ulps) {
                    // length carries over from round to round, so round n is n ulps above the
                    // distance. The second argument only gives the direction, upwards.
                    length = std::nextafter(length, 2 * distance);
                    const auto points = Catenary::GetCurve(start, end, length, 16, Type::X);
                    const Vector3 along = (end - start) / distance;
                    for (int i = 0; i < 16; ++i) {
                        const Vector3 offset = points[i] - start;
                        // What is left after taking away the part along the chord is the point's
                        // distance from the straight line.
                        const Vector3 off = offset - along * glm::dot(offset, along);
                        // A level rope longer than its span by a small fraction e sags by about
                        // sqrt(3e / 8) of the span. Three ulps are at most 3.6e-7, which gives
                        // about 3.7e-4, so the limit leaves room for rounding. A NaN fails the
                        // comparison as well, which makes this the check for finite points.
                        ASSERT_LT(glm::length(off), 2e-3f * distance)
                            << "end offset (" << ix << ", " << iy << ", " << iz << "), +" << ulps << " ulp, point " << i;
                    }
                }
            }
        }
    }
}

// With two points nothing is left to compute, so the length has no effect and the ends must come
// back unchanged to the last bit, whichever kind of rope it is.
TEST(CatenaryShape, TwoPointsAreExactlyTheEnds) {
    struct Case {
        Vector3 start, end;
        float length;
    };
    const Case cases[] = {
        {{0.1f, 0.2f, 0.3f}, {1.7f, -0.9f, 0.4f}, 5.0f},   // slack
        {{0.1f, 0.2f, 0.3f}, {1.7f, -0.9f, 0.4f}, 0.5f},   // stretched
        {{0.3f, 2.0f, -0.1f}, {0.3f, 0.0f, -0.1f}, 4.0f},  // straight down
    };
    for (const Case& c : cases) {
        const auto points = Catenary::GetCurve(c.start, c.end, c.length, 2, Type::X);
        ASSERT_EQ(points.size(), 2u);
        ExpectBitEqual(points[0], c.start, "start");
        ExpectBitEqual(points[1], c.end, "end");
    }
}

// A rope shorter than the distance between its ends is drawn out to that distance, so the given
// length does not show in the points, not even a length of zero.
TEST(CatenaryShape, TautRopeIsStraightAndEvenlySpaced) {
    struct Case {
        const char* name;
        Vector3 start, end;
        float lengthScale;  // times the distance between the ends
        int div;
    };
    const Case cases[] = {
        {"exactly taut", {0, 0, 0}, {1, 0, 0}, 1.0f, 16},
        {"exactly taut, oblique", {0.5f, 3.0f, -1.0f}, {2.0f, 1.0f, 1.5f}, 1.0f, 16},
        {"stretched", {0, 0, 0}, {-2, -1, 0.5f}, 0.6f, 8},
        {"stretched straight down", {0, 2, 0}, {0, -1, 0}, 0.9f, 5},
        {"zero length", {1, 1, 1}, {1, 3, 1}, 0.0f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float distance = glm::length(c.end - c.start);
        // A scale of 1 gives back the same float, which puts the two "exactly taut" rows on the
        // border between taut and slack.
        const auto points = Catenary::GetCurve(c.start, c.end, distance * c.lengthScale, c.div, Type::X);
        ASSERT_EQ(points.size(), static_cast<size_t>(c.div));
        ExpectBitEqual(points[0], c.start, "start");
        // From the distance, not the rope's length: the rope stretched straight down covers 3 with
        // 5 points, so the spacing is 3 / 4 = 0.75 although its length is only 2.7.
        const float spacing = distance / static_cast<float>(c.div - 1);
        for (int i = 0; i < c.div; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(c.div - 1);
            ExpectNear(points[i], c.start + (c.end - c.start) * f, 1e-5f, "point " + std::to_string(i));
            if (i > 0) {
                EXPECT_NEAR(glm::length(points[i] - points[i - 1]), spacing, 1e-5f) << i;
            }
        }
    }
}

TEST(CatenaryShape, SlackRopeOfLengthOnePointTwoOverUnitSpan) {
    const auto points = Catenary::GetCurve({0, 0, 0}, {1, 0, 0}, 1.2f, 16, Type::X);
    ASSERT_EQ(points.size(), 16u);

    // Interior points sit at x = i/16; the last interval is two steps wide.
    for (int i = 1; i < 15; ++i) {
        EXPECT_FLOAT_EQ(points[i].x, static_cast<float>(i) / 16.0f) << i;
    }
    // 14/16, which leaves 2/16 up to the end at x = 1.
    EXPECT_FLOAT_EQ(points[14].x, 0.875f);
    ExpectBitEqual(points[15], {1, 0, 0}, "end");

    // Point 8 is at x = 8/16, the middle. With a = 0.46954 the sag there is a × (cosh(0.5 / a) −
    // 1) = 0.46954 × 0.6226 = 0.29234.
    ExpectNear(points[8], {0.5f, -0.29234f, 0.0f}, 2e-5f, "lowest point");
    for (int i = 1; i < 15; ++i) {
        EXPECT_GE(points[i].y, points[8].y) << i;
        EXPECT_LT(points[i].y, 0.0f) << i;
        EXPECT_EQ(points[i].z, 0.0f) << i;
    }
    // Symmetric about the middle of the span.
    for (int i = 2; i < 8; ++i) {
        EXPECT_NEAR(points[i].y, points[16 - i].y, 1e-6f) << i;
    }
}

// Ends on one vertical line: two straight legs that meet at the fold point
// below the lower end. The fold index k is (start drop) / (both drops) ×
// (div − 1), halves rounded to even.
TEST(CatenaryShape, SlackRopeHangingStraightDownFolds) {
    struct Case {
        const char* name;
        Vector3 start, end;
        float length;
        int div;
        Vector3 fold;
        int k;
    };
    // The ends a hair apart differ by 2e-7 in x and 4e-7 in z; they must still count as one
    // vertical line and fold.
    const Case cases[] = {
        // bottom = 0 − (3 − 2)/2; k = 0.5/3 × 15 = 2.5 → 2
        {"start lower, half to even", {0, 0, 0}, {0, 2, 0}, 3.0f, 16, {0, -0.5f, 0}, 2},
        // k = 0.5/3 × 7 = 1.17 → 1
        {"start lower, fewer points", {0, 0, 0}, {0, 2, 0}, 3.0f, 8, {0, -0.5f, 0}, 1},
        // The anchor above the body, as ropes hang: bottom = 0 − (3 − 2)/2,
        // so both legs add up to the rope's length; k = 2.5/3 × 15 = 12.5 → 12
        {"end lower", {0, 2, 0}, {0, 0, 0}, 3.0f, 16, {0, -0.5f, 0}, 12},
        // k = 10.1/10.2 × 15 = 14.85 → 15: the last point is the fold.
        {"fold at the last point", {0, 10, 0}, {0, 0, 0}, 10.2f, 16, {0, -0.1f, 0}, 15},
        // Level ends: k = 0.5 × 5 = 2.5 → 2 and 0.5 × 7 = 3.5 → 4.
        {"level ends, 2.5", {1, 1, 1}, {1, 1, 1}, 2.0f, 6, {1, 0, 1}, 2},
        {"level ends, 3.5", {1, 1, 1}, {1, 1, 1}, 2.0f, 8, {1, 0, 1}, 4},
        // The fold takes x and z of the lower end.
        {"ends a hair apart", {2e-7f, 0, 0}, {0, 1, -4e-7f}, 2.0f, 8, {2e-7f, -0.5f, 0}, 2},
        // bottom = −0.1; k = 0.1/10.2 × 15 = 0.15 → 0: the first point is the fold.
        {"fold at the first point", {0, 0, 0}, {0, 10, 0}, 10.2f, 16, {0, -0.1f, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto points = Catenary::GetCurve(c.start, c.end, c.length, c.div, Type::X);
        ASSERT_EQ(points.size(), static_cast<size_t>(c.div));
        ExpectNear(points[c.k], c.fold, 1e-6f, "fold");
        // With the fold at the first point k is 0 and the loop does not run, so nothing is divided
        // by zero.
        for (int i = 0; i < c.k; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(c.k);
            ExpectNear(points[i], c.start + (c.fold - c.start) * f, 1e-5f, "first leg " + std::to_string(i));
        }
        // Intervals left for the second leg. With 16 points and k = 15 there are none, and the
        // last point is the fold instead of the rope's end.
        const int rest = c.div - 1 - c.k;
        for (int l = 1; l <= rest; ++l) {
            const float f = static_cast<float>(l) / static_cast<float>(rest);
            ExpectNear(points[c.k + l], c.fold + (c.end - c.fold) * f, 1e-5f, "second leg " + std::to_string(l));
        }
        // With k = 0 the fold has taken the place of the start point.
        if (c.k > 0) ExpectBitEqual(points[0], c.start, "start");
    }
}

// A general slack rope is the planar solution turned into the vertical plane
// through its ends, whichever way that plane faces.
TEST(CatenaryShape, SlackRopeHangsInTheVerticalPlaneThroughItsEnds) {
    struct Case {
        const char* name;
        Vector3 start, end;
        float slack;  // length over the distance between the ends
    };
    const Case cases[] = {
        {"+x", {0, 0, 0}, {1.5f, -0.5f, 0}, 1.2f},
        {"-x without depth", {0.25f, 1, -2}, {-1.25f, 0.5f, -2}, 1.2f},
        {"+z", {0, 0, 0}, {0, 0.4f, 1}, 1.1f},
        {"-z", {1, 1, 1}, {1, 0, -1}, 1.5f},
        {"diagonal", {0.5f, 2, -0.5f}, {1.5f, 1, 0.5f}, 1.05f},
        {"back and left", {0, 0, 0}, {-1, 0.3f, -2}, 1.3f},
        {"-x with a trace of depth", {0, 0, 0}, {-1, 0, 1e-4f}, 1.2f},
        {"steep", {0, 3, 0}, {0.05f, 0, 0.02f}, 1.01f},
        {"barely slack", {0, 0, 0}, {2, 0.5f, 1}, 1.0001f},
    };
    constexpr int kDiv = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector3 delta = c.end - c.start;
        const float length = glm::length(delta) * c.slack;
        const auto points = Catenary::GetCurve(c.start, c.end, length, kDiv, Type::X);
        ASSERT_EQ(points.size(), static_cast<size_t>(kDiv));
        ExpectBitEqual(points.front(), c.start, "start");
        ExpectBitEqual(points.back(), c.end, "end");

        const Vector3 horizontal(delta.x, 0, delta.z);
        const float span = glm::length(horizontal);
        // across is the unit heading from start to end over the ground and sideways is at right
        // angles to it. For the diagonal case they are (0.707, 0, 0.707) and (-0.707, 0, 0.707).
        // span must not be zero, so a new case needs ends that are apart in x or z.
        const Vector3 across = horizontal / span;
        const Vector3 sideways(-across.z, 0, across.x);
        // The same rope laid along +x from the origin, with its span and height difference kept.
        // It comes from GetCurve too, so this test proves the turning and leaves the shape itself
        // to the others.
        const auto planar = Catenary::GetCurve({0, 0, 0}, {span, delta.y, 0}, length, kDiv, Type::X);
        // The first and last points are left out; they were compared bit for bit above.
        for (int i = 1; i < kDiv - 1; ++i) {
            const Vector3 offset = points[i] - c.start;
            EXPECT_NEAR(glm::dot(offset, across), planar[i].x, 2e-5f * length) << i;
            EXPECT_NEAR(offset.y, planar[i].y, 2e-5f * length) << i;
            // The plane's heading comes from an arccosine in single precision,
            // good to about 4e-4 rad next to 0° and 180°.
            EXPECT_NEAR(glm::dot(offset, sideways), 0.0f, 4e-4f * span) << i;
        }
    }
}

// Compared without any tolerance: both ropes must be solved for the same positive span, with only
// the sign of x changed afterwards.
TEST(CatenaryShape, LeftwardRopeIsTheMirrorImageOfTheRightwardOne) {
    const auto right = Catenary::GetCurve({0, 0, 0}, {1, -0.25f, 0}, 1.4f, 16, Type::X);
    const auto left = Catenary::GetCurve({0, 0, 0}, {-1, -0.25f, 0}, 1.4f, 16, Type::X);
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(std::isfinite(left[i].x) && std::isfinite(left[i].y)) << i;
        EXPECT_EQ(left[i].x, -right[i].x) << i;
        EXPECT_EQ(left[i].y, right[i].y) << i;
        // Exactly zero. Turning the rope half a circle in single precision would leave a trace of
        // depth, as the sine of the float nearest to π is not 0.
        EXPECT_EQ(left[i].z, 0.0f) << i;
    }
}

// Through the whole three-dimensional path: a finely divided curve is as long
// as the rope.
TEST(CatenaryShape, DenseCurveIsAsLongAsTheRope) {
    struct Case {
        Vector3 start, end;
        float length;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, 1.2f},
        {{0, 2, 0}, {-0.7f, 0.2f, 0.9f}, 3.0f},
        {{1, 1, 1}, {3, 1.5f, -1}, 2.9f},
    };
    for (const Case& c : cases) {
        for (Type type : {Type::X, Type::Length}) {
            const auto points = Catenary::GetCurve(c.start, c.end, c.length, 400, type);
            // The polyline is a little shorter than the curve it samples; 400 points keep the loss
            // within 0.1 %.
            EXPECT_NEAR(PolylineLength(points), c.length, 1e-3 * c.length);
        }
    }
}

TEST(CatenaryShape, LengthDivisionSpacesPointsEvenlyAlongTheArc) {
    constexpr int kDiv = 64;
    const float length = 2.4f;
    const auto points = Catenary::GetCurve({0, 1, 0}, {1.2f, 0.6f, 1.2f}, length, kDiv, Type::Length);
    // 2.4 / 64 = 0.0375. The 62 intervals in the loop and the double one at the end make up the 64
    // steps, so the whole rope is used.
    const double step = length / kDiv;
    // Interior intervals are one arc step; the last one, up to the end, two.
    for (int i = 1; i < kDiv - 1; ++i) {
        EXPECT_NEAR(glm::length(points[i] - points[i - 1]), step, 2e-3 * step) << i;
    }
    EXPECT_NEAR(glm::length(points[kDiv - 1] - points[kDiv - 2]), 2 * step, 2e-3 * step);
}

// ---- the planar curve -------------------------------------------------------

TEST(CatenaryCurve, TaylorStartIsRefinedByNewton) {
    // a solves 2a × sinh(h / 2a) = length. With u = h / 2a, keeping u²/6 + u⁴/120 of the series
    // for sinh(u)/u and setting it to 1.2 − 1 gives u = 1.06561, so a = 0.5 / u = 0.46921. The
    // exact root is 0.46954, which the Newton steps must reach.
    EXPECT_NEAR(Curve::FInverseTaylor(0, 1, 1.2), 0.46921, 1e-5);
    const double a = Curve::SolveA(1, 0, 1.2);
    EXPECT_NEAR(a, 0.46954, 1e-5);
    EXPECT_LT(std::abs(Curve::F(a, 1, 1.2)), 1e-9);
    EXPECT_DOUBLE_EQ(Curve(1, 0, 1.2).a, a);
    // The height difference only shortens the effective length.
    EXPECT_DOUBLE_EQ(Curve::SolveA(1, 0.6, 1.2), Curve::SolveA(1, 0, std::sqrt(1.2 * 1.2 - 0.6 * 0.6)));
}

TEST(CatenaryCurve, NewtonGivesUpOnNegativeSpan) {
    // No real start value for h < 0: the result is not finite, and the
    // iteration stops instead of running on.
    EXPECT_FALSE(std::isfinite(Curve::FInverseNewton(0, -1, 1.2)));
}

TEST(CatenaryCurve, AsinhAndPowMatchTheLibrary) {
    for (double v : {-1e6, -3.5, -1.0, -1e-3, 0.0, 1e-3, 0.75, 2.0, 1e6}) {
        // The tolerance is absolute for results up to 1 and relative above. For v = -1e6 the plain
        // log(v + sqrt(v² + 1)) takes the difference of two nearly equal numbers, about 5e-7, and
        // loses far too many digits to pass.
        EXPECT_NEAR(Curve::Asinh(v), std::asinh(v), 1e-12 * std::max(1.0, std::abs(std::asinh(v)))) << v;
    }
    struct Case {
        double v;
        int n;
    };
    for (Case c : {Case{2, 0}, Case{2, 1}, Case{2, 2}, Case{2, 5}, Case{-3, 3}, Case{1.5, 10}, Case{0.5, 7}}) {
        EXPECT_DOUBLE_EQ(Curve::Pow(c.v, c.n), std::pow(c.v, c.n)) << c.v << "^" << c.n;
    }
}

// A planar rope from (0, 0) to (h, v). h must be positive and length greater than hypot(h, v), or
// there is no slack curve to solve: for SteepDrop the hypotenuse is 3.606 and the length 3.7. The
// name becomes part of the test's name, so it must be unique and made of letters and digits.
struct CurveCase {
    const char* name;
    double h, v, length;
};

// Carries no state; it ties the three TEST_P bodies to the case list below, and each body runs
// once for each of the eight cases.
class CatenaryCurveSolution : public testing::TestWithParam<CurveCase> {};

// Both ends and the length together fix one hanging curve, so these checks leave no room for a
// different solution.
TEST_P(CatenaryCurveSolution, PassesThroughBothEndsWithTheRopeLength) {
    const CurveCase& c = GetParam();
    const Curve curve(c.h, c.v, c.length);
    EXPECT_GT(curve.a, 0);
    EXPECT_NEAR(curve.Evaluate(0), 0, 1e-9 * c.length);
    EXPECT_NEAR(curve.Evaluate(c.h), c.v, 1e-9 * c.length);
    EXPECT_NEAR(ArcLength(curve, c.h), c.length, 1e-9 * c.length);

    // Cross-check the arc length by summing chords of the sampled curve.
    constexpr int kSamples = 20000;
    // Uses only Evaluate, so an error in the closed form of ArcLength cannot hide here.
    double sum = 0;
    for (int i = 0; i < kSamples; ++i) {
        const double x0 = c.h * i / kSamples, x1 = c.h * (i + 1) / kSamples;
        sum += std::hypot(x1 - x0, curve.Evaluate(x1) - curve.Evaluate(x0));
    }
    EXPECT_NEAR(sum, c.length, 1e-6 * c.length);
}

TEST_P(CatenaryCurveSolution, XForSInvertsTheArcLength) {
    const CurveCase& c = GetParam();
    const Curve curve(c.h, c.v, c.length);
    EXPECT_NEAR(curve.XForS(0), 0, 1e-9 * c.h);
    EXPECT_NEAR(curve.XForS(c.length), c.h, 1e-7 * c.h);
    // Below any x on the span, so the first comparison passes; from then on x must grow with the
    // arc.
    double previous = -1;
    for (int i = 1; i < 10; ++i) {
        const double arc = c.length * i / 10;
        const double x = curve.XForS(arc);
        EXPECT_GT(x, previous) << arc;
        EXPECT_NEAR(ArcLength(curve, x), arc, 1e-9 * c.length) << arc;
        previous = x;
    }
}

TEST_P(CatenaryCurveSolution, DividedPointsLieOnTheCurveAtTheirSteps) {
    const CurveCase& c = GetParam();
    const Curve curve(c.h, c.v, c.length);
    constexpr int kDiv = 16;
    // Only interior points are stored, so point i is found at index i − 1.
    std::vector<Vector2> byX(kDiv - 2), byLength(kDiv - 2);
    Catenary::GetCurveDividingByX(c.h, c.v, c.length, kDiv, byX);
    Catenary::GetCurveDividingByLength(c.h, c.v, c.length, kDiv, byLength);
    const double tolerance = 1e-6 * std::max(c.length, 1.0);
    for (int i = 1; i < kDiv - 1; ++i) {
        const Vector2 p = byX[i - 1];
        EXPECT_FLOAT_EQ(p.x, static_cast<float>(c.h * i / kDiv)) << i;
        // Evaluated at the stored float x, not at the exact h × i / 16: on a nearly vertical rope
        // the rounding of x alone would change the height noticeably.
        EXPECT_NEAR(p.y, curve.Evaluate(p.x), tolerance) << i;

        const Vector2 q = byLength[i - 1];
        EXPECT_NEAR(q.y, curve.Evaluate(q.x), tolerance) << i;
        // A wider tolerance, because x was rounded to float and on a steep part a small step in x
        // covers a long piece of rope.
        EXPECT_NEAR(ArcLength(curve, q.x), c.length * i / kDiv, 10 * tolerance) << i;
    }
}

// The cases reach from an excess length of 1e-5 on a span of 0.3 to a rope ten times its span, and
// the heights go both up and down.
INSTANTIATE_TEST_SUITE_P(
    Cases, CatenaryCurveSolution,
    testing::Values(CurveCase{"UnitSpan", 1, 0, 1.2}, CurveCase{"Rising", 1, 0.5, 1.3},
                    CurveCase{"Falling", 1, -0.5, 1.3}, CurveCase{"SteepDrop", 2, -3, 3.7},
                    CurveCase{"BarelySlack", 0.3, 0, 0.30001}, CurveCase{"VerySlack", 1, 0, 10},
                    CurveCase{"LargeScale", 50, 20, 60}, CurveCase{"NearlyVertical", 0.01, 2, 2.5}),
    [](const testing::TestParamInfo<CurveCase>& info) { return std::string(info.param.name); });

// ---- the per-rope object ----------------------------------------------------

TEST(CatenaryObject, UpdatePointsRefillsItsOwnArrayLikeGetCurve) {
    struct Case {
        Vector3 start, end;
        float length;
    };
    // Ropes of different kinds follow each other in one object, so a point left over from the
    // frame before would show up as a difference.
    const Case frames[] = {
        {{0, 0, 0}, {1, -0.5f, 0.3f}, 1.6f},  // slack
        {{0, 0, 0}, {1, -0.5f, 0.3f}, 1.0f},  // stretched
        {{0, 0, 0}, {0, -1, 0}, 1.5f},        // straight down
        {{0, 0, 0}, {-0.8f, -1, 0}, 1.5f},    // slack, leftward
    };
    for (Type type : {Type::X, Type::Length}) {
        Catenary catenary(16, type);
        EXPECT_EQ(catenary.Div(), 16);
        EXPECT_EQ(catenary.Type(), type);
        // Taken before the first update: the array must exist from construction on and stay where
        // it is, so that a pointer to it remains good across frames.
        const Vector3* storage = catenary.points().data();
        for (const Case& f : frames) {
            catenary.UpdatePoints(f.start, f.end, f.length);
            const auto expected = Catenary::GetCurve(f.start, f.end, f.length, 16, type);
            ASSERT_EQ(catenary.points().size(), 16u);
            EXPECT_EQ(catenary.points().data(), storage);
            // Bit for bit, since refilling must give just what GetCurve gives.
            for (int i = 0; i < 16; ++i) ExpectBitEqual(catenary.points()[i], expected[i], std::to_string(i));
        }
    }
}

}  // namespace
