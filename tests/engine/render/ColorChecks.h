#pragma once
// What a read-back pixel counts as, shared by the drawing tests.

#include "engine/core/Math.h"

namespace Engine::Testing {

inline bool IsRed(const Color& c) { return c.r > 0.5f && c.g < 0.3f && c.b < 0.3f; }

}  // namespace Engine::Testing
