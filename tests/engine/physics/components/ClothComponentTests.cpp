// Cloth as a component: following its transform by its world scales,
// clearing the transform motion after a jump, and offering the sheet for drawing.
#include "engine/physics/Cloth.h"
#include "engine/core/DynamicMeshSource.h"
#include "tests/engine/physics/components/SceneHelpers.h"

#include <algorithm>

namespace Engine::Testing {
namespace {

// Makes an active sheet with default size and resolution, 2 m up. The reference is good for as
// long as its object lives, and a test that needs the sheet gone destroys that object itself.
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
    // Compares as many vertices as both lists have, so a difference in length goes unnoticed and
    // two empty lists give 0. Callers that need full sheets check the sizes themselves.
    float worst = 0.0f;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, glm::distance(a[i], b[i]));
    return worst;
}

TEST_F(PhysicsComponentTest, ClothAtZeroScalesFollowsItsTransformRigidly) {
    Cloth& cloth = Sheet(0.0f, 0.0f);
    // Gives the sheet time to settle, so that later differences come from the movement and not
    // from its first sagging.
    Frames(30);
    const std::vector<Vector3> settled = cloth.Vertices();
    // Without this an empty sheet would pass the deviation check below.
    ASSERT_EQ(settled.size(), size_t(cloth.ResolutionX() * cloth.ResolutionY()));
    for (int f = 1; f <= 20; ++f) {
        // The sheet is carried 2 m in 20 frames, which is 5 m/s.
        cloth.GetTransform().SetPosition({0.1f * float(f), 2.0f, 0.0f});
        Frames(1);
    }
    // Vertices are local to the transform, so a sheet that follows rigidly keeps the same values
    // however far it is carried. Nodes that lag behind would show up here.
    EXPECT_LT(Deviation(cloth.Vertices(), settled), 0.05f);
}

TEST_F(PhysicsComponentTest, ClearingTransformMotionCarriesTheSheetThroughAJump) {
    // The run without clearing is the control: it proves that a 10 m jump does disturb the sheet,
    // so the small deviation in the other run means something.
    for (bool clear : {true, false}) {
        SCOPED_TRACE(clear);
        Cloth& cloth = Sheet(1.0f, 1.0f);
        Frames(30);
        const std::vector<Vector3> before = cloth.Vertices();
        cloth.GetTransform().SetPosition({10.0f, 2.0f, 0.0f});
        // Called after the jump and before the next frame, so the simulation does not take the
        // jump for real motion.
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
    // The id is copied while the cloth is in the world, so the check after deactivation asks about
    // that same cloth.
    const ClothId id = cloth.Id();
    cloth.GetGameObject().SetActive(false);
    EXPECT_FALSE(World().ClothExists(id));
    // The component still provides a full sheet once its cloth has left the world.
    EXPECT_EQ(cloth.Vertices().size(), size_t(cloth.ResolutionX() * cloth.ResolutionY()));
    // A grid of X by Y vertices has (X - 1) * (Y - 1) cells, each with two triangles and so six
    // indices. A 3 by 3 grid would have 24.
    EXPECT_EQ(cloth.Triangles().size(), size_t((cloth.ResolutionX() - 1) * (cloth.ResolutionY() - 1) * 6));
}

TEST_F(PhysicsComponentTest, ClothOffersItsSheetAsADynamicMeshCountingOnlyMoves) {
    auto* go = new GameObject("Flag");
    // Deactivated before the component is added, so the cloth stays out of the world until
    // SetActive(true) below.
    go->SetActive(false);
    go->GetTransform().SetPosition({0.0f, 2.0f, 0.0f});
    go->GetTransform().SetRotation(Math::Euler(90.0f, 0.0f, 0.0f));  // level: it will fall
    auto& cloth = go->AddComponent<Cloth>();
    IDynamicMeshSource* source = go->GetComponent<IDynamicMeshSource>();
    ASSERT_EQ(source, &cloth);

    // Out of the world the flat sheet stays put: the counter holds.
    const uint64_t flat = source->RefreshDynamicMesh();
    // The returned number stands for the state of the mesh: equal numbers mean that a drawn copy
    // is still current.
    EXPECT_EQ(source->RefreshDynamicMesh(), flat);
    const DynamicMeshView view = source->DynamicMesh();
    const std::vector<Vector3> vertices = cloth.Vertices();
    const std::vector<uint32_t> triangles = cloth.Triangles();
    EXPECT_TRUE(std::equal(view.positions.begin(), view.positions.end(), vertices.begin(), vertices.end()));
    EXPECT_TRUE(std::equal(view.triangles.begin(), view.triangles.end(), triangles.begin(), triangles.end()));
    EXPECT_TRUE(view.normals.empty());
    ASSERT_EQ(view.uvs.size(), vertices.size());
    EXPECT_EQ(view.uvs.front(), Vector2(0.0f, 1.0f));  // top left
    EXPECT_EQ(view.uvs.back(), Vector2(1.0f, 0.0f));   // bottom right

    go->SetActive(true);
    // Taken as the starting point after activation, so the loop compares moving states with each
    // other and not with the flat sheet.
    uint64_t last = source->RefreshDynamicMesh();
    for (int f = 0; f < 5; ++f) {
        Frames(2);
        const uint64_t now = source->RefreshDynamicMesh();
        EXPECT_NE(now, last) << "the falling sheet moved, frame " << f;
        last = now;
        const std::vector<Vector3> live = cloth.Vertices();
        // The view is fetched again after the refresh instead of reusing the earlier one, and it
        // must match the live vertices exactly.
        EXPECT_TRUE(std::equal(source->DynamicMesh().positions.begin(), source->DynamicMesh().positions.end(),
                               live.begin(), live.end()));
    }
}

}  // namespace
}  // namespace Engine::Testing
