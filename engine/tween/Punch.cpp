/*
 * Finds the swing that a given time falls in, then eases from the point where that swing starts to
 * the point where it ends.
 */
#include "engine/tween/Punch.h"

#include <algorithm>

namespace Engine {

int PunchShape::SwingCount() const {
    const int n = static_cast<int>(static_cast<float>(vibrato) * duration);
    // The fraction is dropped: vibrato 10 over 0.35 seconds gives 3 swings. Two is the least that
    // can go out and come back.
    return std::max(n, 2);
}

Vector3 PunchShape::OffsetAt(float time) const {
    const int n = SwingCount();
    const float bounce = std::clamp(elasticity, 0.0f, 1.0f);
    // End point of swing i, with -1 standing for the start value. For n = 4 the shares are 1,
    // -0.75 x bounce, 0.5 and 0.
    const auto reach = [&](int i) -> Vector3 {
        if (i < 0 || i == n - 1) return Vector3(0.0f);
        const float share = static_cast<float>(n - i) / static_cast<float>(n);
        return punch * (i % 2 == 1 ? -share * bounce : share);
    };
    if (duration <= 0.0f) return Vector3(0.0f);
    // Swing k ends at duration x (k + 1)(k + 2) / (n (n + 1)).
    const double denominator = static_cast<double>(n) * (n + 1);
    const double t = std::clamp(static_cast<double>(time), 0.0, static_cast<double>(duration));
    int k = 0;
    double begin = 0;
    double end = duration * 2.0 / denominator;
    // For n = 4 and one second, swings end at 0.1, 0.3, 0.6 and 1.
    while (k < n - 1 && t > end) {
        ++k;
        begin = end;
        end = duration * (k + 1.0) * (k + 2.0) / denominator;
    }
    const double length = end - begin;
    const float u = length > 0 ? static_cast<float>((t - begin) / length) : 1.0f;
    const float e = EvaluateEase(ease, u, easeParameter, easePeriod);
    const Vector3 from = reach(k - 1);
    return from + (reach(k) - from) * e;
}

}  // namespace Engine
