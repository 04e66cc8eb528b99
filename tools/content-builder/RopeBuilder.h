#pragma once
// The rope: a stiff spring joint on the rope's own object (the anchor), a
// line renderer for the curve, a fitting at the anchor, and the two pieces
// shown after a cut (inactive until then). The fitting carries a kinematic
// body: the anchor-side piece hangs from it.

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "game/Rope.h"

namespace Tanglet::Content {

Engine::GameObject* BuildRope();

// The curve's line renderer of a rope or string, in the object's own space.
Engine::LineRenderer& AddRopeLine(Engine::GameObject& object, float width);
// An inactive cut piece below a rope: a light body for its free end, a
// spring joint that records where it hangs and exerts nothing, its line, a
// knot, and beside it the piece's kinematic hook with the tether.
Rope& AddCutPiece(Engine::GameObject& rope, const char* name, Engine::Rigidbody* connected, float lineWidth,
                  float knotSize, float maxDistance);

}  // namespace Tanglet::Content
