#pragma once
// The rope: a stiff spring joint on the rope's own object (the anchor), a
// line renderer for the curve, a fitting at the anchor, and the two pieces
// shown after a cut (inactive until then). The fitting carries a kinematic
// body: the anchor-side piece hangs from it.

#include "engine/core/GameObject.h"

namespace Tanglet::Content {

Engine::GameObject* BuildRope();

}  // namespace Tanglet::Content
