/*
 * Covers two ragdoll helpers: one gives a skeleton the world pose of another, the other replaces a
 * CharacterJoint with a ConfigurableJoint. Pose tests build small hierarchies and compare world
 * positions and rotations bone by bone, within a tolerance. Conversion tests start from a fully
 * configured joint, choose whether it has a connected body, convert it and read the new joint. The
 * old joint outlives the call and disappears when the frame ends, so a frame must run before its
 * absence can be checked.
 */
#include "utilities/Orvet/RagdollUtility.h"

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Rigidbody.h"

#include <gtest/gtest.h>

namespace {

using namespace Engine;

// World positions pass through parent rotations and scales, so rounding rules out exact equality.
void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}
// A quaternion and its negative describe the same rotation, hence the absolute value. For unit
// quaternions the dot product is the cosine of half the angle between them, so this tolerance
// accepts differences up to about half a degree.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b) {
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f);
}

TEST(CopyPose, GivesEveryMatchingBoneTheSourceWorldPose) {
    Runtime runtime;
    auto build = [](const char* name) {
        auto* root = new GameObject(name);
        auto* upper = new GameObject("Upper", &root->GetTransform());
        new GameObject("Lower", &upper->GetTransform());
        return root;
    };
    GameObject* source = build("Source");
    GameObject* target = build("Target");
    // With the root at (1, 2, 3) and turned about Y, Upper's local (0, 1, 0) lands at world (1, 3,
    // 3).
    source->GetTransform().SetPositionAndRotation({1, 2, 3}, Math::Euler(0, 90, 0));
    Transform* sourceUpper = source->GetTransform().Find("Upper");
    sourceUpper->SetLocalPosition({0, 1, 0});
    sourceUpper->SetLocalRotation(Math::Euler(30, 0, 0));
    Transform* sourceLower = source->GetTransform().Find("Upper/Lower");
    // Copied as a local value under a parent scaled by 2, this offset would become (0, 1, 0.4) in
    // the parent's axes.
    sourceLower->SetLocalPosition({0, 0.5f, 0.2f});
    sourceLower->SetLocalRotation(Math::Euler(0, 0, 45));
    // The target's parts start elsewhere and with a scaled parent, so local copies would be wrong.
    target->GetTransform().Find("Upper")->SetLocalScale({2, 2, 2});

    // World poses have to be set parent first, because moving Upper afterwards would carry Lower
    // away from its place.
    ASSERT_TRUE(Orvet::RagdollUtility::CopyPose(source->GetTransform(), target->GetTransform()));

    for (const char* path : {"Upper", "Upper/Lower"}) {
        // Adds the bone path to failure messages, since the same checks run for two bones.
        SCOPED_TRACE(path);
        ExpectNear(target->GetTransform().Find(path)->Position(), source->GetTransform().Find(path)->Position());
        ExpectSameRotation(target->GetTransform().Find(path)->Rotation(), source->GetTransform().Find(path)->Rotation());
    }
    // The root takes the source's position too, not only the bones below it.
    ExpectNear(target->GetTransform().Position(), {1, 2, 3});
}

TEST(CopyPose, StopsAtABoneTheTargetLacks) {
    Runtime runtime;
    auto* source = new GameObject("Source");
    new GameObject("Tail", &source->GetTransform());
    auto* target = new GameObject("Target");
    LogCapture log;
    // The roots have different names and still pair up; only the bones below them are looked up by
    // name.
    EXPECT_FALSE(Orvet::RagdollUtility::CopyPose(source->GetTransform(), target->GetTransform()));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Tail"));
}

// Sets up a joint on the lower bone without a connected body, leaving that choice to each test.
// The values differ from one another, so a mix-up in the mapping shows.
struct Conversion : ::testing::Test {
    Runtime runtime;
    GameObject* parent = new GameObject("Upper");
    GameObject* child = new GameObject("Lower", &parent->GetTransform());
    CharacterJoint* character = nullptr;

    void SetUp() override {
        parent->AddComponent<Rigidbody>();
        child->AddComponent<Rigidbody>();
        character = &child->AddComponent<CharacterJoint>();
        character->SetAnchor({0, 0.2f, 0});
        character->SetAxis({0, 0, 1});
        character->SetSwingAxis({1, 0, 0});
        character->SetLowTwistLimit({-35.0f});
        character->SetHighTwistLimit({80.0f});
        character->SetSwing1Limit({25.0f});
        character->SetSwing2Limit({12.0f});
        character->SetEnableProjection(true);
        character->SetProjectionDistance(0.4f);
        character->SetProjectionAngle(20.0f);
        character->SetBreakForce(900.0f);
        character->SetMassScale(1.5f);
    }
};

TEST_F(Conversion, MapsTwistAndSwingOntoTheConfigurableAxes) {
    // Has to precede the conversion, which reads the connection to decide whether linear motion is
    // locked.
    character->SetConnectedBody(parent->GetComponent<Rigidbody>());
    ConfigurableJoint& joint = Orvet::RagdollUtility::ConvertToConfigurableJoint(*character);

    EXPECT_EQ(joint.Anchor(), Vector3(0, 0.2f, 0));
    EXPECT_EQ(joint.Axis(), Vector3(0, 0, 1));
    // The swing axis becomes the secondary axis.
    EXPECT_EQ(joint.SecondaryAxis(), Vector3(1, 0, 0));
    EXPECT_EQ(joint.ConnectedBody(), parent->GetComponent<Rigidbody>());
    // Twist goes to the X limits, swing 1 to Y and swing 2 to Z: -35 to 80, 25 and 12 degrees.
    EXPECT_FLOAT_EQ(joint.LowAngularXLimit().limit, -35.0f);
    EXPECT_FLOAT_EQ(joint.HighAngularXLimit().limit, 80.0f);
    EXPECT_FLOAT_EQ(joint.AngularYLimit().limit, 25.0f);
    EXPECT_FLOAT_EQ(joint.AngularZLimit().limit, 12.0f);
    // The on/off projection flag turns into a mode that covers both position and rotation.
    EXPECT_EQ(joint.ProjectionMode(), JointProjectionMode::PositionAndRotation);
    EXPECT_FLOAT_EQ(joint.ProjectionDistance(), 0.4f);
    EXPECT_FLOAT_EQ(joint.ProjectionAngle(), 20.0f);
    EXPECT_FLOAT_EQ(joint.BreakForce(), 900.0f);
    EXPECT_FLOAT_EQ(joint.MassScale(), 1.5f);
    for (JointMotion m : {joint.XMotion(), joint.YMotion(), joint.ZMotion()}) EXPECT_EQ(m, JointMotion::Locked);
    for (JointMotion m : {joint.AngularXMotion(), joint.AngularYMotion(), joint.AngularZMotion()})
        EXPECT_EQ(m, JointMotion::Limited);
    // The fixture sets no spring, so 180 comes from the conversion; the damper keeps the
    // JointDrive default.
    EXPECT_FLOAT_EQ(joint.AngularXDrive().positionSpring, 180.0f);
    EXPECT_FLOAT_EQ(joint.AngularYZDrive().positionSpring, 180.0f);
    EXPECT_FLOAT_EQ(joint.AngularYZDrive().positionDamper, JointDrive{}.positionDamper);
}

TEST_F(Conversion, WithoutAConnectedBodyLinearMotionStaysFree) {
    // The distance and angle from SetUp stay set, so the mode alone must show that projection is
    // off.
    character->SetEnableProjection(false);
    ConfigurableJoint& joint = Orvet::RagdollUtility::ConvertToConfigurableJoint(*character);
    for (JointMotion m : {joint.XMotion(), joint.YMotion(), joint.ZMotion()}) EXPECT_EQ(m, JointMotion::Free);
    EXPECT_EQ(joint.ProjectionMode(), JointProjectionMode::None);
}

TEST_F(Conversion, TheCharacterJointGoesAtTheEndOfTheFrameInARunningScene) {
    Orvet::RagdollUtility::ConvertToConfigurableJoint(*character);
    // Destruction is deferred, so the bone carries both joints until the frame ends. References to
    // the old joint must not be used after that frame.
    EXPECT_NE(child->GetComponent<CharacterJoint>(), nullptr);
    runtime.Frame(0.02f);
    EXPECT_EQ(child->GetComponent<CharacterJoint>(), nullptr);
    EXPECT_NE(child->GetComponent<ConfigurableJoint>(), nullptr);
}

}  // namespace
