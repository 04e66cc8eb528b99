#pragma once
// Input as events, drained once per frame from the window. One pointer only
// (the mouse, or the first finger); positions are screen pixels with the
// origin at the bottom-left, in the screen resolution, not the window's.

#include "engine/core/Math.h"

#include <cstdint>

namespace Engine {

enum class InputEventType : int32_t {
    PointerDown = 0,
    PointerMove = 1,  // also while no button is held (hover)
    PointerUp = 2,
    KeyDown = 3,
    KeyUp = 4,
    Pause = 5,   // focus lost or minimised
    Resume = 6,  // focus or window back
    Quit = 7,
};

// Keys outside printable ASCII; printable keys use their lower-case code point.
namespace Key {
inline constexpr int32_t Unknown = 0;
inline constexpr int32_t Backspace = 8;
inline constexpr int32_t Tab = 9;
inline constexpr int32_t Return = 13;
inline constexpr int32_t Escape = 27;
inline constexpr int32_t Space = 32;
inline constexpr int32_t Delete = 127;
inline constexpr int32_t Left = 0x1000;
inline constexpr int32_t Right = 0x1001;
inline constexpr int32_t Up = 0x1002;
inline constexpr int32_t Down = 0x1003;
inline constexpr int32_t F1 = 0x1100;  // F1 + n - 1 for Fn, up to F12
}  // namespace Key

struct InputEvent {
    InputEventType type = InputEventType::PointerMove;
    Vector2 position{0.0f};  // pointer events: screen pixels
    bool pressed = false;    // pointer events: whether the button is held after this event
    int32_t key = Key::Unknown;
};

const char* ToString(InputEventType type);

}  // namespace Engine
