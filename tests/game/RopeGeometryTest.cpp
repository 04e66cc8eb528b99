/*
 * Checks the plane geometry that decides whether a stroke or a tap hits a rope: the cross product,
 * the strict crossing test and the distance from a point to a segment. The cases are tables of
 * small whole numbers whose results can be worked out by hand, with most of the weight on
 * touching, parallel and zero-length input.
 */
#include "game/Rope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Engine::Vector2;
using Tanglet::Rope;

TEST(RopeGeometry, CrossIsTheZOfTheCrossProduct) {
    EXPECT_FLOAT_EQ(Rope::Cross({1, 0}, {0, 1}), 1.0f);
    EXPECT_FLOAT_EQ(Rope::Cross({0, 1}, {1, 0}), -1.0f);
    EXPECT_FLOAT_EQ(Rope::Cross({2, 3}, {4, 6}), 0.0f);
    // 3 * 5 - (-2) * 1 = 17, which catches a wrong sign in the second product.
    EXPECT_FLOAT_EQ(Rope::Cross({3, -2}, {1, 5}), 17.0f);
}

// Two segments cross only where the inside of one passes through the inside of the other. Touching
// at an end point, lying on the same line or having no length does not count.
TEST(RopeGeometry, CrossingIsStrict) {
    struct Case {
        const char* name;
        Vector2 p1, p2, q1, q2;
        bool crossing;
    };
    const Case cases[] = {
        {"an X", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
        {"the stroke reversed", {2, 2}, {0, 0}, {0, 2}, {2, 0}, true},
        {"a stroke across a vertical rope", {-1, 5}, {1, 5}, {0, 0}, {0, 10}, true},
        {"the stroke ends on the rope", {-1, 5}, {0, 5}, {0, 0}, {0, 10}, false},
        {"the stroke starts on the rope", {0, 5}, {1, 5}, {0, 0}, {0, 10}, false},
        {"the stroke meets the rope's end point", {-1, 10}, {1, 10}, {0, 0}, {0, 10}, false},
        {"ends touching end to end", {0, 0}, {1, 1}, {1, 1}, {2, 0}, false},
        {"collinear overlap", {0, 0}, {2, 0}, {1, 0}, {3, 0}, false},
        {"parallel", {0, 0}, {2, 0}, {0, 1}, {2, 1}, false},
        {"short of the rope", {-3, 5}, {-1, 5}, {0, 0}, {0, 10}, false},
        {"beyond the rope's end", {-1, 11}, {1, 11}, {0, 0}, {0, 10}, false},
        {"a point stroke on the rope", {0, 5}, {0, 5}, {0, 0}, {0, 10}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rope::IsCrossing(c.p1, c.p2, c.q1, c.q2), c.crossing) << c.name;
        // Which segment is the stroke and which the rope does not matter.
        EXPECT_EQ(Rope::IsCrossing(c.q1, c.q2, c.p1, c.p2), c.crossing) << c.name << " (swapped)";
    }
}

TEST(RopeGeometry, DistanceToASegment) {
    struct Case {
        const char* name;
        Vector2 point, a, b;
        float distance;
    };
    // Past either end the distance is measured to the end point, not to the endless line: (3, 14)
    // is 3 beside and 4 beyond (0, 10), giving 5. For the slanted segment the nearest point is (1,
    // 1).
    const Case cases[] = {
        {"beside the middle", {3, 5}, {0, 0}, {0, 10}, 3.0f},
        {"before the start", {0, -4}, {0, 0}, {0, 10}, 4.0f},
        {"diagonally before the start", {-3, -4}, {0, 0}, {0, 10}, 5.0f},
        {"past the end", {3, 14}, {0, 0}, {0, 10}, 5.0f},
        {"on the segment", {0, 7}, {0, 0}, {0, 10}, 0.0f},
        {"at the start point", {0, 0}, {0, 0}, {0, 10}, 0.0f},
        {"beside a slanted segment", {0, 2}, {0, 0}, {2, 2}, std::sqrt(2.0f)},
    };
    for (const Case& c : cases) EXPECT_NEAR(Rope::Distance(c.point, c.a, c.b), c.distance, 1e-5f) << c.name;
}

TEST(RopeGeometry, ACollapsedSegmentIsNeverNearest) {
    const float d = Rope::Distance({1, 1}, {0, 0}, {0, 0});
    EXPECT_TRUE(std::isnan(d));
    // Any ordered comparison with NaN is false, so a search that keeps a distance only when it is
    // smaller than the best so far passes over a collapsed segment without a special case.
    EXPECT_FALSE(d < std::numeric_limits<float>::max());
}

}  // namespace
