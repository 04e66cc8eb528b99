// The hanging puppet as a whole: it settles, survives any cutting order, and
// replays bit for bit.
#include "tests/engine/physics/TestRagdoll.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace Engine {
namespace {

using Testing::Ragdoll;

constexpr int StepsPerSecond = 50;

BodyId AddGround(PhysicsWorld& world, float height) {
    ShapeDef ground;
    ground.type = ShapeType::Box;
    ground.size = {20.0f, 1.0f, 20.0f};
    ground.position = {0.0f, height - 0.5f, 0.0f};
    world.CreateShape({}, ground);
    return {};
}

TEST(RagdollTest, HangingFromThreeRopesSettlesWithinFourSeconds) {
    auto world = PhysicsWorld::Create();
    Ragdoll ragdoll = Testing::BuildRagdoll(*world);
    float fastestLate = 0.0f;
    for (int step = 0; step < 4 * StepsPerSecond; ++step) {
        world->Step();
        if (step >= 4 * StepsPerSecond - 10) fastestLate = std::max(fastestLate, Testing::MaxSpeed(*world, ragdoll));
    }
    EXPECT_LT(fastestLate, 0.2f);
    EXPECT_EQ(world->WatchdogTrips(), 0u);
    // Still hanging: the head is held near its rope's end.
    EXPECT_GT(world->GetPose(ragdoll.bodies[Ragdoll::Head]).position.y, 2.3f);
}

// Widest distance between the two anchors of any puppet joint, m.
float WidestJointGap(const PhysicsWorld& world, const Ragdoll& ragdoll) {
    float widest = 0.0f;
    for (JointId joint : ragdoll.joints)
        widest = std::max(widest, glm::distance(world.GetJointAnchorWorld(joint),
                                                world.GetJointConnectedAnchorWorld(joint)));
    return widest;
}

// The whole puppet's weight (about 48 kg) runs through the lightest bodies when
// it hangs by one hand; the joints along that chain must not pull apart.
TEST(RagdollTest, HangingByOneForearmKeepsEveryJointClosed) {
    for (int rope : {1, 2}) {  // the left or the right forearm
        SCOPED_TRACE(::testing::Message() << "rope " << rope);
        auto world = PhysicsWorld::Create();
        Testing::RagdollOptions options;
        options.ropeCount = 3;
        Ragdoll ragdoll = Testing::BuildRagdoll(*world, options);
        for (int other = 0; other < 3; ++other)
            if (other != rope) Testing::CutRope(*world, ragdoll.ropes[size_t(other)]);
        float widestLate = 0.0f;
        for (int step = 0; step < 6 * StepsPerSecond; ++step) {
            world->Step();
            if (step >= 4 * StepsPerSecond) widestLate = std::max(widestLate, WidestJointGap(*world, ragdoll));
        }
        EXPECT_LT(widestLate, 0.005f);
        EXPECT_EQ(world->WatchdogTrips(), 0u);
    }
}

// Many seeded schedules cut the ropes in random orders at random times; the
// puppet falls onto the ground and must never blow up.
TEST(RagdollTest, RandomCuttingSchedulesNeverExplode) {
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        auto world = PhysicsWorld::Create();
        AddGround(*world, 0.0f);
        Testing::RagdollOptions options;
        options.ropeCount = 3 + int(random() % 6);
        Ragdoll ragdoll = Testing::BuildRagdoll(*world, options);
        std::vector<JointId> order = ragdoll.ropes;
        std::shuffle(order.begin(), order.end(), random);
        std::vector<int> cutSteps;
        for (size_t i = 0; i < order.size(); ++i) cutSteps.push_back(int(random() % (3 * StepsPerSecond)));
        std::sort(cutSteps.begin(), cutSteps.end());

        float fastest = 0.0f;
        size_t next = 0;
        for (int step = 0; step < 5 * StepsPerSecond; ++step) {
            while (next < order.size() && cutSteps[next] == step) Testing::CutRope(*world, order[next++]);
            world->Step();
            const float speed = Testing::MaxSpeed(*world, ragdoll);
            ASSERT_TRUE(std::isfinite(speed)) << "step " << step;
            fastest = std::max(fastest, speed);
        }
        EXPECT_LT(fastest, 20.0f);
        EXPECT_EQ(world->WatchdogTrips(), 0u);
        // Every rope is cut: the puppet lies on the ground.
        EXPECT_LT(world->GetPose(ragdoll.bodies[Ragdoll::Pelvis]).position.y, 0.6f);
        EXPECT_LT(WidestJointGap(*world, ragdoll), 0.01f) << "joints left open after the fall";
    }
}

// Everything the server simulates, scripted: puppet, cuts, cloth, a trigger.
uint64_t ScriptedRunHash(int steps) {
    auto world = PhysicsWorld::Create();
    AddGround(*world, 0.0f);
    Testing::RagdollOptions options;
    options.ropeCount = 8;
    Ragdoll ragdoll = Testing::BuildRagdoll(*world, options);
    ClothDef cloth;
    cloth.position = {1.5f, 2.5f, 0.0f};
    const ClothId sheet = world->CreateCloth(cloth);
    ShapeDef trigger;
    trigger.type = ShapeType::Box;
    trigger.size = {2.0f, 0.5f, 2.0f};
    trigger.position = {0.0f, 0.25f, 0.0f};
    trigger.isTrigger = true;
    world->CreateShape({}, trigger);
    uint64_t contacts = 0;
    world->SetTriggerCallback([&](const TriggerContact& c) { contacts = contacts * 31 + c.other.value; });
    for (int step = 0; step < steps; ++step) {
        if (step % 20 == 10 && size_t(step / 20) < ragdoll.ropes.size())
            Testing::CutRope(*world, ragdoll.ropes[size_t(step / 20)]);
        world->SetClothPose(sheet, {1.5f + 0.01f * float(step), 2.5f, 0.0f}, Math::Identity());
        world->Step();
    }
    return world->StateHash() ^ contacts;
}

TEST(RagdollTest, TwoFreshRunsAreBitIdentical) {
    const uint64_t first = ScriptedRunHash(250);
    EXPECT_EQ(first, ScriptedRunHash(250));
    EXPECT_NE(first, ScriptedRunHash(249));
}

}  // namespace
}  // namespace Engine
