// Pointer events reaching 3D colliders through a camera's physics raycaster.
#include "engine/ui/PhysicsRaycaster.h"

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "tests/engine/physics/components/SceneHelpers.h"

namespace Engine::Testing {
namespace {

// Adds a camera with a raycaster, 10 units in front of the origin and looking along +z. The base
// class is constructed before the members, so its setup is in place when cameraObject is created.
struct PhysicsRaycasterTest : PhysicsComponentTest {
    GameObject& cameraObject = *new GameObject("Main Camera");
    Camera* camera = nullptr;
    PhysicsRaycasterTest() {
        Screen::SetResolution(540, 960);
        cameraObject.GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
        camera = &cameraObject.AddComponent<Camera>();
        cameraObject.AddComponent<PhysicsRaycaster>();
    }
    // Half of the 540 x 960 set in the constructor; the two must change together, or the pointer
    // no longer aims at the origin.
    Vector2 Center() const { return {270.0f, 480.0f}; }
};

TEST_F(PhysicsRaycasterTest, PointerFindsTheColliderUnderIt) {
    GameObject& target = StaticBox("Target", {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    const UI::RaycastResult result = UI::EventSystem::Current().Raycast(Center());
    ASSERT_TRUE(result.IsValid());
    EXPECT_EQ(result.gameObject.Get(), &target);
    // The unit box has its near face at z = -0.5, which is 9.5 from the camera at z = -10.
    EXPECT_NEAR(result.distance, 9.5f, 1e-3f);
    EXPECT_NEAR(result.worldPosition.z, -0.5f, 1e-3f);
    // Near the screen's corner the ray passes beside the box, and a miss comes back as an invalid
    // result.
    EXPECT_FALSE(UI::EventSystem::Current().Raycast({10.0f, 10.0f}).IsValid());
}

TEST_F(PhysicsRaycasterTest, HitsTriggersButOnlyLayersTheCameraDraws) {
    GameObject& handle = StaticBox("AnchorHandle", {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    handle.GetComponent<Collider>()->SetIsTrigger(true);
    EXPECT_EQ(UI::EventSystem::Current().Raycast(Center()).gameObject.Get(), &handle);
    handle.SetLayer(Layers::NameToLayer("GoalImage"));
    // The inverted mask draws everything except the handle's new layer, so the same collider that
    // was just hit is now skipped.
    camera->SetCullingMask(~Layers::Mask({"GoalImage"}));
    EXPECT_FALSE(UI::EventSystem::Current().Raycast(Center()).IsValid());
}

TEST_F(PhysicsRaycasterTest, DisabledRaycasterLeavesTheWorldUnreachable) {
    // Placed as in the first test, so only the disabled raycaster can explain the miss.
    StaticBox("Target", {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    cameraObject.GetComponent<PhysicsRaycaster>()->SetEnabled(false);
    EXPECT_FALSE(UI::EventSystem::Current().Raycast(Center()).IsValid());
}

TEST_F(PhysicsRaycasterTest, LooksThroughCollidersOfAnotherScene) {
    GameObject& behind = StaticBox("Behind", {0.0f, 0.0f, 2.0f}, {1.0f, 1.0f, 1.0f});
    Scene& game = *runtime.ActiveScene();
    Scene& room = runtime.AddScene("MyRoom");
    // The wall must be created while the room is active to belong to it; the game scene is made
    // active again before the raycast.
    runtime.SetActiveScene(&room);
    GameObject& roomWall = StaticBox("RoomWall", {0.0f, 0.0f, 0.0f}, {3.0f, 3.0f, 0.2f});
    runtime.SetActiveScene(&game);
    const UI::RaycastResult result = UI::EventSystem::Current().Raycast(Center());
    ASSERT_TRUE(result.IsValid());
    EXPECT_EQ(result.gameObject.Get(), &behind) << "the other scene's wall in front is not hit";
    // The far box's near face is at z = 1.5, so 11.5 away; the wall's would have been at 9.9.
    EXPECT_NEAR(result.distance, 11.5f, 1e-2f);
    (void)roomWall;
}

}  // namespace
}  // namespace Engine::Testing
