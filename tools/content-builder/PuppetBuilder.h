#pragma once
// The puppet as an object hierarchy: "Marionette" with one child per body
// (flat, so every body's local pose is relative to the puppet's root), the
// joints on the child side of each pair, and the two skinned renderers.

#include "engine/core/GameObject.h"

namespace Tanglet::Content {

// A new detached hierarchy in its bind pose, the pelvis centre at the origin.
Engine::GameObject* BuildMarionette();

}  // namespace Tanglet::Content
