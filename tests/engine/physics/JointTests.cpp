// Joints: the rope-like spring, welds, and the sign of every limit axis.
#include "tests/engine/physics/PhysicsTestWorld.h"
#include "tests/engine/physics/TestRagdoll.h"

#include <cmath>

namespace Engine {
namespace {

using JointTest = Testing::PhysicsTest;

// The rope has no owner body, so ownerPosition is its end in the world. It is slack while the body
// is nearer than length; the default damper is mild, and callers pass 0 to test the spring alone.
SpringJointDef Rope(const Vector3& anchorWorld, BodyId body, float length, float spring = 20000.0f, float damper = 50.0f) {
    SpringJointDef rope;
    rope.ownerPosition = anchorWorld;
    rope.connectedBody = body;
    rope.maxDistance = length;
    rope.spring = spring;
    rope.damper = damper;
    return rope;
}

// Gives no relative pose: the joint holds the two bodies as they stand when it is created, so
// place them first.
FixedJointDef Weld(BodyId owner, BodyId connected) {
    FixedJointDef weld;
    weld.body = owner;
    weld.connectedBody = connected;
    return weld;
}

TEST_F(JointTest, SpringPullsOnlyBeyondMaxDistance) {
    BodyId body = Body({0, 0, 0}, 1.0f);
    // The body starts 1 m below the anchor on a 1.5 m rope, which leaves 0.5 m of slack.
    world->CreateSpringJoint(Rope({0, 1, 0}, body, 1.5f));
    Steps(10);  // slack: free fall for 0.2 s
    // Ten steps of 0.02 s drop the body about 0.2 m, still inside the slack, so its speed comes
    // from gravity alone: 9.81 * 0.2 = 1.962 m/s.
    EXPECT_NEAR(world->GetLinearVelocity(body).y, -9.81f * 0.2f, 1e-3f);
    Steps(150);
    // Hanging at the rope's length plus the stretch m g / k.
    EXPECT_NEAR(world->GetPose(body).position.y, 1.0f - 1.5f - 9.81f / 20000.0f, 2e-3f);
    EXPECT_LT(glm::length(world->GetLinearVelocity(body)), 0.01f);
}

// Stiff ropes on light bodies are where explicit springs blow up at 0.02 s.
TEST_F(JointTest, StiffSpringsOnLightBodiesStayStable) {
    for (float spring : {1.0e3f, 1.0e4f, 1.0e5f}) {
        SCOPED_TRACE(spring);
        auto fresh = PhysicsWorld::Create();
        BodyDef def;
        def.mass = 0.3f;
        BodyId body = fresh->CreateBody(def);
        fresh->CreateShape(body, ShapeDef{.size = Vector3(0.1f), .material = {}});
        // With a damper of 0 the rope itself takes no energy out, so any growing oscillation would
        // show in the speed below.
        fresh->CreateSpringJoint(Rope({0, 1, 0}, body, 1.0f, spring, 0.0f));
        float fastest = 0.0f;
        for (int i = 0; i < 200; ++i) {
            fresh->Step();
            // The first two seconds are left out so that the initial bounce does not count.
            if (i > 100) fastest = std::max(fastest, glm::length(fresh->GetLinearVelocity(body)));
        }
        EXPECT_LT(fastest, 0.5f);
        // The stretch is m g / k: 2.943 N gives about 2.9 mm at the softest spring and 0.03 mm at
        // the stiffest.
        EXPECT_NEAR(fresh->GetPose(body).position.y, -0.3f * 9.81f / spring, 0.01f);
        EXPECT_EQ(fresh->WatchdogTrips(), 0u);
    }
}

TEST_F(JointTest, SpringLetsGoWhenDisconnectedOrZeroed) {
    struct Case {
        const char* name;
        bool disconnect;
    };
    for (Case c : {Case{"connected body none", true}, Case{"spring and damper 0", false}}) {
        SCOPED_TRACE(c.name);
        auto fresh = PhysicsWorld::Create();
        BodyId body = fresh->CreateBody(BodyDef{});
        fresh->CreateShape(body, ShapeDef{.size = Vector3(0.1f), .material = {}});
        JointId rope = fresh->CreateSpringJoint(Rope({0, 1, 0}, body, 1.0f));
        for (int i = 0; i < 200; ++i) fresh->Step();
        // A precondition: unless the body sleeps here, the wake check below would prove nothing.
        ASSERT_TRUE(fresh->IsSleeping(body));  // hanging still, asleep
        SpringJointDef def;
        ASSERT_TRUE(fresh->GetSpringJoint(rope, def));
        // An empty id detaches the rope from the body; the other case keeps the body but leaves
        // the rope without any force.
        if (c.disconnect) def.connectedBody = {};
        else def.spring = def.damper = 0.0f;
        fresh->SetSpringJoint(rope, def);
        EXPECT_FALSE(fresh->IsSleeping(body));  // the change wakes it
        // Half a second of free fall is about 1.2 m from a start near y = 0, so a rope that still
        // held would keep the body well above -1.
        for (int i = 0; i < 25; ++i) fresh->Step();
        EXPECT_LT(fresh->GetPose(body).position.y, -1.0f);
    }
}

TEST_F(JointTest, MovingABodylessAnchorDragsThePuppet) {
    Testing::Ragdoll puppet = Testing::BuildRagdoll(*world);
    Steps(150);  // asleep by now
    const float pelvisX = world->GetPose(puppet.bodies[Testing::Ragdoll::Pelvis]).position.x;
    for (int i = 1; i <= 100; ++i) {
        // The new position builds on the stored one, so the 100 moves of 0.01 m add up to 1 m only
        // if the joint reports its latest owner position.
        for (JointId rope : puppet.ropes) {
            SpringJointDef def;
            world->GetSpringJoint(rope, def);
            world->SetJointOwnerPose(rope, def.ownerPosition + Vector3(0.01f, 0, 0), def.ownerRotation);
        }
        world->Step();
    }
    Steps(150);  // still swinging a little
    // The wide tolerance allows for the remaining swing; the anchor itself, checked next, must be
    // exact.
    EXPECT_NEAR(world->GetPose(puppet.bodies[Testing::Ragdoll::Pelvis]).position.x, pelvisX + 1.0f, 0.25f);
    EXPECT_NEAR(world->GetJointAnchorWorld(puppet.ropes[0]).x, 1.0f, 1e-4f);
}

TEST_F(JointTest, FixedJointWeldsInThePresentRelativePose) {
    BodyId a = Body({0, 2, 0}, 1.0f);
    BodyId b = Body({0.5f, 2, 0}, 3.0f);
    // The turn has to come before the weld is created, since the weld keeps the pose it finds.
    world->SetPose(b, {0.5f, 2, 0}, Math::Euler(0, 0, 30));
    world->CreateSpringJoint(Rope({0, 3, 0}, a, 1.0f));
    FixedJointDef weld;
    weld.body = b;
    weld.connectedBody = a;
    world->CreateFixedJoint(weld);
    Steps(150);
    Pose pa = world->GetPose(a), pb = world->GetPose(b);
    // Measured in the frame of a, because the uneven pair tilts and swings on its rope while the
    // relative pose must stay fixed.
    const Vector3 offset = glm::inverse(pa.rotation) * (pb.position - pa.position);
    EXPECT_NEAR(glm::length(offset - Vector3(0.5f, 0, 0)), 0.0f, 0.01f);
    EXPECT_NEAR(Math::Angle(glm::inverse(pa.rotation) * pb.rotation, Math::Euler(0, 0, 30)), 0.0f, 1.0f);
}

// Signed angle (degrees) of a rotation about a unit axis, in the engine's sense.
float AngleAbout(const Quaternion& q, const Vector3& axis) {
    // A unit quaternion holds sin(angle / 2) along its axis and cos(angle / 2) in w. For 30
    // degrees about y these are 0.259 and 0.966, and twice their atan2 is 30 again.
    return 2.0f * std::atan2(glm::dot(Vector3(q.x, q.y, q.z), axis), q.w) * Math::Rad2Deg;
}

// Drives a free-floating owner about one joint axis against the world and reads
// where its limit stopped it. Positive drive turns the engine's positive way.
TEST_F(JointTest, EveryLimitAxisStopsTheOwnerOnTheDocumentedSide) {
    // Confirms the sign convention first, since the expected angles in the table depend on it.
    ASSERT_NEAR(AngleAbout(Math::AngleAxis(30.0f, {0, 1, 0}), {0, 1, 0}), 30.0f, 1e-3f);
    enum class Kind { Configurable,
                      Character };
    struct Case {
        const char* name;
        Kind kind;
        Vector3 axis;    // world axis driven
        float drive;     // rad/s
        float expected;  // degrees where the limit holds it
    };
    // The expected angles mirror the limits set below. The x axis has separate low and high
    // limits, while y and z use one limit for both directions, so their sign follows the drive.
    const Case cases[] = {
        {"angular x high", Kind::Configurable, {1, 0, 0}, 2.0f, 50.0f},
        {"angular x low", Kind::Configurable, {1, 0, 0}, -2.0f, -20.0f},
        {"angular y +", Kind::Configurable, {0, 1, 0}, 2.0f, 35.0f},
        {"angular y -", Kind::Configurable, {0, 1, 0}, -2.0f, -35.0f},
        {"angular z +", Kind::Configurable, {0, 0, 1}, 2.0f, 15.0f},
        {"angular z -", Kind::Configurable, {0, 0, 1}, -2.0f, -15.0f},
        {"twist high", Kind::Character, {1, 0, 0}, 2.0f, 60.0f},
        {"twist low", Kind::Character, {1, 0, 0}, -2.0f, -10.0f},
        {"swing 1 about the swing axis", Kind::Character, {0, 1, 0}, 2.0f, 40.0f},
        {"swing 2 about the third axis", Kind::Character, {0, 0, 1}, -2.0f, -25.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = PhysicsWorld::Create();
        BodyDef def;
        def.useGravity = false;
        // With both sleep speeds at 0, the owner is not put to sleep while it rests against a
        // limit.
        def.sleepLinearSpeed = def.sleepAngularSpeed = 0.0f;
        BodyId owner = fresh->CreateBody(def);
        fresh->CreateShape(owner, ShapeDef{.size = {0.4f, 0.3f, 0.2f}, .material = {}});
        if (c.kind == Kind::Configurable) {
            ConfigurableJointDef joint;
            joint.body = owner;
            // Locking the linear axes pins the owner in place, so it can only turn; the position
            // check at the end relies on this.
            joint.xMotion = joint.yMotion = joint.zMotion = JointMotion::Locked;
            joint.angularXMotion = joint.angularYMotion = joint.angularZMotion = JointMotion::Limited;
            joint.lowAngularXLimit = -20.0f;
            joint.highAngularXLimit = 50.0f;
            joint.angularYLimit = 35.0f;
            joint.angularZLimit = 15.0f;
            fresh->CreateConfigurableJoint(joint);
        } else {
            CharacterJointDef joint;
            joint.body = owner;
            joint.lowTwistLimit = -10.0f;
            joint.highTwistLimit = 60.0f;
            joint.swing1Limit = 40.0f;
            joint.swing2Limit = 25.0f;
            fresh->CreateCharacterJoint(joint);
        }
        for (int i = 0; i < 100; ++i) {
            // Set again before each step because the limit takes the speed away. Unhindered, 2
            // rad/s for 2 s would turn the owner about 229 degrees, far past the widest limit of
            // 60.
            fresh->SetAngularVelocity(owner, c.axis * c.drive);
            fresh->Step();
        }
        // With the drive off, a few more steps let the owner settle back from any overshoot before
        // the angle is read.
        fresh->SetAngularVelocity(owner, Vector3(0.0f));
        for (int i = 0; i < 20; ++i) fresh->Step();
        EXPECT_NEAR(AngleAbout(fresh->GetPose(owner).rotation, c.axis), c.expected, 4.0f);
        EXPECT_NEAR(glm::length(fresh->GetPose(owner).position), 0.0f, 0.01f);
    }
}

TEST_F(JointTest, JointSettingsAreStoredAsGiven) {
    BodyId body = Body({0, 0, 0});
    ConfigurableJointDef def;
    def.body = body;
    // The last of the three values is maximumForce, read back below as 30.
    def.angularXDrive = {100.0f, 5.0f, 30.0f};
    def.projectionMode = JointProjectionMode::PositionAndRotation;
    def.projectionDistance = 0.3f;
    def.connectedMassScale = 2.0f;
    def.enablePreprocessing = false;
    JointId joint = world->CreateConfigurableJoint(def);
    ConfigurableJointDef stored;
    ASSERT_TRUE(world->GetConfigurableJoint(joint, stored));
    EXPECT_EQ(stored.angularXDrive.maximumForce, 30.0f);
    EXPECT_EQ(stored.projectionMode, JointProjectionMode::PositionAndRotation);
    EXPECT_EQ(stored.projectionDistance, 0.3f);
    EXPECT_EQ(stored.connectedMassScale, 2.0f);
    EXPECT_FALSE(stored.enablePreprocessing);
    SpringJointDef notASpring;
    // Asking for a joint as the wrong type must fail, although the id itself is valid.
    EXPECT_FALSE(world->GetSpringJoint(joint, notASpring));
}

TEST_F(JointTest, BreakForceBreaksTheJoint) {
    BodyId body = Body({0, 0, 0}, 10.0f);
    FixedJointDef weld;
    // No connected body is given, so the weld holds the body to the world and has to carry its
    // full weight of about 98 N.
    weld.body = body;
    weld.breakForce = 20.0f;  // N, less than the body's weight
    JointId joint = world->CreateFixedJoint(weld);
    Steps(5);
    EXPECT_TRUE(world->IsJointBroken(joint));
    Steps(20);
    // Once the weld is broken the body must really fall, not just be reported as free.
    EXPECT_LT(world->GetPose(body).position.y, -0.1f);
}

// A moved rope anchor wakes every body joined to its body through the joints
// as they stand after the latest change to them, and no other.
TEST_F(JointTest, AnAnchorMoveWakesTheBodiesJoinedNow) {
    enum class Change { None,
                        Reconnect,
                        Replace,
                        Destroy };
    struct Case {
        const char* name;
        Change change;
        bool yAwake, zAwake;
    };
    for (const Case& c : {Case{"unchanged", Change::None, true, false},
                          Case{"weld reconnected to z", Change::Reconnect, false, true},
                          Case{"weld replaced by one to z", Change::Replace, false, true},
                          Case{"weld destroyed", Change::Destroy, false, false}}) {
        SCOPED_TRACE(c.name);
        // Replaces the fixture's own world, because the Body helper creates its bodies there; each
        // case then starts with no joints left over.
        world = PhysicsWorld::Create();
        const BodyId x = Body({0, 0, 0}, 1.0f, 0.0f, false), y = Body({1, 0, 0}, 1.0f, 0.0f, false),
                     z = Body({2, 0, 0}, 1.0f, 0.0f, false);
        const JointId rope = world->CreateSpringJoint(Rope({0, 1, 0}, x, 1.0f));
        const JointId weld = world->CreateFixedJoint(Weld(x, y));  // which wakes, and so lists, its island
        switch (c.change) {
            case Change::None: break;
            // Moves one end of the same joint: x stays welded, now to z, and y is left alone.
            case Change::Reconnect: world->SetConnectedBody(weld, z); break;
            case Change::Replace:
                // The old weld goes first, so that x is joined to z only and y must stay asleep.
                world->DestroyJoint(weld);
                world->CreateFixedJoint(Weld(x, z));
                break;
            case Change::Destroy: world->DestroyJoint(weld); break;
        }
        // Sleep is forced after the joint change, which may itself have woken bodies, so whatever
        // is awake below was woken by the anchor move.
        for (BodyId body : {x, y, z}) world->Sleep(body);
        world->SetJointOwnerPose(rope, {0.1f, 1, 0}, Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
        EXPECT_FALSE(world->IsSleeping(x));
        // Both sides are compared as awake flags, so a body that wakes without being joined fails
        // the test just as one that sleeps on.
        EXPECT_EQ(!world->IsSleeping(y), c.yAwake);
        EXPECT_EQ(!world->IsSleeping(z), c.zAwake);
    }
}

}  // namespace
}  // namespace Engine
