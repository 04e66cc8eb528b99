// Cloth: pinned nodes follow the owner, scale 0 carries the whole sheet rigidly.
#include "tests/engine/physics/PhysicsTestWorld.h"

#include "engine/core/Log.h"
namespace Engine {
namespace {

using ClothTest = Testing::PhysicsTest;

// Node positions in the owner's frame.
std::vector<Vector3> Local(const std::vector<Vector3>& nodes, const Vector3& position, const Quaternion& rotation) {
    std::vector<Vector3> out;
    for (const Vector3& n : nodes) out.push_back(glm::inverse(rotation) * (n - position));
    return out;
}

float LargestGap(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    float gap = 0.0f;
    for (size_t i = 0; i < a.size(); ++i) gap = std::max(gap, glm::length(a[i] - b[i]));
    return gap;
}

TEST_F(ClothTest, AtScaleZeroTheSheetFollowsItsOwnerRigidly) {
    ClothDef def;
    def.worldVelocityScale = 0.0f;
    def.worldAccelerationScale = 0.0f;
    ClothId cloth = world->CreateCloth(def);
    Steps(100);  // hang and settle
    const std::vector<Vector3> rest = Local(world->GetClothNodes(cloth), def.position, def.rotation);
    ASSERT_EQ(rest.size(), 64u);
    Vector3 position = def.position;
    Quaternion rotation = def.rotation;
    for (int i = 0; i < 50; ++i) {
        position += Vector3(0.08f, 0.03f, 0.0f);
        rotation = Math::Euler(0.0f, 2.0f * float(i), 0.0f);
        world->SetClothPose(cloth, position, rotation);
        world->Step();
        ASSERT_LT(LargestGap(Local(world->GetClothNodes(cloth), position, rotation), rest), 0.01f) << "step " << i;
    }
}

TEST_F(ClothTest, AtScaleOneTheSheetLagsBehindAFastOwner) {
    ClothDef def;
    def.worldVelocityScale = 1.0f;
    def.worldAccelerationScale = 1.0f;
    ClothId cloth = world->CreateCloth(def);
    Steps(100);
    for (int i = 1; i <= 10; ++i) {
        // Out of the sheet's plane, where it can swing.
        world->SetClothPose(cloth, def.position + Vector3(0, 0, 0.1f * float(i)), def.rotation);
        world->Step();
    }
    const std::vector<Vector3> nodes = world->GetClothNodes(cloth);
    EXPECT_NEAR(nodes[0].z, def.position.z + 1.0f, 1e-4f);  // pinned corner is on the owner
    EXPECT_LT(nodes.back().z, def.position.z + 0.8f);       // the free bottom corner trails
}

// A cape's settings: once its owner stops, the free edge swings on past the
// rest position and back for a while instead of freezing where it was.
TEST_F(ClothTest, ADampedSheetStillSwingsAfterItsOwnerStops) {
    ClothDef def;
    def.size = {0.46f, 0.62f};
    def.resolutionX = 6;
    def.resolutionY = 7;
    def.mass = 0.25f;
    def.worldVelocityScale = 0.4f;
    def.damping = 0.2f;
    def.bendingStiffness = 0.3f;
    ClothId cloth = world->CreateCloth(def);
    Steps(100);
    for (int i = 1; i <= 10; ++i) {
        world->SetClothPose(cloth, def.position + Vector3(0, 0, 0.03f * float(i)), def.rotation);
        world->Step();
    }
    const float rest = def.position.z + 0.3f;
    float ahead = 0.0f;  // farthest the bottom edge swings past the owner after it stops, m
    for (int i = 0; i < 50; ++i) {
        world->Step();
        ahead = std::max(ahead, world->GetClothNodes(cloth).back().z - rest);
    }
    EXPECT_GT(ahead, 0.02f);
}

TEST_F(ClothTest, ClearedMotionMakesTheNextStepATeleport) {
    ClothDef def;
    ClothId cloth = world->CreateCloth(def);
    Steps(100);
    const std::vector<Vector3> rest = Local(world->GetClothNodes(cloth), def.position, def.rotation);
    const Vector3 far(25.0f, -3.0f, 4.0f);
    world->SetClothPose(cloth, far, Math::Identity());
    world->ClearClothTransformMotion(cloth);
    world->Step();
    EXPECT_LT(LargestGap(Local(world->GetClothNodes(cloth), far, Math::Identity()), rest), 0.01f);
}

TEST_F(ClothTest, BadDefinitionsAreRefused) {
    LogCapture log;
    ClothDef def;
    def.resolutionX = 1;
    EXPECT_FALSE(world->CreateCloth(def).IsValid());
    def.resolutionX = 4;
    def.mass = 0.0f;
    EXPECT_FALSE(world->CreateCloth(def).IsValid());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "CreateCloth: resolutionX"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "CreateCloth: size and mass"));
}

}  // namespace
}  // namespace Engine
