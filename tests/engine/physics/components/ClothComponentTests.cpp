// Cloth as a component: following its transform by its world scales, and
// clearing the transform motion after a jump.
#include "engine/physics/Cloth.h"
#include "tests/engine/physics/components/SceneHelpers.h"

namespace Engine::Testing {
namespace {

Cloth& Sheet(float velocityScale, float accelerationScale) {
    auto* go = new GameObject("Curtain");
    go->GetTransform().SetPosition({0.0f, 2.0f, 0.0f});
    auto& cloth = go->AddComponent<Cloth>();
    cloth.SetWorldVelocityScale(velocityScale);
    cloth.SetWorldAccelerationScale(accelerationScale);
    return cloth;
}

// Largest distance between matching local vertices, m.
float Deviation(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    float worst = 0.0f;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, glm::distance(a[i], b[i]));
    return worst;
}

TEST_F(PhysicsComponentTest, ClothAtZeroScalesFollowsItsTransformRigidly) {
    Cloth& cloth = Sheet(0.0f, 0.0f);
    Frames(30);
    const std::vector<Vector3> settled = cloth.Vertices();
    ASSERT_EQ(settled.size(), size_t(cloth.ResolutionX() * cloth.ResolutionY()));
    for (int f = 1; f <= 20; ++f) {
        cloth.GetTransform().SetPosition({0.1f * float(f), 2.0f, 0.0f});
        Frames(1);
    }
    EXPECT_LT(Deviation(cloth.Vertices(), settled), 0.05f);
}

TEST_F(PhysicsComponentTest, ClearingTransformMotionCarriesTheSheetThroughAJump) {
    for (bool clear : {true, false}) {
        SCOPED_TRACE(clear);
        Cloth& cloth = Sheet(1.0f, 1.0f);
        Frames(30);
        const std::vector<Vector3> before = cloth.Vertices();
        cloth.GetTransform().SetPosition({10.0f, 2.0f, 0.0f});
        if (clear) cloth.ClearTransformMotion();
        Frames(1);
        const float deviation = Deviation(cloth.Vertices(), before);
        // Left alone, the free nodes stay behind in the world while the top row jumps.
        if (clear) {
            EXPECT_LT(deviation, 0.1f);
        } else {
            EXPECT_GT(deviation, 2.0f);
        }
        Object::Destroy(&cloth.GetGameObject());
        Frames(1);
    }
}

TEST_F(PhysicsComponentTest, ClothLeavesTheWorldWhileInactive) {
    Cloth& cloth = Sheet(0.5f, 1.0f);
    ASSERT_TRUE(World().ClothExists(cloth.Id()));
    const ClothId id = cloth.Id();
    cloth.GetGameObject().SetActive(false);
    EXPECT_FALSE(World().ClothExists(id));
    EXPECT_EQ(cloth.Vertices().size(), size_t(cloth.ResolutionX() * cloth.ResolutionY()));
    EXPECT_EQ(cloth.Triangles().size(), size_t((cloth.ResolutionX() - 1) * (cloth.ResolutionY() - 1) * 6));
}

}  // namespace
}  // namespace Engine::Testing
