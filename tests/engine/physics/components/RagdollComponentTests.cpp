// The component puppet through a real runtime: hanging, cutting, dragging,
// activation, destruction and determinism.
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsSystem.h"
#include "tests/engine/physics/components/ComponentRagdoll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace Engine::Testing {
namespace {

// Seconds per frame, so 50 frames make one simulated second.
constexpr float Dt = 0.02f;

// Looks up the current system on each call, so a test must have its Runtime alive before using it.
PhysicsWorld& World() { return PhysicsSystem::Current().World(); }

// Positive when the rope is longer than it should be, negative when slack: ends 1.02 m apart on a
// 1 m rope give 0.02.
float RopeStretch(const SpringJoint& rope) {
    return glm::distance(rope.AnchorWorld(), rope.ConnectedAnchorWorld()) - rope.MaxDistance();
}

TEST(RagdollComponents, HangsFromThreeRopesAndSettlesWithinFourSeconds) {
    Runtime runtime;
    ComponentRagdoll doll = BuildComponentRagdoll();
    // One frame runs before the ids are checked, so that the joints have had a step in which to be
    // built.
    runtime.Frame(Dt);
    EXPECT_EQ(World().Bodies().size(), size_t(Ragdoll::PartCount));
    for (const ConfigurableJoint* joint : doll.joints) EXPECT_TRUE(joint->Id());
    for (const SpringJoint* rope : doll.ropes) EXPECT_TRUE(rope->Id());

    // At most 200 frames of 0.02 s, the four seconds in the test's name.
    EXPECT_TRUE(runtime.RunUntil([&] { return MaxSpeed(doll) < 0.05f; }, Dt, 200)) << MaxSpeed(doll);
    // Half a second more, because a swinging puppet is also slow for a moment at its turning
    // points; real rest has to last.
    runtime.RunFrames(25, Dt);
    EXPECT_LT(MaxSpeed(doll), 0.1f);
    for (const SpringJoint* rope : doll.ropes) EXPECT_LT(RopeStretch(*rope), 0.02f);
    // Transforms carry the simulated poses: the puppet hangs below its ropes, not where it was built.
    const Vector3 head = doll.bodies[Ragdoll::Head]->GetTransform().Position();
    EXPECT_NEAR(head.x, 0.0f, 0.05f);
    EXPECT_LT(head.y, doll.ropes[0]->GetTransform().Position().y);
    EXPECT_EQ(World().WatchdogTrips(), 0u);
}

// Property: whatever order and timing the ropes are cut in, nothing explodes.
TEST(RagdollComponents, CuttingRopesInAnyOrderNeverExplodes) {
    // The fixed seed repeats the same schedules on every run, and keeping the generator outside
    // the loop makes the six schedules differ from one another.
    std::mt19937 random(20240611u);
    for (int schedule = 0; schedule < 6; ++schedule) {
        SCOPED_TRACE(schedule);
        Runtime runtime;
        RagdollOptions options;
        options.ropeCount = 8;
        ComponentRagdoll doll = BuildComponentRagdoll(options);
        auto* ground = new GameObject("Ground");
        // A 1 m thick box centred at -0.5 puts the ground's top at y = 0, which the pelvis checks
        // below rely on.
        ground->GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
        ground->AddComponent<BoxCollider>().SetSize({20.0f, 1.0f, 20.0f});
        std::vector<size_t> order(doll.ropes.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), random);
        std::uniform_int_distribution<int> gap(0, 12);
        // The first cut comes after 20 to 32 frames, often while the puppet is still moving.
        runtime.RunFrames(20 + gap(random), Dt);
        float fastest = 0.0f;
        for (size_t i : order) {
            CutRope(*doll.ropes[i]);
            // The gap may be 0, in which case the next rope is cut before another step runs.
            const int frames = gap(random);
            for (int f = 0; f < frames; ++f) {
                runtime.Frame(Dt);
                fastest = std::max(fastest, MaxSpeed(doll));
            }
        }
        // Five more seconds for the fall and for coming to rest.
        for (int f = 0; f < 250; ++f) {
            runtime.Frame(Dt);
            fastest = std::max(fastest, MaxSpeed(doll));
        }
        // A drop of about 2 m lands near 6 m/s; an explosion goes far beyond.
        EXPECT_TRUE(std::isfinite(fastest));
        EXPECT_LT(fastest, 10.0f);
        EXPECT_EQ(World().WatchdogTrips(), 0u);
        // Every rope has let go: the puppet lies on the ground.
        const float pelvis = doll.bodies[Ragdoll::Pelvis]->GetTransform().Position().y;
        // Above 0 means it did not sink through the ground; below 0.4 means nothing still holds it
        // up.
        EXPECT_GT(pelvis, 0.0f);
        EXPECT_LT(pelvis, 0.4f);
        EXPECT_LT(MaxSpeed(doll), 0.5f);
    }
}

TEST(RagdollComponents, CutRopeReleasesItsBodyAndKeepsItsHandle) {
    Runtime runtime;
    ComponentRagdoll doll = BuildComponentRagdoll();
    // Five seconds. The test needs a sleeping puppet, because it checks that cutting also wakes
    // it.
    runtime.RunFrames(250, Dt);  // asleep by now
    ASSERT_TRUE(doll.bodies[Ragdoll::Head]->IsSleeping());
    const JointId before = doll.ropes[0]->Id();
    // All ropes go, since the hand ropes could otherwise still hold the head up through the arms.
    for (SpringJoint* rope : doll.ropes) CutRope(*rope);
    runtime.RunFrames(10, Dt);
    EXPECT_EQ(doll.ropes[0]->Id(), before);
    EXPECT_FALSE(doll.bodies[Ragdoll::Head]->IsSleeping());
    // Ten frames are 0.2 s of falling, roughly 2 m/s under normal gravity, so -1 leaves ample room
    // for drag and joints.
    EXPECT_LT(doll.bodies[Ragdoll::Head]->Velocity().y, -1.0f);
}

TEST(RagdollComponents, DraggingABodylessAnchorMovesThePuppet) {
    Runtime runtime;
    ComponentRagdoll doll = BuildComponentRagdoll();
    runtime.RunFrames(150, Dt);
    const float startX = doll.bodies[Ragdoll::Head]->GetTransform().Position().x;
    // Drag the head rope 0.6 m to the right over a second, then let it settle.
    Transform& anchor = doll.ropes[0]->GetTransform();
    // Read once, so each frame's target is computed from the start and rounding does not build up.
    const Vector3 from = anchor.Position();
    for (int f = 1; f <= 50; ++f) {
        // Moves 0.012 m per frame, or 0.6 m/s, and reaches exactly 0.6 m at f = 50.
        anchor.SetPosition(from + Vector3(0.6f * float(f) / 50.0f, 0.0f, 0.0f));
        runtime.Frame(Dt);
    }
    runtime.RunFrames(150, Dt);
    // The head need not follow the full 0.6 m, because the hand ropes' anchors stay where they
    // were.
    EXPECT_GT(doll.bodies[Ragdoll::Head]->GetTransform().Position().x, startX + 0.15f);
    EXPECT_LT(RopeStretch(*doll.ropes[0]), 0.02f);
}

TEST(RagdollComponents, SlidingTheWholePuppetCarriesBodiesAndAnchors) {
    Runtime runtime;
    ComponentRagdoll doll = BuildComponentRagdoll();
    runtime.RunFrames(150, Dt);
    const Vector3 head = doll.bodies[Ragdoll::Head]->GetTransform().Position();
    for (int f = 1; f <= 25; ++f) {
        // The root has no body of its own; parts and rope anchors are its children and move with
        // it. It starts at the origin and advances 0.1 m per frame, ending at z = 2.5.
        doll.root->GetTransform().SetPosition(Vector3(0.0f, 0.0f, 0.1f * float(f)));
        runtime.Frame(Dt);
    }
    runtime.RunFrames(100, Dt);
    const Vector3 moved = doll.bodies[Ragdoll::Head]->GetTransform().Position();
    EXPECT_NEAR(moved.z - head.z, 2.5f, 0.05f);
    EXPECT_NEAR(moved.y, head.y, 0.05f);
    for (const SpringJoint* rope : doll.ropes) EXPECT_LT(RopeStretch(*rope), 0.02f);
}

TEST(RagdollComponents, DeactivatingRemovesFromTheWorldAndActivatingRestores) {
    Runtime runtime;
    ComponentRagdoll doll = BuildComponentRagdoll();
    runtime.RunFrames(50, Dt);
    doll.root->SetActive(false);
    // Checked before another frame runs, so deactivation has to take the bodies out immediately.
    EXPECT_TRUE(World().Bodies().empty());
    for (const SpringJoint* rope : doll.ropes) EXPECT_FALSE(rope->Id());
    // Steps the world while the puppet is absent, so that activation is tested after time has
    // passed.
    runtime.RunFrames(10, Dt);

    doll.root->SetActive(true);
    runtime.RunFrames(150, Dt);
    EXPECT_EQ(World().Bodies().size(), size_t(Ragdoll::PartCount));
    for (const SpringJoint* rope : doll.ropes) {
        EXPECT_TRUE(World().JointExists(rope->Id()));
        EXPECT_LT(RopeStretch(*rope), 0.02f);
    }
    EXPECT_LT(MaxSpeed(doll), 0.5f);
}

TEST(RagdollComponents, DestroyingTheHierarchyRemovesBodiesAndJointsThatFrame) {
    Runtime runtime;
    ComponentRagdoll doll = BuildComponentRagdoll();
    runtime.RunFrames(5, Dt);
    // The ids are copied out beforehand because the component pointers in doll must not be used
    // once the hierarchy is destroyed.
    std::vector<JointId> joints;
    for (const ConfigurableJoint* joint : doll.joints) joints.push_back(joint->Id());
    for (const SpringJoint* rope : doll.ropes) joints.push_back(rope->Id());
    Object::Destroy(doll.root);
    runtime.Frame(Dt);
    EXPECT_TRUE(World().Bodies().empty());
    for (JointId joint : joints) EXPECT_FALSE(World().JointExists(joint));
    runtime.RunFrames(5, Dt);  // stepping an empty world after the teardown is fine
}

TEST(RagdollComponents, DestroyingOneLimbRemovesTheJointsOnIt) {
    Runtime runtime;
    ComponentRagdoll doll = BuildComponentRagdoll();
    runtime.RunFrames(5, Dt);
    // The left lower arm carries a joint (to the upper arm) and a rope is tied to it.
    ConfigurableJoint* elbow = doll.joints[4];
    SpringJoint* handRope = doll.ropes[1];
    // Guards the fixed index 4: if the joint order changes, the test stops here instead of
    // checking the wrong joint.
    ASSERT_EQ(elbow->ConnectedBody(), doll.bodies[Ragdoll::UpperArmL]);
    const JointId elbowId = elbow->Id();
    const JointId ropeId = handRope->Id();
    Object::Destroy(&doll.bodies[Ragdoll::LowerArmL]->GetGameObject());
    runtime.Frame(Dt);
    runtime.Frame(Dt);
    EXPECT_FALSE(World().JointExists(elbowId));
    EXPECT_FALSE(World().JointExists(ropeId));
    // The rope component itself survives, since its anchor hangs under the root and not under the
    // arm, so it can still be asked for its id.
    EXPECT_FALSE(handRope->Id());
    // Nothing hangs below the lower arm, so exactly one body disappears.
    EXPECT_EQ(World().Bodies().size(), size_t(Ragdoll::PartCount - 1));
}

// Seven floats per body, position then rotation, in part order, so two snapshots can be compared
// element by element.
std::vector<float> Snapshot(const ComponentRagdoll& doll) {
    std::vector<float> values;
    for (const Rigidbody* body : doll.bodies) {
        const Vector3 p = body->GetTransform().Position();
        const Quaternion q = body->GetTransform().Rotation();
        values.insert(values.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return values;
}

// Cuts after 60 and 90 frames and samples after 150. A Runtime of its own keeps one run's state
// out of the next.
std::vector<float> RunScene() {
    Runtime runtime;
    RagdollOptions options;
    options.ropeCount = 5;
    ComponentRagdoll doll = BuildComponentRagdoll(options);
    runtime.RunFrames(60, Dt);
    CutRope(*doll.ropes[3]);
    runtime.RunFrames(30, Dt);
    CutRope(*doll.ropes[0]);
    runtime.RunFrames(60, Dt);
    return Snapshot(doll);
}

TEST(RagdollComponents, TwoRunsGiveBitIdenticalTransforms) {
    const std::vector<float> first = RunScene();
    const std::vector<float> second = RunScene();
    // memcmp below reads first.size() floats from both buffers, so unequal sizes must stop the
    // test here.
    ASSERT_EQ(first.size(), second.size());
    // Compares bits, which is stricter than ==: even 0.0 against -0.0 would count as a difference.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

}  // namespace
}  // namespace Engine::Testing
