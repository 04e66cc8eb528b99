#pragma once
// The shape of a punch: a jolt by `punch` that swings back and forth with
// shrinking reach and settles on the start value. The time is cut into
// max(2, int(vibrato x duration)) swings, each longer than the one before
// (the i-th lasts in proportion to i); swing i heads for punch x (n - i) / n,
// on the far side (scaled by elasticity, 0..1) every other swing, and the
// last swing returns to zero. The ease shapes each swing.

#include "engine/core/Math.h"
#include "engine/tween/Ease.h"

namespace Engine {

struct PunchShape {
    Vector3 punch{0.0f};
    float duration = 0;  // seconds
    int vibrato = 10;
    float elasticity = 1;
    Ease ease = Ease::OutQuad;
    float easeParameter = kDefaultEaseParameter;
    float easePeriod = kDefaultEaseParameter;

    int SwingCount() const;
    // Offset from the start value at `time` seconds into the punch.
    Vector3 OffsetAt(float time) const;
};

}  // namespace Engine
