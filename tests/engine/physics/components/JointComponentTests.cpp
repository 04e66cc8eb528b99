// Joints as components: building after the bodies, run-time connection,
// following, waiting for and losing bodies, breaking.
#include "engine/core/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/SpringJoint.h"
#include "tests/engine/physics/components/SceneHelpers.h"

#include <functional>

namespace Engine::Testing {
namespace {

// A body-less anchor object at `position`.
GameObject& Anchor(const Vector3& position) {
    auto* go = new GameObject("Anchor");
    go->GetTransform().SetPosition(position);
    return *go;
}

TEST_F(PhysicsComponentTest, EveryJointKindHoldsABodyUnderABodylessAnchor) {
    struct Case {
        const char* name;
        std::function<Joint&(GameObject&)> add;
    };
    const Case cases[] = {
        {"fixed", [](GameObject& g) -> Joint& { return g.AddComponent<FixedJoint>(); }},
        {"configurable, linear locked",
         [](GameObject& g) -> Joint& {
             auto& j = g.AddComponent<ConfigurableJoint>();
             j.SetXMotion(JointMotion::Locked);
             j.SetYMotion(JointMotion::Locked);
             j.SetZMotion(JointMotion::Locked);
             return j;
         }},
        {"character", [](GameObject& g) -> Joint& { return g.AddComponent<CharacterJoint>(); }},
        {"spring", [](GameObject& g) -> Joint& {
             auto& j = g.AddComponent<SpringJoint>();
             j.SetSpring(5000.0f);
             j.SetDamper(50.0f);
             return j;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& anchor = Anchor({0.0f, 3.0f, 0.0f});
        Rigidbody& ball = Ball("Ball", {0.0f, 2.5f, 0.0f}, 0.2f);
        Joint& joint = c.add(anchor);
        joint.SetConnectedBody(&ball);
        Frames(100);
        ASSERT_TRUE(joint.Id());
        // The auto-configured connected anchor sits where the anchor was: 0.5 m above the ball.
        EXPECT_NEAR(joint.ConnectedAnchor().y, 0.5f, 1e-4f);
        EXPECT_NEAR(ball.GetTransform().Position().y, 2.5f, 0.02f);
        EXPECT_LT(glm::length(ball.Velocity()), 0.05f);
        Object::Destroy(&anchor);
        Object::Destroy(&ball.GetGameObject());
        Frames(1);
    }
}

// A level builds its puppet from a template in the bind pose and then starts
// it in another one. The joint limits mean what they say about the bind pose:
// an arm started raised high falls to hang once let go, rather than stopping
// 15 degrees below wherever it started.
TEST_F(PhysicsComponentTest, LimitsMeasureFromThePoseTheJointFirstBecameActiveIn) {
    auto* puppet = new GameObject("Puppet");
    puppet->SetActive(false);  // as a template's copy is while it is being made
    auto* chest = new GameObject("Chest", &puppet->GetTransform());
    chest->GetTransform().SetPosition({0.0f, 2.0f, 0.0f});
    chest->AddComponent<BoxCollider>().SetSize({0.3f, 0.4f, 0.2f});
    auto& chestBody = chest->AddComponent<Rigidbody>();
    chestBody.SetIsKinematic(true);
    const Vector3 shoulder{0.25f, 2.15f, 0.0f};
    auto* arm = new GameObject("Arm", &puppet->GetTransform());
    arm->GetTransform().SetPosition(shoulder - Vector3(0.0f, 0.2f, 0.0f));
    auto& capsule = arm->AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.05f);
    capsule.SetHeight(0.4f);
    auto& armBody = arm->AddComponent<Rigidbody>();
    armBody.SetMass(2.0f);
    armBody.SetDrag(1.5f);
    armBody.SetAngularDrag(5.0f);
    auto& joint = arm->AddComponent<ConfigurableJoint>();
    joint.SetConnectedBody(&chestBody);
    joint.SetAnchor({0.0f, 0.2f, 0.0f});
    joint.SetAxis({0.0f, 0.0f, 1.0f});
    joint.SetXMotion(JointMotion::Locked);
    joint.SetYMotion(JointMotion::Locked);
    joint.SetZMotion(JointMotion::Locked);
    joint.SetAngularXMotion(JointMotion::Limited);
    joint.SetLowAngularXLimit({-15.0f});
    joint.SetHighAngularXLimit({165.0f});
    joint.SetAngularYMotion(JointMotion::Locked);
    joint.SetAngularZMotion(JointMotion::Locked);
    puppet->SetActive(true);
    // The start pose: raised outward 150 degrees about the shoulder.
    for (float turn : {150.0f, -150.0f}) {
        SCOPED_TRACE(turn);
        const Quaternion raised = Math::AngleAxis(turn, {0.0f, 0.0f, 1.0f});
        arm->GetTransform().SetPositionAndRotation(shoulder + raised * Vector3(0.0f, -0.2f, 0.0f), raised);
        armBody.SetVelocity(Vector3(0.0f));
        armBody.SetAngularVelocity(Vector3(0.0f));
        Frames(150);
        const Vector3 down = arm->GetTransform().Rotation() * Vector3(0.0f, -1.0f, 0.0f);
        EXPECT_LT(std::acos(std::clamp(-down.y, -1.0f, 1.0f)) * Math::Rad2Deg, 25.0f);
        EXPECT_LT(glm::distance(joint.AnchorWorld(), joint.ConnectedAnchorWorld()), 0.01f);
    }
}

TEST_F(PhysicsComponentTest, FixedJointAddedAtRunTimeWeldsBodiesWhereCodePutThem) {
    // The weld-at-load pattern: move the other body onto a sync point, then add the joint.
    Rigidbody& can = Ball("Can", {0.0f, 2.0f, 0.0f}, 0.2f);
    Rigidbody& handle = Ball("Handle", {5.0f, 0.0f, 0.0f}, 0.1f);
    Frames(3);
    handle.GetTransform().SetPosition({0.0f, 2.0f, 0.3f});
    auto& weld = can.GetGameObject().AddComponent<FixedJoint>();
    weld.SetConnectedBody(&handle);
    can.SetVelocity({2.0f, 0.0f, 0.0f});
    can.SetAngularVelocity({0.0f, 3.0f, 0.0f});
    Frames(50);
    const Vector3 offset = can.GetTransform().InverseTransformPoint(handle.GetTransform().Position());
    EXPECT_NEAR(offset.x, 0.0f, 0.01f);
    EXPECT_NEAR(offset.z, 0.3f, 0.01f);
    EXPECT_GT(can.GetTransform().Position().x, 0.5f);  // the pair shares the push
}

TEST_F(PhysicsComponentTest, BodylessAnchorFollowsItsTransform) {
    GameObject& anchor = Anchor({0.0f, 3.0f, 0.0f});
    Rigidbody& ball = Ball("Ball", {0.0f, 2.0f, 0.0f}, 0.2f);
    auto& rope = anchor.AddComponent<SpringJoint>();
    rope.SetAutoConfigureConnectedAnchor(false);
    rope.SetConnectedBody(&ball);
    rope.SetMaxDistance(1.0f);
    rope.SetSpring(20000.0f);
    rope.SetDamper(100.0f);
    Frames(20);
    anchor.GetTransform().SetPosition({0.0f, 5.0f, 0.0f});
    Frames(100);
    EXPECT_NEAR(ball.GetTransform().Position().y, 4.0f, 0.03f);
}

TEST_F(PhysicsComponentTest, JointWaitsForAnInactiveBodyAndGoesWithADestroyedOne) {
    GameObject& anchor = Anchor({0.0f, 3.0f, 0.0f});
    Rigidbody& ball = Ball("Ball", {0.0f, 2.0f, 0.0f}, 0.2f);
    auto& joint = anchor.AddComponent<FixedJoint>();
    joint.SetConnectedBody(&ball);
    Frames(2);
    ASSERT_TRUE(joint.Id());

    ball.GetGameObject().SetActive(false);
    Frames(2);
    EXPECT_FALSE(joint.Id());
    ball.GetGameObject().SetActive(true);
    Frames(2);
    ASSERT_TRUE(joint.Id());
    const JointId id = joint.Id();

    Object::Destroy(&ball.GetGameObject());
    Frames(2);
    EXPECT_FALSE(World().JointExists(id));
    EXPECT_FALSE(joint.Id());
    EXPECT_EQ(joint.ConnectedBody(), nullptr);
    // The joint does not fall back to tying the anchor to the world, and a new body revives it.
    Rigidbody& other = Ball("Other", {0.0f, 2.0f, 0.0f}, 0.2f);
    Frames(2);
    EXPECT_FALSE(joint.Id());
    joint.SetConnectedBody(&other);
    Frames(2);
    EXPECT_TRUE(joint.Id());
}

TEST_F(PhysicsComponentTest, JointsFollowTheObjectsScale) {
    // A 2x scaled owner doubles its anchor: the ball hangs 1 m lower than the unscaled anchor says.
    auto* owner = new GameObject("Owner");
    owner->GetTransform().SetPosition({0.0f, 3.0f, 0.0f});
    owner->GetTransform().SetLocalScale({2.0f, 2.0f, 2.0f});
    Rigidbody& ball = Ball("Ball", {0.0f, 1.0f, 0.0f}, 0.2f);
    auto& joint = owner->AddComponent<FixedJoint>();
    joint.SetAutoConfigureConnectedAnchor(false);
    joint.SetAnchor({0.0f, -1.0f, 0.0f});  // 2 m below the owner
    joint.SetConnectedBody(&ball);
    Frames(100);
    EXPECT_NEAR(ball.GetTransform().Position().y, 1.0f, 0.02f);
    EXPECT_NEAR(joint.AnchorWorld().y, 1.0f, 1e-5f);
}

TEST_F(PhysicsComponentTest, JointBreakingPastItsForceIsDestroyed) {
    GameObject& anchor = Anchor({0.0f, 3.0f, 0.0f});
    Rigidbody& ball = Ball("Ball", {0.0f, 2.0f, 0.0f}, 0.2f);
    ball.SetMass(10.0f);
    auto& weld = anchor.AddComponent<FixedJoint>();
    weld.SetConnectedBody(&ball);
    weld.SetBreakForce(5.0f);  // N; the ball weighs 98 N
    Frames(5);
    EXPECT_EQ(anchor.GetComponent<FixedJoint>(), nullptr);
    EXPECT_LT(ball.Velocity().y, -0.3f);
}

TEST_F(PhysicsComponentTest, ConnectingAJointToItsOwnBodyIsRefused) {
    LogCapture log;
    Rigidbody& ball = Ball("Knot", {0.0f, 2.0f, 0.0f}, 0.2f);
    auto& joint = ball.GetGameObject().AddComponent<FixedJoint>();
    joint.SetConnectedBody(&ball);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Knot\""));
    EXPECT_EQ(joint.ConnectedBody(), nullptr);
}

}  // namespace
}  // namespace Engine::Testing
