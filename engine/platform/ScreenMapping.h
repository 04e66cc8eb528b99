#pragma once
// Where the screen image sits in a window and how window points map back
// to screen pixels. Pure arithmetic, shared by the window and its tests.

#include "engine/core/Math.h"

namespace Engine::ScreenMapping {

// The largest rectangle of the screen's aspect centred in the drawable
// (letterboxed), in drawable pixels with the origin at the bottom-left.
Rect FitRect(Vector2 screenSize, Vector2 drawableSize);

// A window point (top-left origin, y down, window units) to screen pixels
// (bottom-left origin, y up). Points in the letterbox bars land outside
// 0..screen size; callers decide whether to clamp.
Vector2 WindowToScreen(Vector2 windowPoint, Vector2 windowSize, Vector2 screenSize);

// Window size that shows a screen as large as fits in a fraction of the desktop.
Vector2Int FitWindow(Vector2Int screenSize, Vector2Int desktopSize, float desktopFraction);

}  // namespace Engine::ScreenMapping
