/*
 * Searches for a straight stroke that crosses one curve and stays clear of others. The rope
 * version of PlanStroke projects the target and the other uncut ropes to screen curves and passes
 * them to the curve version. That one generates candidates in order of preference, and the first
 * to pass all tests wins. CrossesCurve and NearCurve are those geometric tests, and they work on
 * plain point lists in pixels.
 */
#include "game/StrokePlanner.h"

#include "game/Level.h"
#include "game/Rope.h"

#include <algorithm>
#include <cmath>

namespace Tanglet {

using Engine::Vector2;

bool CrossesCurve(Vector2 a, Vector2 b, std::span<const Vector2> curve) {
    // Starting at 1 makes a curve of no points or one point simply uncrossed.
    for (size_t k = 1; k < curve.size(); ++k)
        if (Rope::IsCrossing(a, b, curve[k - 1], curve[k])) return true;
    return false;
}

namespace {

// Point to segment, a zero-length segment as its point.
float PointToSegment(Vector2 p, Vector2 a, Vector2 b) {
    const float d = Rope::Distance(p, a, b);
    // A NaN must not reach the minimum in NearCurve: compared with the margin it gives false, and
    // a close curve could pass as clear.
    return std::isnan(d) ? glm::length(p - a) : d;
}

}  // namespace

bool NearCurve(Vector2 a, Vector2 b, std::span<const Vector2> curve, float margin) {
    // Needed on its own, because two segments that cross can have all four ends far from each
    // other.
    if (CrossesCurve(a, b, curve)) return true;
    if (margin <= 0.0f) return false;
    for (size_t k = 1; k < curve.size(); ++k) {
        const Vector2 c = curve[k - 1], d = curve[k];
        // Segments that do not cross are nearest at one of the four ends.
        const float nearest = std::min({PointToSegment(a, c, d), PointToSegment(b, c, d), PointToSegment(c, a, b),
                                        PointToSegment(d, a, b)});
        // A distance of exactly the margin is still allowed.
        if (nearest < margin) return true;
    }
    return false;
}

std::optional<Stroke> PlanStroke(std::span<const Vector2> target, std::span<const std::vector<Vector2>> avoid,
                                 const StrokeRules& rules) {
    const int n = static_cast<int>(target.size());
    if (n < 2) return std::nullopt;
    // Twice the point count is enough steps to reach both ends of the curve from its middle.
    const int places = rules.positions > 0 ? std::min(rules.positions, 2 * n) : 2 * n;
    auto allowed = [&](const Stroke& s) {
        if (rules.mayStartAt && !rules.mayStartAt(s.start)) return false;
        if (rules.mayEndAt && !rules.mayEndAt(s.end)) return false;
        if (!CrossesCurve(s.start, s.end, target)) return false;
        for (const std::vector<Vector2>& other : avoid)
            if (NearCurve(s.start, s.end, other, rules.clearance)) return false;
        return true;
    };
    for (const float reach : rules.reaches) {
        // Each reach is tried along all places with the full overshoot first, then with the short
        // one: 36 before and 36 past the curve, then 36 and 3.
        for (const float overshoot : {reach, std::min(reach, rules.shortOvershoot)}) {
            // The middle segment, then one before it, one after it, ...
            for (int step = 0, tried = 0; step < 2 * n && tried < places; ++step) {
                // With n = 6 the steps give k = 3, 2, 4, 1, 5; the next ones, 0 and 6, name no
                // segment and are skipped without counting as a place.
                const int k = n / 2 + ((step % 2) ? -(step + 1) / 2 : step / 2);
                if (k < 1 || k >= n) continue;
                ++tried;
                const Vector2 a = target[size_t(k - 1)], b = target[size_t(k)];
                const Vector2 along = b - a;
                const float length = glm::length(along);
                // Too short to give a direction; dividing by its length would blow up. It still
                // uses up a place.
                if (length < 1e-3f) continue;
                const Vector2 across = Vector2(-along.y, along.x) / length;
                const Vector2 mid = (a + b) * 0.5f;
                for (const float side : {1.0f, -1.0f}) {
                    if (side < 0.0f && !rules.bothDirections) break;
                    const Stroke s{mid - across * (side * reach), mid + across * (side * overshoot)};
                    if (allowed(s)) return s;
                }
            }
            // Both overshoots are equal here, so a second pass would repeat the same strokes.
            if (overshoot == reach && rules.shortOvershoot >= reach) break;
        }
    }
    return std::nullopt;
}

std::optional<Stroke> PlanStroke(const Level& level, const Rope& rope, const Engine::CameraParameters& camera,
                                 const StrokeRules& rules) {
    if (rope.HasBeenCut()) return std::nullopt;
    std::vector<Vector2> target;
    rope.ScreenCurve(camera, target);
    std::vector<std::vector<Vector2>> others;
    for (const Engine::Ref<Rope>& r : level.Ropes()) {
        // Empty references, the target itself and ropes already cut put no limit on the stroke.
        if (!r || r.Get() == &rope || r->HasBeenCut()) continue;
        others.emplace_back();
        r->ScreenCurve(camera, others.back());
    }
    return PlanStroke(target, others, rules);
}

}  // namespace Tanglet
