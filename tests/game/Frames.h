#pragma once
// The frame lengths the game's tests step by.

namespace Tanglet::Testing {

inline constexpr float kFrame = 1.0f / 60.0f;  // a display frame
inline constexpr float kStep = 0.02f;          // one physics step per frame

}  // namespace Tanglet::Testing
