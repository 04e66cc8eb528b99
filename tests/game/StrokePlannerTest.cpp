#include "game/StrokePlanner.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Engine::Vector2;
using Tanglet::CrossesCurve;
using Tanglet::NearCurve;
using Tanglet::PlanStroke;
using Tanglet::Stroke;
using Tanglet::StrokeRules;

// A vertical rope of 16 points at x from y = 100 to y = 400.
std::vector<Vector2> Vertical(float x) {
    std::vector<Vector2> curve;
    for (int i = 0; i < 16; ++i) curve.emplace_back(x, 100.0f + 20.0f * float(i));
    return curve;
}

// A rope that comes in from the right and bends down next to the target only
// below y = 260: beside the upper half of the target there is room.
std::vector<Vector2> Beside(float x, float fromY) {
    return {{x + 200.0f, fromY}, {x, fromY - 20.0f}, {x, 80.0f}};
}

TEST(StrokePlanner, FindsTheStrokeTheRulesAllow) {
    struct Case {
        const char* name;
        std::vector<std::vector<Vector2>> avoid;
        StrokeRules rules;
        bool found;
        float length;  // of the stroke found (0: any)
    };
    StrokeRules oneWay;
    oneWay.bothDirections = false;
    StrokeRules noRight;  // nothing may be pressed right of x = 200 (an interface panel there)
    noRight.mayStartAt = [](Vector2 p) { return p.x < 200.0f; };
    StrokeRules noRightOneWay = noRight;  // one way is from the right on a rope drawn upward
    noRightOneWay.bothDirections = false;
    StrokeRules middleOnly;
    middleOnly.positions = 1;
    StrokeRules endOnScreen;  // the screen ends at x = 210
    endOnScreen.mayEndAt = [](Vector2 p) { return p.x < 210.0f; };
    StrokeRules clear12;
    clear12.clearance = 12.0f;
    const std::vector<Case> cases = {
        {"a lone rope: the longest sweep", {}, {}, true, 72.0f},
        {"a lone rope, one direction", {}, oneWay, true, 72.0f},
        {"ropes 20 px either side: a short sweep", {Vertical(180), Vertical(220)}, {}, true, 36.0f},
        {"ropes 5 px either side: no stroke", {Vertical(195), Vertical(205)}, {}, false, 0},
        {"a rope 30 px on the right: a sweep from the right stops short of it", {Vertical(230)}, {}, true, 39.0f},
        {"presses right of the rope are taken: from the left", {}, noRight, true, 72.0f},
        {"presses right taken and only from the right: none", {}, noRightOneWay, false, 0},
        {"the release must stay left of 210: a stroke that stops 3 px past", {}, endOnScreen, true, 0},
        {"the middle blocked, only the middle tried", {Beside(200, 300)}, middleOnly, false, 0},
        {"the middle blocked, every place tried", {Beside(200, 300)}, {}, true, 0},
        {"12 px clearance from a rope 20 px away: only from the far side", {Vertical(220)}, clear12, true, 0},
        {"12 px clearance between ropes 20 px either side: none", {Vertical(180), Vertical(220)}, clear12, false, 0},
    };
    const std::vector<Vector2> target = Vertical(200);
    for (const Case& c : cases) {
        const std::optional<Stroke> s = PlanStroke(target, c.avoid, c.rules);
        ASSERT_EQ(s.has_value(), c.found) << c.name;
        if (!s) continue;
        EXPECT_TRUE(CrossesCurve(s->start, s->end, target)) << c.name;
        for (const auto& other : c.avoid) EXPECT_FALSE(NearCurve(s->start, s->end, other, c.rules.clearance)) << c.name;
        if (c.rules.mayStartAt) {
            EXPECT_TRUE(c.rules.mayStartAt(s->start)) << c.name;
        }
        if (c.rules.mayEndAt) {
            EXPECT_TRUE(c.rules.mayEndAt(s->end)) << c.name;
        }
        if (c.length > 0) {
            EXPECT_NEAR(glm::length(s->end - s->start), c.length, 0.01f) << c.name;
        }
    }
}

TEST(StrokePlanner, NoStrokeForACurveWithoutSegments) {
    const std::vector<Vector2> one = {{5, 5}};
    EXPECT_FALSE(PlanStroke(one, {}, {}).has_value());
    EXPECT_FALSE(PlanStroke({}, {}, {}).has_value());
}

TEST(StrokePlanner, NearCurveCountsCrossingsAndTheMargin) {
    const std::vector<Vector2> rope = Vertical(200);
    EXPECT_TRUE(NearCurve({190, 210}, {210, 210}, rope, 0.0f));   // crosses
    EXPECT_FALSE(NearCurve({150, 200}, {190, 200}, rope, 0.0f));  // 10 px short
    EXPECT_TRUE(NearCurve({150, 200}, {190, 200}, rope, 12.0f));
    EXPECT_FALSE(NearCurve({150, 200}, {190, 200}, rope, 8.0f));
    EXPECT_TRUE(NearCurve({190, 405}, {190, 420}, rope, 12.0f));  // near the rope's end point
}

}  // namespace
