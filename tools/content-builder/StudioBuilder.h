#pragma once
// The studio: ground (with its collider), back wall, the silhouette's two
// unit quads in a plane whose local x/y equal world x/y at the play
// position, and a marker for the main camera's pose.

#include "engine/core/GameObject.h"

namespace Tanglet::Content {

Engine::GameObject* BuildStudio();

}  // namespace Tanglet::Content
