#pragma once
// Easing curves: map a tween's progress (0..1) to how far the value has gone
// (0 at 0 and 1 at 1; Back and Elastic overshoot, Bounce rebounds).

#include <cstdint>
#include <limits>

namespace Engine {

enum class Ease : int32_t {
    Linear = 0,
    InSine = 1,
    OutSine = 2,
    InOutSine = 3,
    InQuad = 4,
    OutQuad = 5,
    InOutQuad = 6,
    InCubic = 7,
    OutCubic = 8,
    InOutCubic = 9,
    InQuart = 10,
    OutQuart = 11,
    InOutQuart = 12,
    InQuint = 13,
    OutQuint = 14,
    InOutQuint = 15,
    InExpo = 16,
    OutExpo = 17,
    InOutExpo = 18,
    InCirc = 19,
    OutCirc = 20,
    InOutCirc = 21,
    InElastic = 22,
    OutElastic = 23,
    InOutElastic = 24,
    InBack = 25,
    OutBack = 26,
    InOutBack = 27,
    InBounce = 28,
    OutBounce = 29,
    InOutBounce = 30,
};

const char* ToString(Ease ease);

// "Use the curve's own default" for the shape parameters below.
inline constexpr float kDefaultEaseParameter = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kBackOvershoot = 1.70158f;

// t is clamped to 0..1. overshootOrAmplitude: Back's overshoot (default
// 1.70158) or Elastic's amplitude (default 1, values below 1 count as 1);
// period: Elastic's period in units of the duration (default 0.3, InOut 0.45).
float EvaluateEase(Ease ease, float t, float overshootOrAmplitude = kDefaultEaseParameter,
                   float period = kDefaultEaseParameter);

}  // namespace Engine
