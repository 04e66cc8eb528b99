// The sync before each step skips its walk when nothing changed: whatever
// code changes after a scene has come to rest, and whatever rides on a
// moving body, must still reach the world.
#include "engine/core/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SpringJoint.h"
#include "tests/engine/physics/components/SceneHelpers.h"

#include <functional>

namespace Engine::Testing {
namespace {

// A ball on a floor, a static target box and a rope holding a second ball,
// all at rest before the change.
struct RestingScene {
    GameObject* target = nullptr;
    SpringJoint* rope = nullptr;
    Rigidbody* hanging = nullptr;
};

// The resting ball touches the floor's top at y = 0 with its radius of 0.25. The anchor at y = 6
// and the ball at y = 5 match the 1 m rope, so it starts taut and settles quickly.
RestingScene BuildRestingScene() {
    RestingScene scene;
    StaticBox("Floor", {0.0f, -0.5f, 0.0f}, {20.0f, 1.0f, 20.0f});
    Ball("Resting", {0.0f, 0.25f, 0.0f});
    scene.target = &StaticBox("Target", {0.0f, 3.0f, 5.0f}, {1.0f, 1.0f, 1.0f});
    auto* anchor = new GameObject("Anchor");
    anchor->GetTransform().SetPosition({4.0f, 6.0f, 0.0f});
    scene.hanging = &Ball("Hanging", {4.0f, 5.0f, 0.0f}, 0.2f);
    scene.rope = &anchor->AddComponent<SpringJoint>();
    scene.rope->SetAutoConfigureConnectedAnchor(false);
    scene.rope->SetConnectedBody(scene.hanging);
    scene.rope->SetMaxDistance(1.0f);
    scene.rope->SetSpring(20000.0f);
    scene.rope->SetDamper(100.0f);
    return scene;
}

// Casts along +z and accepts only a hit on the object named Target; a hit on something else counts
// as a miss.
bool HitsTarget(const Vector3& origin, uint32_t mask = Physics::kAllLayers) {
    Physics::RaycastHit hit;
    return Physics::Raycast(origin, {0.0f, 0.0f, 1.0f}, hit, 100.0f, mask) && hit.collider &&
           hit.collider->GetGameObject().Name() == "Target";
}

TEST_F(PhysicsComponentTest, ChangesAfterTheSceneCameToRestReachTheWorld) {
    struct Case {
        const char* name;
        std::function<void(RestingScene&)> change;
        std::function<void(RestingScene&)> check;
        // Three seconds by default. The sleeping-body case uses 1 instead: in one step the ball
        // falls only about 0.004 m, within its 0.01 tolerance.
        int frames = 150;  // between the change and the check
    };
    const Case cases[] = {
        {"layer of a static collider",
         [](RestingScene& s) { s.target->SetLayer(Layers::NameToLayer("UI")); },
         [](RestingScene&) {
             // Both masks are tested, so a collider left on its old layer fails, and so does one
             // that vanished altogether.
             EXPECT_FALSE(HitsTarget({0.0f, 3.0f, 0.0f}, Layers::Mask({"Default"})));
             EXPECT_TRUE(HitsTarget({0.0f, 3.0f, 0.0f}, Layers::Mask({"UI"})));
         }},
        {"static collider moved",
         [](RestingScene& s) { s.target->GetTransform().SetPosition({-3.0f, 3.0f, 5.0f}); },
         [](RestingScene&) {
             // The target is 1 m wide, so after moving to x = -3 it spans -3.5 to -2.5 and the old
             // ray must pass it.
             EXPECT_FALSE(HitsTarget({0.0f, 3.0f, 0.0f}));
             EXPECT_TRUE(HitsTarget({-3.0f, 3.0f, 0.0f}));
         }},
        {"rope lengthened",
         [](RestingScene& s) {
             s.rope->SetMaxDistance(2.0f);
             // Woken explicitly, so the case does not depend on the rope change rousing the ball.
             // It should then hang at 6 - 2 = 4.
             s.hanging->WakeUp();
         },
         [](RestingScene& s) { EXPECT_NEAR(s.hanging->GetTransform().Position().y, 4.0f, 0.05f); }},
        {"sleeping body moved by code",
         [](RestingScene& s) { s.hanging->GetTransform().SetPosition({4.0f, 5.5f, 0.0f}); },
         [](RestingScene& s) { EXPECT_NEAR(s.hanging->Position().y, 5.5f, 0.01f); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A runtime per case keeps one case's change out of the next scene.
        Runtime fresh;
        RestingScene scene = BuildRestingScene();
        fresh.RunFrames(300, kStep);
        // Without a sleeping scene the case would not exercise a change made at rest.
        ASSERT_TRUE(scene.hanging->IsSleeping());
        c.change(scene);
        fresh.RunFrames(c.frames, kStep);
        c.check(scene);
    }
}

TEST_F(PhysicsComponentTest, BodylessAnchorRidingOnAFallingBodyFollowsIt) {
    Rigidbody& carrier = Ball("Carrier", {0.0f, 10.0f, 0.0f}, 0.2f);
    // A child of the carrier but placed in world space, which leaves it 0.5 m above the carrier.
    auto* anchor = new GameObject("Anchor", &carrier.GetTransform());
    anchor->GetTransform().SetPosition({0.0f, 10.5f, 0.0f});
    // Without gravity the load stays near its place, well inside the 100 m slack.
    Rigidbody& load = Ball("Load", {3.0f, 10.0f, 0.0f}, 0.1f, false);
    auto& link = anchor->AddComponent<SpringJoint>();  // slack: it never pulls
    link.SetAutoConfigureConnectedAnchor(false);
    link.SetConnectedBody(&load);
    link.SetMaxDistance(100.0f);
    // 0.6 s of falling covers about 1.8 m, so the carrier ends well below the 9 m checked later.
    Frames(30);
    // The last step moved the carrier after its own sync, so one more sync is needed before the
    // world's anchor can match the transform.
    PhysicsSystem::Current().Sync();
    const Vector3 inWorld = World().GetJointAnchorWorld(link.Id());
    EXPECT_LT(carrier.GetTransform().Position().y, 9.0f);
    EXPECT_NEAR(glm::distance(inWorld, anchor->GetTransform().Position()), 0.0f, 1e-4f);
}

}  // namespace
}  // namespace Engine::Testing
