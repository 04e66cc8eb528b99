/*
 * Carries out the pose, joint-setting and joint-conversion operations on ragdolls. The functions
 * keep no state and work directly on the objects passed in. Pose copying pairs bones by path below
 * the two roots, while the joint functions work on the joints they are given and look up no bones.
 * Conversion builds a complete new joint from the old one before removing it, so the old joint
 * must not be used after the call.
 */
#include "utilities/Orvet/RagdollUtility.h"

#include "engine/core/Log.h"
#include "utilities/Orvet/BonePaths.h"

namespace Orvet {

using namespace Engine;

bool RagdollUtility::CopyPose(const Transform& sourceRoot, Transform& targetRoot) {
    // Collected before anything moves, so a hierarchy copied onto itself reads its old pose.
    const BonePairs<Transform> bones = CollectBones<Transform>(sourceRoot);
    // The root goes first because moving a parent carries its children along. If it moves from x =
    // 0 to x = 5, a bone at world x = 1 is carried to 6, and the loop then gives that bone its
    // source's world pose. Setting the root last would shift the bones already placed.
    targetRoot.SetPositionAndRotation(sourceRoot.Position(), sourceRoot.Rotation());
    for (const auto& [path, source] : bones) {
        Transform* target = FindBone(targetRoot, path);
        if (!target) {
            Log::Error("CopyPose: \"{}\" has no bone \"{}\"", targetRoot.GetGameObject().Name(), path);
            return false;
        }
        // Only position and rotation are written, in world space; scale is left as the target has
        // it.
        target->SetPositionAndRotation(source->Position(), source->Rotation());
    }
    return true;
}

void RagdollUtility::CopyConfigurableJoint(const ConfigurableJoint& source, ConfigurableJoint& target) {
    target.SetBreakForce(source.BreakForce());
    target.SetBreakTorque(source.BreakTorque());
    target.SetEnableCollision(source.EnableCollision());
    target.SetEnablePreprocessing(source.EnablePreprocessing());
    target.SetMassScale(source.MassScale());
    target.SetLowAngularXLimit(source.LowAngularXLimit());
    target.SetHighAngularXLimit(source.HighAngularXLimit());
    target.SetAngularYLimit(source.AngularYLimit());
    target.SetAngularZLimit(source.AngularZLimit());
    target.SetProjectionMode(source.ProjectionMode());
    target.SetProjectionAngle(source.ProjectionAngle());
    target.SetProjectionDistance(source.ProjectionDistance());
    // A limit takes effect only on an axis whose motion is Limited, so the motions have to travel
    // with the limits copied above.
    target.SetXMotion(source.XMotion());
    target.SetYMotion(source.YMotion());
    target.SetZMotion(source.ZMotion());
    target.SetAngularXMotion(source.AngularXMotion());
    target.SetAngularYMotion(source.AngularYMotion());
    target.SetAngularZMotion(source.AngularZMotion());
    target.SetAngularXDrive(source.AngularXDrive());
    target.SetAngularYZDrive(source.AngularYZDrive());
}

// Returns the new joint, which lives on the same object as the character joint it replaces.
ConfigurableJoint& RagdollUtility::ConvertToConfigurableJoint(CharacterJoint& characterJoint) {
    GameObject& owner = characterJoint.GetGameObject();
    ConfigurableJoint& joint = owner.AddComponent<ConfigurableJoint>();

    joint.SetAnchor(characterJoint.Anchor());
    joint.SetAutoConfigureConnectedAnchor(characterJoint.AutoConfigureConnectedAnchor());
    joint.SetAxis(characterJoint.Axis());
    joint.SetBreakForce(characterJoint.BreakForce());
    joint.SetBreakTorque(characterJoint.BreakTorque());
    joint.SetConnectedAnchor(characterJoint.ConnectedAnchor());
    joint.SetConnectedBody(characterJoint.ConnectedBody());
    joint.SetConnectedMassScale(characterJoint.ConnectedMassScale());
    joint.SetEnableCollision(characterJoint.EnableCollision());
    joint.SetEnablePreprocessing(characterJoint.EnablePreprocessing());
    joint.SetMassScale(characterJoint.MassScale());

    // The twist axis was taken over as the main axis, and with the swing axis as secondary axis
    // the new joint's X, Y and Z line up with twist, swing 1 and swing 2. Twist limits of -20 and
    // 70 thus become the low and high X limits, and a swing 1 limit of 30 becomes the Y limit.
    joint.SetSecondaryAxis(characterJoint.SwingAxis());
    joint.SetLowAngularXLimit(characterJoint.LowTwistLimit());
    joint.SetHighAngularXLimit(characterJoint.HighTwistLimit());
    joint.SetAngularYLimit(characterJoint.Swing1Limit());
    joint.SetAngularZLimit(characterJoint.Swing2Limit());
    // The on/off switch becomes a mode; angle and distance are copied below even when projection
    // is off.
    joint.SetProjectionMode(characterJoint.EnableProjection() ? JointProjectionMode::PositionAndRotation
                                                              : JointProjectionMode::None);
    joint.SetProjectionAngle(characterJoint.ProjectionAngle());
    joint.SetProjectionDistance(characterJoint.ProjectionDistance());

    // Tied to the world, the joint keeps its linear freedom: a world-anchored
    // character joint never held its body in place either.
    if (characterJoint.ConnectedBody()) {
        joint.SetXMotion(JointMotion::Locked);
        joint.SetYMotion(JointMotion::Locked);
        joint.SetZMotion(JointMotion::Locked);
    }
    // Without Limited on all three axes, the limits copied above would not restrain the rotation.
    joint.SetAngularXMotion(JointMotion::Limited);
    joint.SetAngularYMotion(JointMotion::Limited);
    joint.SetAngularZMotion(JointMotion::Limited);

    JointDrive drive;
    // Only the spring is set; the drive's other fields keep their defaults. At 180 N*m/rad, a
    // joint 0.5 rad from its target is pulled back with 90 N*m, before damping or any force cap.
    drive.positionSpring = kConvertedDriveSpring;
    joint.SetAngularXDrive(drive);
    joint.SetAngularYZDrive(drive);

    // This comes last because everything above reads from the character joint. In a running scene
    // both joints exist on the object until the end of the frame.
    if (owner.IsInScene()) Object::Destroy(&characterJoint);
    else Object::DestroyImmediate(&characterJoint);
    return joint;
}

}  // namespace Orvet
