/*
 * Turns a tween's linear progress into eased progress, with one formula per curve picked by a
 * single switch. Progress is clamped first, and the roots and powers below rely on that range.
 * Curves that need more than one expression share helpers: OutBounce serves the three bounce
 * curves, InOutPower the cubic, quartic and quintic InOut curves, and ElasticShift the three
 * elastic ones. Nothing is stored between calls, so the same arguments give the same result.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;

// Four parabolas of equal steepness, each shifted so that it meets its neighbour at height 1.
// Since k equals d x d, the first arc reaches exactly 1 at t = 1/d. The second is centred on 1.5/d
// with half width 0.5/d, so it dips to 0.75 and climbs 0.25 back to 1. Changing k or d alone opens
// gaps between the arcs.
float OutBounce(float t) {
    constexpr float k = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return k * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return k * t * t + 0.984375f;
}

// Phase shift that makes an elastic curve start (or end) on its rest value.
float ElasticShift(float& amplitude, float period) {
    // The negated test is needed because a comparison with NaN is false. An amplitude below 1
    // would also put 1 / amplitude outside the domain of asin. The amplitude is corrected through
    // the reference because the caller multiplies by it afterwards.
    if (!(amplitude >= 1.0f)) {  // NaN (default) and small amplitudes
        amplitude = 1.0f;
        return period / 4.0f;
    }
    // Makes amplitude x sin(shift x 2 pi / period) equal 1, which cancels the curve's offset at
    // its resting end. An amplitude of 2 gives asin(0.5), so the shift is a twelfth of the period.
    return period / kTwoPi * std::asin(1.0f / amplitude);
}

// The halves meet at 0.5 for any power. With power 3, t = 0.25 gives 4 x 0.015625 = 0.0625, and t
// = 0.75 gives 1 - 0.125 / 2 = 0.9375.
float InOutPower(float t, float power) {
    if (t < 0.5f) return std::pow(2.0f, power - 1.0f) * std::pow(t, power);
    return 1.0f - std::pow(-2.0f * t + 2.0f, power) / 2.0f;
}

}  // namespace

float EvaluateEase(Ease ease, float t, float param, float period) {
    t = std::clamp(t, 0.0f, 1.0f);
    // Only the Back curves use s. The elastic ones read param itself, because there it is an
    // amplitude and ElasticShift handles its NaN default.
    const float s = std::isnan(param) ? kBackOvershoot : param;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0f - std::cos(t * kPi * 0.5f);
        case Ease::OutSine: return std::sin(t * kPi * 0.5f);
        case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1.0f);
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2.0f - t);
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - (-2.0f * t + 2.0f) * (-2.0f * t + 2.0f) / 2.0f;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            const float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        case Ease::InOutCubic: return InOutPower(t, 3.0f);
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: {
            const float u = t - 1.0f;
            // u runs from -1 to 0, so an even power is positive and gets subtracted, while the odd
            // powers of OutCubic and OutQuint are negative and get added.
            return 1.0f - u * u * u * u;
        }
        case Ease::InOutQuart: return InOutPower(t, 4.0f);
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: {
            const float u = t - 1.0f;
            return u * u * u * u * u + 1.0f;
        }
        case Ease::InOutQuint: return InOutPower(t, 5.0f);
        // The power alone would give 2^-10, about 0.001, at t = 0, so the end point is pinned.
        // OutExpo does the same at t = 1.
        case Ease::InExpo: return t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
        case Ease::OutExpo: return t == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            if (t == 0.0f || t == 1.0f) return t;
            return t < 0.5f ? 0.5f * std::pow(2.0f, 20.0f * t - 10.0f)
                            : 0.5f * (2.0f - std::pow(2.0f, -20.0f * t + 10.0f));
        case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
        case Ease::InOutCirc:
            return t < 0.5f ? 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t))
                            : 0.5f * (std::sqrt(1.0f - (2.0f * t - 2.0f) * (2.0f * t - 2.0f)) + 1.0f);
        case Ease::InElastic: {
            if (t == 0.0f || t == 1.0f) return t;
            // A period of zero or less falls back to the default too, since the sine's argument is
            // divided by it.
            const float p = std::isnan(period) || period <= 0.0f ? 0.3f : period;
            float a = param;
            const float shift = ElasticShift(a, p);
            const float u = t - 1.0f;
            return -(a * std::pow(2.0f, 10.0f * u) * std::sin((u - shift) * kTwoPi / p));
        }
        case Ease::OutElastic: {
            if (t == 0.0f || t == 1.0f) return t;
            const float p = std::isnan(period) || period <= 0.0f ? 0.3f : period;
            float a = param;
            const float shift = ElasticShift(a, p);
            return a * std::pow(2.0f, -10.0f * t) * std::sin((t - shift) * kTwoPi / p) + 1.0f;
        }
        case Ease::InOutElastic: {
            if (t == 0.0f || t == 1.0f) return t;
            const float p = std::isnan(period) || period <= 0.0f ? 0.45f : period;
            float a = param;
            const float shift = ElasticShift(a, p);
            // u runs from -1 to 1, and both branches come to 0.5 at u = 0, thanks to the shift.
            const float u = 2.0f * t - 1.0f;
            if (u < 0.0f) return -0.5f * a * std::pow(2.0f, 10.0f * u) * std::sin((u - shift) * kTwoPi / p);
            return 0.5f * a * std::pow(2.0f, -10.0f * u) * std::sin((u - shift) * kTwoPi / p) + 1.0f;
        }
        // Dips below zero before rising: with the default overshoot, t = 0.5 gives 0.25 x (1.35079
        // - 1.70158), about -0.088. An overshoot of 0 leaves plain t cubed.
        case Ease::InBack: return t * t * ((s + 1.0f) * t - s);
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return u * u * ((s + 1.0f) * u + s) + 1.0f;
        }
        case Ease::InOutBack: {
            const float s2 = s * 1.525f;
            const float u = 2.0f * t;
            // Whatever s2 is, both halves give 0.5 at u = 1, so the overshoot can change without a
            // jump in the middle.
            if (u < 1.0f) return 0.5f * (u * u * ((s2 + 1.0f) * u - s2));
            const float v = u - 2.0f;
            return 0.5f * (v * v * ((s2 + 1.0f) * v + s2) + 2.0f);
        }
        // The in curve is the out curve turned around in both time and value.
        case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t)) : 0.5f * OutBounce(2.0f * t - 1.0f) + 0.5f;
    }
    // Reached only by a number outside the enum, for instance one cast from an integer; it then
    // acts as Linear.
    return t;
}

// Returns string literals, so the caller must not free them. A new curve needs a case both here
// and in EvaluateEase.
const char* ToString(Ease ease) {
    switch (ease) {
        case Ease::Linear: return "Linear";
        case Ease::InSine: return "InSine";
        case Ease::OutSine: return "OutSine";
        case Ease::InOutSine: return "InOutSine";
        case Ease::InQuad: return "InQuad";
        case Ease::OutQuad: return "OutQuad";
        case Ease::InOutQuad: return "InOutQuad";
        case Ease::InCubic: return "InCubic";
        case Ease::OutCubic: return "OutCubic";
        case Ease::InOutCubic: return "InOutCubic";
        case Ease::InQuart: return "InQuart";
        case Ease::OutQuart: return "OutQuart";
        case Ease::InOutQuart: return "InOutQuart";
        case Ease::InQuint: return "InQuint";
        case Ease::OutQuint: return "OutQuint";
        case Ease::InOutQuint: return "InOutQuint";
        case Ease::InExpo: return "InExpo";
        case Ease::OutExpo: return "OutExpo";
        case Ease::InOutExpo: return "InOutExpo";
        case Ease::InCirc: return "InCirc";
        case Ease::OutCirc: return "OutCirc";
        case Ease::InOutCirc: return "InOutCirc";
        case Ease::InElastic: return "InElastic";
        case Ease::OutElastic: return "OutElastic";
        case Ease::InOutElastic: return "InOutElastic";
        case Ease::InBack: return "InBack";
        case Ease::OutBack: return "OutBack";
        case Ease::InOutBack: return "InOutBack";
        case Ease::InBounce: return "InBounce";
        case Ease::OutBounce: return "OutBounce";
        case Ease::InOutBounce: return "InOutBounce";
    }
    return "Unknown";
}

}  // namespace Engine
