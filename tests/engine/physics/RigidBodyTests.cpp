// Rigid bodies: gravity, drag, kinematic motion, forces, sleep, enabling.
#include "tests/engine/physics/PhysicsTestWorld.h"

#include "engine/core/Log.h"

#include <cmath>

namespace Engine {
namespace {

using Testing::PhysicsTest;

using RigidBodyTest = PhysicsTest;

TEST_F(RigidBodyTest, FallsUnderGravityUnlessGravityIsOff) {
    BodyId falling = Body({0.0f, 10.0f, 0.0f});
    BodyId floating = Body({2.0f, 10.0f, 0.0f}, 1.0f, 0.0f, false);
    // Fifty steps of 0.02 s make the second. Semi-implicit Euler falls g * 0.02^2 * (50 * 51 / 2)
    // = 5.00 m against the exact 4.905 m, so the position tolerance of 0.15 has to absorb about
    // 0.1 m of integration error.
    Steps(50);
    // One second of free fall: v = g t (semi-implicit Euler, drag 0).
    EXPECT_NEAR(world->GetLinearVelocity(falling).y, -9.81f, 1e-3f);
    EXPECT_NEAR(world->GetPose(falling).position.y, 10.0f - 0.5f * 9.81f, 0.15f);
    EXPECT_EQ(world->GetPose(floating).position.y, 10.0f);
    world->SetUseGravity(floating, true);
    Steps(1);
    EXPECT_LT(world->GetLinearVelocity(floating).y, 0.0f);
}

TEST_F(RigidBodyTest, DragDecaysVelocityExponentially) {
    BodyDef def;
    def.useGravity = false;
    def.drag = 2.0f;
    def.angularDrag = 0.0f;
    def.linearVelocity = {4.0f, 0.0f, 0.0f};
    BodyId body = world->CreateBody(def);
    // Expected is 4 * e^-1 = 1.4715. The tolerance tells true exponential decay from a simple
    // per-step factor: (1 - 0.04)^25 would give 1.4416, and 1 / 1.04^25 would give 1.5005.
    Steps(25);  // 0.5 s
    EXPECT_NEAR(world->GetLinearVelocity(body).x, 4.0f * std::exp(-2.0f * 0.5f), 1e-3f);
}

// The balloon pattern: an upward acceleration added every step, but only while awake.
TEST_F(RigidBodyTest, AccelerationLiftsAwakeBodiesOnlyAndIgnoresMass) {
    BodyId light = Body({0.0f, 1.0f, 0.0f}, 0.1f);
    BodyId heavy = Body({2.0f, 1.0f, 0.0f}, 50.0f);
    BodyId asleep = Body({4.0f, 1.0f, 0.0f}, 1.0f);
    world->Sleep(asleep);
    ASSERT_TRUE(world->IsSleeping(asleep));
    // Forces last one step, so the lift has to be added again before each Step. The check keeps
    // the sleeper from being pushed at all.
    auto lift = [&](BodyId body) {
        if (!world->IsSleeping(body)) world->AddForce(body, {0.0f, 15.0f, 0.0f}, ForceMode::Acceleration);
    };
    for (int i = 0; i < 50; ++i) {
        lift(light);
        lift(heavy);
        lift(asleep);
        world->Step();
    }
    // Net acceleration 15 - 9.81 = 5.19 m/s^2 over 50 steps lifts by about 2.65 m, from 1 to 3.65.
    // The masses differ by a factor of 500, yet the two heights must agree.
    EXPECT_GT(world->GetPose(light).position.y, 3.5f);
    EXPECT_FLOAT_EQ(world->GetPose(light).position.y, world->GetPose(heavy).position.y);
    EXPECT_EQ(world->GetPose(asleep).position.y, 1.0f);
    EXPECT_TRUE(world->IsSleeping(asleep));

    world->WakeUp(asleep);
    for (int i = 0; i < 10; ++i) {
        lift(asleep);
        world->Step();
    }
    EXPECT_GT(world->GetPose(asleep).position.y, 1.05f);
}

TEST_F(RigidBodyTest, ForceModesScaleByMassAndStepAsDocumented) {
    struct Case {
        ForceMode mode;
        float expectedVelocity;  // m/s after one step, mass 2 kg, vector 10, step 0.02 s
    };
    // Force is divided by mass and multiplied by the step (0.1 m/s), Acceleration only multiplied
    // by the step (0.2), Impulse only divided by mass (5), and VelocityChange is taken as it is
    // (10).
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2.0f * 0.02f},
        {ForceMode::Acceleration, 10.0f * 0.02f},
        {ForceMode::Impulse, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        // A new body per mode starts without velocity left over from the last one. Gravity is off
        // so that only the added force can change its motion.
        BodyId body = Body({0.0f, 0.0f, 0.0f}, 2.0f, 0.0f, false);
        world->AddForce(body, {10.0f, 0.0f, 0.0f}, c.mode);
        world->Step();
        EXPECT_NEAR(world->GetLinearVelocity(body).x, c.expectedVelocity, 1e-4f);
        world->Step();  // the force lasted one step only
        EXPECT_NEAR(world->GetLinearVelocity(body).x, c.expectedVelocity, 1e-4f);
        world->DestroyBody(body);
    }
}

TEST_F(RigidBodyTest, RestingBodyFallsAsleepAndContactWakesIt) {
    Ground();
    BodyId resting = Body({0.0f, 0.1f, 0.0f});
    Steps(200);
    // Must hold before the drop: with the body still awake, the loop below would report a wake-up
    // on its first step without any contact.
    ASSERT_TRUE(world->IsSleeping(resting));
    BodyId dropped = Body({0.05f, 1.0f, 0.0f});
    bool woke = false;
    // Falling even the full 1 m takes about 0.45 s, or 23 steps, so 40 leave room. The loop stops
    // at the first waking step, since the body might settle and sleep again later.
    for (int i = 0; i < 40 && !woke; ++i) {
        world->Step();
        woke = !world->IsSleeping(resting);
    }
    EXPECT_TRUE(woke);
    EXPECT_FALSE(world->IsSleeping(dropped));
}

TEST_F(RigidBodyTest, KinematicBodyIgnoresGravityAndPushesWhatItMeets) {
    BodyDef def;
    def.isKinematic = true;
    def.position = {0.0f, 0.0f, 0.0f};
    BodyId paddle = world->CreateBody(def);
    ShapeDef shape;
    shape.size = {1.0f, 1.0f, 1.0f};
    world->CreateShape(paddle, shape);
    BodyId ball = Body({1.5f, 0.0f, 0.0f}, 1.0f, 0.2f, false);
    for (int i = 1; i <= 30; ++i) {
        // Targets are absolute positions, 0.05 m further each step, so the paddle travels at 2.5
        // m/s. Its front face goes from x = 0.5 to 2.0 and runs into the ball that starts at 1.5.
        world->MoveKinematic(paddle, {0.05f * float(i), 0.0f, 0.0f}, Math::Identity());
        world->Step();
    }
    EXPECT_NEAR(world->GetPose(paddle).position.x, 1.5f, 1e-5f);
    EXPECT_NEAR(world->GetPose(paddle).position.y, 0.0f, 1e-6f);
    EXPECT_GT(world->GetPose(ball).position.x, 1.9f);  // pushed ahead of the paddle's face
    EXPECT_GT(world->GetLinearVelocity(ball).x, 1.0f);
}

TEST_F(RigidBodyTest, SwitchingKinematicKeepsPoseAndRestoresDynamics) {
    BodyId body = Body({0.0f, 5.0f, 0.0f});
    world->SetKinematic(body, true);
    Steps(10);
    EXPECT_EQ(world->GetPose(body).position.y, 5.0f);
    // Posed while kinematic, then released: the checks made before the next steps show that the
    // switch itself neither moves nor turns the body.
    world->SetPose(body, {1.0f, 4.0f, 0.0f}, Math::Euler(0.0f, 90.0f, 0.0f));
    world->SetKinematic(body, false);
    EXPECT_NEAR(world->GetPose(body).position.x, 1.0f, 1e-6f);
    EXPECT_NEAR(Math::Angle(world->GetPose(body).rotation, Math::Euler(0.0f, 90.0f, 0.0f)), 0.0f, 0.1f);
    Steps(10);
    EXPECT_LT(world->GetPose(body).position.y, 4.0f);
}

TEST_F(RigidBodyTest, DisabledBodyTakesNoPartUntilEnabled) {
    Ground();
    BodyId body = Body({0.0f, 2.0f, 0.0f});
    world->SetBodyEnabled(body, false);
    Steps(20);
    EXPECT_EQ(world->GetPose(body).position.y, 2.0f);
    RaycastHit hit;
    // The ray runs down through the body with all mask bits set, so only being disabled can hide
    // it.
    ASSERT_TRUE(world->Raycast({0.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 10.0f, ~0u, hit));
    EXPECT_FALSE(hit.body.IsValid());  // the ray passes it and meets the ground
    world->SetBodyEnabled(body, true);
    Steps(5);
    EXPECT_LT(world->GetPose(body).position.y, 2.0f);
}

// The centre of mass sits at the solid shapes' volume-weighted centroid, so an
// off-centre collider does not make the body swing about its transform origin.
TEST_F(RigidBodyTest, CenterOfMassFollowsOffsetShapes) {
    BodyDef def;
    def.position = {1.0f, 2.0f, 3.0f};
    def.rotation = Math::Euler(0.0f, 0.0f, 90.0f);
    BodyId body = world->CreateBody(def);
    ShapeDef capsule;
    capsule.type = ShapeType::Capsule;
    capsule.center = {0.0f, 0.5f, 0.0f};
    capsule.radius = 0.1f;
    capsule.height = 1.0f;
    world->CreateShape(body, capsule);
    // Given in the body's own frame: the world height of the centre is 2, as the 90 degree turn
    // lays the offset along x.
    EXPECT_NEAR(world->GetCenterOfMass(body).y, 0.5f, 1e-6f);
    // The object's pose is unchanged by the shift.
    EXPECT_NEAR(glm::length(world->GetPose(body).position - def.position), 0.0f, 1e-5f);
    world->SetUseGravity(body, false);
    world->SetAngularVelocity(body, {0.0f, 0.0f, 1.0f});
    const Vector3 centreBefore = def.position + def.rotation * Vector3(0.0f, 0.5f, 0.0f);
    Steps(10);
    Pose pose = world->GetPose(body);
    // A free spin leaves the centre in place while the origin circles it at 0.5 m. In 0.2 s at 1
    // rad/s the origin moves up to about 0.1 m, so a spin about the origin would miss this
    // tolerance by far.
    EXPECT_NEAR(glm::length(pose.position + pose.rotation * Vector3(0.0f, 0.5f, 0.0f) - centreBefore), 0.0f, 1e-4f);
}

TEST_F(RigidBodyTest, BadValuesAreRefusedWithAMessage) {
    LogCapture log;
    BodyDef def;
    def.mass = -1.0f;
    BodyId body = world->CreateBody(def);
    // A refused mass does not refuse the body: it is created with mass 1, and the refused SetMass
    // leaves that value alone.
    EXPECT_EQ(world->GetMass(body), 1.0f);
    world->SetMass(body, 0.0f);
    EXPECT_EQ(world->GetMass(body), 1.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "CreateBody: mass"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "SetMass: mass"));
    EXPECT_FALSE(world->CreateShape(BodyId{999}, ShapeDef{}).IsValid());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "CreateShape: body 999"));
}

TEST_F(RigidBodyTest, StaleHandlesReadAsNone) {
    BodyId body = Body({0.0f, 0.0f, 0.0f});
    world->DestroyBody(body);
    EXPECT_FALSE(world->BodyExists(body));
    EXPECT_EQ(world->GetLinearVelocity(body), Vector3(0.0f));
    world->SetPose(body, {1.0f, 1.0f, 1.0f}, Math::Identity());  // no effect, no crash
    BodyId next = Body({0.0f, 0.0f, 0.0f});
    // The freed handle must not be given out again, or the old one would silently refer to the new
    // body.
    EXPECT_NE(next, body);
    EXPECT_TRUE(world->Bodies() == std::vector<BodyId>{next});
}

// A long run makes and destroys levels by the thousand: handles stay unique,
// the gone ones stay gone, and the live bodies keep the order they were made in.
TEST_F(RigidBodyTest, HandlesStayUniqueAndDeadThroughThousandsOfBodies) {
    std::vector<BodyId> kept, gone;
    // Kept are bodies 7, 507, 1007 and 1507; the other 1996 go. They stand 1 m apart in rows of
    // 40.
    for (int i = 0; i < 2000; ++i) {
        const BodyId body = Body({float(i % 40), 0.0f, float(i / 40)}, 1.0f, 0.0f, false);
        (i % 500 == 7 ? kept : gone).push_back(body);
    }
    for (BodyId body : gone) world->DestroyBody(body);
    Steps(2);
    const BodyId later = Body({0.0f, 5.0f, 0.0f}, 1.0f, 0.0f, false);
    kept.push_back(later);
    EXPECT_TRUE(world->Bodies() == kept);
    for (BodyId body : gone) {
        EXPECT_FALSE(world->BodyExists(body));
        EXPECT_NE(body, later);
    }
    // Body 507 was placed at (27, 0, 12). Finding it there shows that removing its neighbours did
    // not mix up the stored poses.
    EXPECT_EQ(world->GetPose(kept[1]).position, Vector3(float(507 % 40), 0.0f, float(507 / 40)));
}

}  // namespace
}  // namespace Engine
