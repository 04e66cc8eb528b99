#pragma once
// Where a finger stroke cuts one rope and no other: the one answer the player
// bot, the validation and the authoring stage share. A stroke is a straight
// line across the rope's curve on screen, tried at places from the curve's
// middle outward, longest shape first; it must cross the rope and must not
// cross any curve it is told to avoid, and its ends must satisfy the rules'
// tests (on screen, not over the interface, ...).

#include "engine/core/Math.h"
#include "engine/render/CameraMath.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace Tanglet {

class Level;
class Rope;

struct Stroke {
    Engine::Vector2 start{0.0f};
    Engine::Vector2 end{0.0f};
};

struct StrokeRules {
    // Pixels from the curve to the press; a finger that sweeps far is tried
    // first, a short flick between close ropes last.
    std::vector<float> reaches{36.0f, 18.0f, 9.0f};
    // Pixels past the curve to the release: the whole reach (a sweep through
    // the rope), then this much (a stroke that stops just past it).
    float shortOvershoot = 3.0f;
    // Pixels the stroke keeps from every curve it avoids: room for ropes
    // that still swing while the stroke is drawn.
    float clearance = 0.0f;
    // Also from the other side of the curve.
    bool bothDirections = true;
    // Places along the curve, from its middle outward; 0: every segment.
    int positions = 0;
    // Where a stroke may be pressed and released; empty: anywhere.
    std::function<bool(Engine::Vector2)> mayStartAt;
    std::function<bool(Engine::Vector2)> mayEndAt;
};

// A stroke across `target` (a curve on screen, pixels) that crosses no curve
// of `avoid`; none when the rules leave no such stroke.
std::optional<Stroke> PlanStroke(std::span<const Engine::Vector2> target,
                                 std::span<const std::vector<Engine::Vector2>> avoid, const StrokeRules& rules);

// The same for a rope of the level seen through the camera, avoiding every
// other rope of the level that is still intact.
std::optional<Stroke> PlanStroke(const Level& level, const Rope& rope, const Engine::CameraParameters& camera,
                                 const StrokeRules& rules);

// Whether the segment a–b strictly crosses the curve.
bool CrossesCurve(Engine::Vector2 a, Engine::Vector2 b, std::span<const Engine::Vector2> curve);
// Whether the segment a–b crosses the curve or comes closer to it than `margin` pixels.
bool NearCurve(Engine::Vector2 a, Engine::Vector2 b, std::span<const Engine::Vector2> curve, float margin);

}  // namespace Tanglet
