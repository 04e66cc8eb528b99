/*
 * Maps each input event type to a string literal that the caller must not free.
 */
#include "engine/core/InputEvent.h"

namespace Engine {

const char* ToString(InputEventType type) {
    switch (type) {
        case InputEventType::PointerDown: return "PointerDown";
        case InputEventType::PointerMove: return "PointerMove";
        case InputEventType::PointerUp: return "PointerUp";
        case InputEventType::KeyDown: return "KeyDown";
        case InputEventType::KeyUp: return "KeyUp";
        case InputEventType::Pause: return "Pause";
        case InputEventType::Resume: return "Resume";
        case InputEventType::Quit: return "Quit";
    }
    // Reached only by a value outside the enumerators, such as 8 cast to the type.
    return "Unknown";
}

}  // namespace Engine
