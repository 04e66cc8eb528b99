/*
 * Assembles the marionette from the design tables: one rigid body per part, joints between them,
 * and two skinned renderers that draw the result. Part names tie it together, since joints and
 * renderer parts find their bones under the root by the names the bodies were given. The bodies
 * therefore have to exist before anything else is added. Pivots and part centres share one
 * coordinate space, and subtracting a centre from a pivot gives the bone-local point used for both
 * the joint anchor and the ball drawn there.
 */
#include "tools/content-builder/PuppetBuilder.h"

#include "engine/core/Layers.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/Marionette.h"
#include "tools/content-builder/Authoring.h"
#include "tools/content-builder/ContentLook.h"
#include "tools/content-builder/PuppetDesign.h"

namespace Tanglet::Content {

using namespace Engine;

namespace {

std::shared_ptr<Material> LoadMaterial(const char* path) { return Resources::Load<Material>(path); }

// Makes one bone: an object at the part's centre, with its body and collider on the same object.
// Its name is the key for the later Find calls, so it must match the names used in the joint
// table.
void AddBody(GameObject& root, const PuppetPart& part) {
    GameObject* bone = NewObject(std::string(part.name), &root, part.center);
    auto& body = bone->AddComponent<Rigidbody>();
    body.SetMass(part.mass);
    body.SetDrag(kPuppetDrag);
    body.SetAngularDrag(kPuppetAngularDrag);
    body.SetMaxAngularVelocity(kPuppetMaxAngularSpeed);
    // A sphere uses the radius alone; the part's height matters only for capsules.
    if (part.shape == PuppetShape::Sphere) {
        bone->AddComponent<SphereCollider>().SetRadius(part.radius);
    } else {
        auto& capsule = bone->AddComponent<CapsuleCollider>();
        capsule.SetRadius(part.radius);
        capsule.SetHeight(part.height);
    }
}

SoftJointLimit Limit(float degrees) {
    SoftJointLimit limit;
    limit.limit = degrees;
    return limit;
}

// Puts the joint on the owner's bone and connects it to the other body. Both names must belong to
// bones already built, because the lookups are dereferenced unchecked.
void AddJoint(GameObject& root, const PuppetJoint& design) {
    GameObject& owner = root.GetTransform().Find(design.owner)->GetGameObject();
    GameObject& parent = root.GetTransform().Find(design.connected)->GetGameObject();
    auto& joint = owner.AddComponent<ConfigurableJoint>();
    joint.SetConnectedBody(parent.GetComponent<Rigidbody>());
    // A pivot at y 1.2 on a part centred at y 1.0 gives a local anchor of y 0.2.
    joint.SetAnchor(design.pivot - FindPuppetPart(design.owner)->center);
    joint.SetAxis(design.axis);
    joint.SetSecondaryAxis(design.secondaryAxis);
    joint.SetXMotion(JointMotion::Locked);
    joint.SetYMotion(JointMotion::Locked);
    joint.SetZMotion(JointMotion::Locked);
    // X always gets a range, with separate low and high ends. Y and Z have one limit each, and
    // zero locks the axis: limitY 0 with limitZ 20 leaves a joint that bends about X and Z only.
    joint.SetAngularXMotion(JointMotion::Limited);
    joint.SetAngularYMotion(design.limitY > 0 ? JointMotion::Limited : JointMotion::Locked);
    joint.SetAngularZMotion(design.limitZ > 0 ? JointMotion::Limited : JointMotion::Locked);
    joint.SetLowAngularXLimit(Limit(design.lowX));
    joint.SetHighAngularXLimit(Limit(design.highX));
    joint.SetAngularYLimit(Limit(design.limitY));
    joint.SetAngularZLimit(Limit(design.limitZ));
    joint.SetProjectionMode(JointProjectionMode::PositionAndRotation);
    joint.SetProjectionDistance(kJointProjectionDistance);
    joint.SetProjectionAngle(kJointProjectionAngle);
}

// Describes one primitive attached to a bone; position is local to that bone, and size scales the
// primitive's own dimensions.
SkinnedPart Part(Transform* bone, PrimitiveType primitive, const Vector3& at, const Vector3& size) {
    SkinnedPart part;
    part.bone = bone;
    part.primitive = primitive;
    part.localPosition = at;
    part.size = size;
    return part;
}

}  // namespace

GameObject* BuildMarionette() {
    GameObject* root = NewObject("Marionette");
    for (const PuppetPart& part : kPuppetParts) AddBody(*root, part);
    // A separate pass, as a joint may name any two bodies, whatever their order in the table.
    for (const PuppetJoint& joint : kPuppetJoints) AddJoint(*root, joint);

    // The surface follows every body with the shape of its collider; primitive
    // capsules are 1 across and 2 long, spheres 1 across.
    GameObject* surface = NewObject("Surface", root);
    auto& surfaceRenderer = surface->AddComponent<SkinnedMeshRenderer>();
    surfaceRenderer.SetSharedMaterial(LoadMaterial(MaterialPaths::kBodySurface));
    for (const PuppetPart& part : kPuppetParts) {
        Transform* bone = root->GetTransform().Find(part.name);
        // Radius 0.1 and height 0.5 give a capsule size of 0.2, 0.25, 0.2; the y value is halved
        // because the primitive is already 2 long.
        const float d = part.radius * 2.0f;
        if (part.shape == PuppetShape::Sphere)
            surfaceRenderer.AddPart(Part(bone, PrimitiveType::Sphere, Vector3(0.0f), Vector3(d)));
        else
            surfaceRenderer.AddPart(Part(bone, PrimitiveType::Capsule, Vector3(0.0f), {d, part.height * 0.5f, d}));
    }

    // Ball joints at every pivot but the spine and neck (hidden inside the
    // torso), and hands and feet at the limb ends.
    GameObject* joints = NewObject("Joints", root);
    auto& jointRenderer = joints->AddComponent<SkinnedMeshRenderer>();
    jointRenderer.SetSharedMaterial(LoadMaterial(MaterialPaths::kBodyJoint));
    for (const PuppetJoint& design : kPuppetJoints) {
        // Only the joint from Chest to Pelvis is left out. The one owned by Head does get a ball,
        // of a fixed size.
        if (design.connected == "Pelvis" && design.owner == "Chest") continue;
        const PuppetPart* owner = FindPuppetPart(design.owner);
        // 2.3 radii is 15 percent more than the part's own diameter, so the ball stands out around
        // it: radius 0.05 gives 0.115 against 0.1.
        const float d = design.owner == "Head" ? 0.12f : owner->radius * 2.3f;
        jointRenderer.AddPart(Part(root->GetTransform().Find(design.owner), PrimitiveType::Sphere,
                                   design.pivot - owner->center, Vector3(d)));
    }
    // The limb's lower end is half its height below the bone's origin, so a height of 0.4 puts the
    // ball at y -0.2. Feet are larger than hands and shifted 0.03 towards -z. Each name listed
    // must be in the part table, since the lookup result is used unchecked.
    for (const char* limb : {"LowerArmL", "LowerArmR", "LowerLegL", "LowerLegR"}) {
        const PuppetPart* part = FindPuppetPart(limb);
        const bool foot = std::string_view(limb).starts_with("LowerLeg");
        jointRenderer.AddPart(Part(root->GetTransform().Find(limb), PrimitiveType::Sphere,
                                   {0.0f, -part->height * 0.5f, foot ? -0.03f : 0.0f},
                                   Vector3(foot ? 0.17f : 0.13f)));
    }
    root->AddComponent<Marionette>().SetRenderers(&surfaceRenderer, &jointRenderer);
    // Comes last so that the bones, the surface and the joint object are all under the root when
    // the layer is applied.
    SetLayerRecursively(*root, Layers::NameToLayer("Puppet"));
    return root;
}

}  // namespace Tanglet::Content
