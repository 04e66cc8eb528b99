#pragma once
// Where things stand in a studio at its play position (the origin), in
// metres: the floor the puppet falls onto, the back wall, the silhouette
// plane, and the main camera's pose that frames a level on a 9:16 screen.

#include "engine/core/Math.h"

namespace Tanglet::Content {

inline constexpr float kGroundY = -1.6f;
inline constexpr float kWallZ = 3.0f;
inline constexpr float kSilhouetteZ = 2.2f;
inline constexpr Engine::Vector3 kCameraPosition{0.0f, 1.3f, -8.8f};
inline constexpr float kCameraFieldOfView = 45.0f;  // vertical, degrees

}  // namespace Tanglet::Content
