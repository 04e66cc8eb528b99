/*
 * Assembles a rope object with its spring, its line, a ball fitting at the anchor and two dormant
 * cut pieces. Each piece is a pair of siblings under the rope: a light body that carries the line,
 * and a kinematic hook whose spring tethers that body. The builder wires the components together
 * by pointer, so each one is created before the component that refers to it. Lengths, anchors and
 * the target's body are only placeholders or unset here.
 */
#include "tools/content-builder/RopeBuilder.h"

#include "engine/core/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "game/Rope.h"
#include "tools/content-builder/Authoring.h"
#include "tools/content-builder/ContentLook.h"
#include "tools/content-builder/PuppetDesign.h"

namespace Tanglet::Content {

using namespace Engine;

namespace {

constexpr float kLineWidth = 0.045f;  // m
// A cut piece's free end: light and a little damped, so it swings out within its fade.
constexpr float kPieceEndMass = 0.05f;  // kg
constexpr float kPieceEndDrag = 0.8f;
constexpr float kTetherSpring = 400.0f;  // N/m
constexpr float kTetherDamper = 0.5f;    // N*s/m

}  // namespace

LineRenderer& AddRopeLine(GameObject& object, float width) {
    auto& line = object.AddComponent<LineRenderer>();
    line.SetUseWorldSpace(false);
    line.SetWidth(width);
    line.SetSharedMaterial(Resources::Load<Material>(MaterialPaths::kRope));
    line.SetShadowCastingMode(ShadowCastingMode::Off);
    return line;
}

namespace {

// The fitting gets no collider or body here; BuildRope adds a body to the one at the anchor.
MeshRenderer& AddFitting(GameObject& parent, const char* name, float size) {
    GameObject* fitting = NewObject(name, &parent);
    auto& renderer = fitting->AddComponent<MeshRenderer>();
    renderer.SetPrimitive(PrimitiveType::Sphere);
    renderer.SetSize(Vector3(size));
    renderer.SetSharedMaterial(Resources::Load<Material>(MaterialPaths::kFitting));
    return renderer;
}


}  // namespace

// The piece's own joint only records where it hangs (it pulls nothing); the
// tether from its kinematic hook is what holds the falling end.
Rope& AddCutPiece(GameObject& rope, const char* name, Rigidbody* connected, float lineWidth, float knotSize,
                  float maxDistance) {
    GameObject* piece = NewObject(name, &rope);
    auto& end = piece->AddComponent<Rigidbody>();
    end.SetMass(kPieceEndMass);
    end.SetDrag(kPieceEndDrag);
    auto& joint = piece->AddComponent<SpringJoint>();
    joint.SetSpring(0.0f);
    joint.SetDamper(0.0f);
    joint.SetAutoConfigureConnectedAnchor(false);
    joint.SetConnectedBody(connected);
    joint.SetMaxDistance(maxDistance);
    auto& line = AddRopeLine(*piece, lineWidth);
    auto& knot = AddFitting(*piece, "Knot", knotSize);
    auto& component = piece->AddComponent<Rope>();
    // A piece uses the same component as the whole rope, but with null for its two cut pieces, so
    // the nesting ends here.
    component.SetReferences(&line, &joint, nullptr, nullptr, &knot);
    piece->SetActive(false);

    // The hook is a child of the rope, not of the piece. Activating one therefore does not
    // activate the other, and both have to be switched on for the piece to hang.
    GameObject* hook = NewObject(std::string(name) + "Hook", &rope);
    auto& hookBody = hook->AddComponent<Rigidbody>();
    // Kinematic and without gravity, the hook is not moved by the pull of the tether, so only the
    // light end swings.
    hookBody.SetIsKinematic(true);
    hookBody.SetUseGravity(false);
    auto& tether = hook->AddComponent<SpringJoint>();
    tether.SetSpring(kTetherSpring);
    tether.SetDamper(kTetherDamper);
    tether.SetAutoConfigureConnectedAnchor(false);
    tether.SetConnectedBody(&end);
    tether.SetMaxDistance(maxDistance);
    component.SetHook(&hookBody);
    hook->SetActive(false);
    return component;
}

GameObject* BuildRope() {
    GameObject* rope = NewObject("Rope");
    auto& joint = rope->AddComponent<SpringJoint>();
    joint.SetSpring(kRopeSpring);
    joint.SetDamper(kRopeDamper);
    joint.SetAutoConfigureConnectedAnchor(false);
    joint.SetMaxDistance(1.0f);
    auto& line = AddRopeLine(*rope, kLineWidth);
    auto& fitting = AddFitting(*rope, "Anchor", 0.16f);
    // This body must exist before CutOrigin is built, because that piece is connected to it.
    auto& anchorBody = fitting.GetGameObject().AddComponent<Rigidbody>();
    anchorBody.SetIsKinematic(true);
    anchorBody.SetUseGravity(false);
    Rope& origin = AddCutPiece(*rope, "CutOrigin", &anchorBody, kLineWidth, 0.05f, 0.5f);
    // The target side has no connected body yet: which body the rope holds is not known in this
    // builder.
    Rope& target = AddCutPiece(*rope, "CutTarget", nullptr, kLineWidth, 0.05f, 0.5f);
    rope->AddComponent<Rope>().SetReferences(&line, &joint, &origin, &target, &fitting);
    // Comes after both pieces and their hooks are attached, so that the recursion reaches them
    // too.
    SetLayerRecursively(*rope, Layers::NameToLayer("Rope"));
    return rope;
}

}  // namespace Tanglet::Content
