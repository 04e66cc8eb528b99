// Rigidbody and colliders as components: forces, sleep, transforms moved by
// code, attachment of colliders to bodies, and removal from the world.
#include "engine/core/Layers.h"
#include "engine/core/FieldTraits.h"
#include "engine/core/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "tests/engine/physics/components/SceneHelpers.h"

namespace Engine::Testing {

// Pulls its body up every physics step unless it sleeps, as the game's balloon does.
class LiftingBalloon : public Component {
    TANGLET_COMPONENT(LiftingBalloon)
public:
    float force = 12.0f;  // m/s^2
    // The force holds for one physics step, so it is added anew each time. An object without a
    // Rigidbody is left alone.
    void FixedUpdate() override {
        auto* body = GetComponent<Rigidbody>();
        if (body && !body->IsSleeping()) body->AddForce({0.0f, force, 0.0f}, ForceMode::Acceleration);
    }
};
TANGLET_REGISTER_COMPONENT(LiftingBalloon)

namespace {

TEST_F(PhysicsComponentTest, BalloonAccelerationIsIndependentOfMass) {
    // Net upward acceleration: 12 - 9.81 m/s^2, for a light and a heavy balloon alike.
    for (float mass : {0.2f, 5.0f}) {
        SCOPED_TRACE(mass);
        Rigidbody& balloon = Ball("Balloon", {0.0f, 0.0f, 0.0f});
        balloon.SetMass(mass);
        balloon.GetGameObject().AddComponent<LiftingBalloon>();
        Frames(1);  // physics steps before the first Start see no balloon yet
        // The baseline is taken after the frame that had no lift, so only lifted steps are
        // measured. The next 50 frames make 1 s and should add 2.19 m/s.
        const float before = balloon.Velocity().y;
        Frames(50);
        EXPECT_NEAR(balloon.Velocity().y - before, 12.0f - 9.81f, 0.01f);
        Object::Destroy(&balloon.GetGameObject());
        // Lets the destruction take effect before the next balloon is made at the same place.
        Frames(1);
    }
}

TEST_F(PhysicsComponentTest, SleepingBalloonStaysUntilWoken) {
    Rigidbody& balloon = Ball("Balloon", {0.0f, 1.0f, 0.0f}, 0.25f, false);
    balloon.GetGameObject().AddComponent<LiftingBalloon>().force = 3.0f;
    balloon.Sleep();
    // The component's own sleep check withholds the force, so the height must stay exactly 1.
    Frames(50);
    EXPECT_TRUE(balloon.IsSleeping());
    EXPECT_EQ(balloon.GetTransform().Position().y, 1.0f);
    balloon.WakeUp();
    Frames(50);
    EXPECT_FALSE(balloon.IsSleeping());
    // An acceleration of 3 m/s^2 for 1 s gives 3 m/s and a rise of about 1.5 m, from 1 to 2.5. The
    // tolerance has room for one step's worth of force, 0.06 m/s.
    EXPECT_NEAR(balloon.Velocity().y, 3.0f, 0.1f);
    EXPECT_GT(balloon.GetTransform().Position().y, 2.0f);
}

TEST_F(PhysicsComponentTest, BodyAtRestFallsAsleepAndTransformStopsChanging) {
    StaticBox("Ground", {0.0f, -0.5f, 0.0f}, {10.0f, 1.0f, 10.0f});
    // The ground's top is at y = 0 and the ball is expected to rest at 0.25, so it starts where it
    // will settle.
    Rigidbody& ball = Ball("Ball", {0.0f, 0.25f, 0.0f});
    Rigidbody& restless = Ball("Restless", {2.0f, 0.25f, 0.0f});
    restless.SetSleepThreshold(0.0f);  // after the body is in the world
    ASSERT_TRUE(runtime.RunUntil([&] { return ball.IsSleeping(); }, kStep, 250));
    // Taken once the ball sleeps: from here on, no frame may write a pose to the transform.
    const uint64_t changes = ball.GetTransform().ChangeCount();
    Frames(10);
    EXPECT_EQ(ball.GetTransform().ChangeCount(), changes);
    EXPECT_NEAR(ball.GetTransform().Position().y, 0.25f, 0.01f);
    EXPECT_FALSE(restless.IsSleeping());
}

TEST_F(PhysicsComponentTest, MovingATransformFromCodeTeleportsItsBody) {
    Rigidbody& ball = Ball("Ball", {0.0f, 0.0f, 0.0f}, 0.25f, false);
    ball.SetVelocity({1.0f, 0.0f, 0.0f});
    // Carries the body to x = 0.1, away from where it was made, so that the checks can tell a
    // teleport from motion continued on the old path, which would give x = 0.12.
    Frames(5);
    ball.GetTransform().SetPosition({0.0f, 5.0f, 0.0f});
    Frames(1);
    // Teleported, velocity kept: one step on from the new place.
    EXPECT_NEAR(ball.Position().x, 0.02f, 1e-4f);
    EXPECT_NEAR(ball.Position().y, 5.0f, 1e-4f);
    EXPECT_NEAR(ball.Velocity().x, 1.0f, 1e-4f);
}

TEST_F(PhysicsComponentTest, KinematicBodyFollowsItsTransformAndPushesOthers) {
    Rigidbody& pusher = Ball("Pusher", {-1.0f, 0.0f, 0.0f}, 0.25f);
    pusher.SetIsKinematic(true);
    Rigidbody& ball = Ball("Ball", {0.0f, 0.0f, 0.0f}, 0.25f, false);
    for (int f = 1; f <= 50; ++f) {
        // Moving 0.04 m a frame is 2 m/s. The radii add up to 0.5 m, so the pusher touches the
        // ball at x = -0.5, about frame 13. It ends at 1.0, which puts a ball pushed without
        // overlap at 1.5 or beyond; the bound of 1.2 leaves slack.
        pusher.GetTransform().SetPosition({-1.0f + 0.04f * float(f), 0.0f, 0.0f});
        Frames(1);
    }
    EXPECT_NEAR(pusher.Position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(pusher.Position().y, 0.0f, 1e-5f);  // no gravity on a kinematic body
    EXPECT_GT(ball.GetTransform().Position().x, 1.2f);
}

TEST_F(PhysicsComponentTest, ColliderAddedBeforeItsBodyRidesOnIt) {
    auto* go = new GameObject("Crate");
    go->GetTransform().SetPosition({0.0f, 3.0f, 0.0f});
    // Made while the object has no Rigidbody yet, so it has to be attached when the body is added
    // afterwards.
    auto& box = go->AddComponent<BoxCollider>();
    auto& body = go->AddComponent<Rigidbody>();
    // And a collider on a child object belongs to the parent's body too.
    auto* lid = new GameObject("Lid", &go->GetTransform());
    lid->GetTransform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    auto& lidBox = lid->AddComponent<BoxCollider>();
    Frames(25);  // falls 0.5 * 9.81 * 0.5^2 = 1.2 m
    EXPECT_EQ(box.AttachedRigidbody(), &body);
    EXPECT_EQ(lidBox.AttachedRigidbody(), &body);
    EXPECT_LT(go->GetTransform().Position().y, 2.0f);
    Physics::RaycastHit hit;
    // The lid sits 1 m above the crate, so the ray meets it first. The collider reported is the
    // child's, but the transform is that of the object holding the body.
    ASSERT_TRUE(Physics::Raycast({0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, hit));
    EXPECT_EQ(hit.collider, &lidBox);
    EXPECT_EQ(hit.rigidbody, &body);
    EXPECT_EQ(hit.transform, &go->GetTransform());
    EXPECT_NEAR(hit.point.y, lid->GetTransform().Position().y + 0.5f, 1e-3f);
}

TEST_F(PhysicsComponentTest, DisabledOrInactiveCollidersAndBodiesLeaveTheWorld) {
    struct Case {
        const char* name;
        void (*off)(GameObject&);
        void (*on)(GameObject&);
    };
    const Case cases[] = {
        {"collider disabled", [](GameObject& g) { g.GetComponent<Collider>()->SetEnabled(false); },
         [](GameObject& g) { g.GetComponent<Collider>()->SetEnabled(true); }},
        {"object inactive", [](GameObject& g) { g.SetActive(false); }, [](GameObject& g) { g.SetActive(true); }},
        {"parent inactive", [](GameObject& g) { g.GetTransform().Parent()->GetGameObject().SetActive(false); },
         [](GameObject& g) { g.GetTransform().Parent()->GetGameObject().SetActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* parent = new GameObject("Holder");
        Rigidbody& ball = Ball("Ball", {0.0f, 0.0f, 5.0f}, 0.5f, false);
        ball.GetTransform().SetParent(&parent->GetTransform());
        GameObject& go = ball.GetGameObject();
        const Vector3 origin(0.0f), forward(0.0f, 0.0f, 1.0f);
        ASSERT_TRUE(Physics::Raycast(origin, forward));
        c.off(go);
        // No frame runs between the change and the ray: leaving the world and coming back both
        // have to take effect at once.
        EXPECT_FALSE(Physics::Raycast(origin, forward));
        // With only the collider off, the object is still active, so an empty body list is
        // demanded just for the two inactive cases.
        if (!go.ActiveInHierarchy()) {
            EXPECT_TRUE(World().Bodies().empty());
        }
        c.on(go);
        EXPECT_TRUE(Physics::Raycast(origin, forward));
        // One, not two: coming back must not add a second body beside the first.
        EXPECT_EQ(World().Bodies().size(), 1u);
        Object::Destroy(parent);
        Frames(1);
    }
}

TEST_F(PhysicsComponentTest, RaycastReportsTheHitInComponentTerms) {
    GameObject& wall = StaticBox("Wall", {0.0f, 0.0f, 5.0f}, {4.0f, 4.0f, 1.0f});
    Physics::RaycastHit hit;
    // The direction has length 2, yet distance is in metres: the wall's near face is at 5 - 0.5 =
    // 4.5, where counting in direction lengths would give 2.25.
    ASSERT_TRUE(Physics::Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, hit, 100.0f));
    EXPECT_EQ(hit.collider, wall.GetComponent<BoxCollider>());
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.transform, &wall.GetTransform());
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    EXPECT_FALSE(Physics::Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, hit, 4.0f));
}

TEST_F(PhysicsComponentTest, RaycastFiltersByLayerAndTriggers) {
    GameObject& near = StaticBox("Near", {0.0f, 0.0f, 2.0f}, {1.0f, 1.0f, 1.0f});
    GameObject& far = StaticBox("Far", {0.0f, 0.0f, 6.0f}, {1.0f, 1.0f, 1.0f});
    near.SetLayer(Layers::NameToLayer("Stage"));
    far.SetLayer(Layers::NameToLayer("Puppet"));  // changed after the collider was made
    struct Case {
        const char* name;
        uint32_t mask;
        bool nearIsTrigger;
        Physics::QueryTriggerInteraction triggers;
        GameObject* expected;
    };
    using Q = Physics::QueryTriggerInteraction;
    const uint32_t puppet = Layers::Mask({"Puppet"});
    // The near box stands in front, so far can be the answer only if the mask or the trigger
    // setting drops near from the query. A null means that nothing may be hit.
    const Case cases[] = {
        {"every layer", Physics::kAllLayers, false, Q::Collide, &near},
        {"puppet only", puppet, false, Q::Collide, &far},
        {"neither", Layers::Mask({"UI"}), false, Q::Collide, nullptr},
        {"trigger hit", Physics::kAllLayers, true, Q::Collide, &near},
        {"trigger skipped", Physics::kAllLayers, true, Q::Ignore, &far},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same two boxes serve all the cases, so the flag is set in each one; otherwise it
        // would carry over from the case before.
        near.GetComponent<Collider>()->SetIsTrigger(c.nearIsTrigger);
        Physics::RaycastHit hit;
        const bool found =
            Physics::Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, hit, 100.0f, c.mask, c.triggers);
        EXPECT_EQ(found, c.expected != nullptr);
        if (found && c.expected) {
            EXPECT_EQ(&hit.collider->GetGameObject(), c.expected);
        }
    }
}

TEST_F(PhysicsComponentTest, CollidersUseTheObjectsScaleAndAxis) {
    // Rays straight down at x = 1.5: which shapes reach that far out, and how high.
    struct Case {
        const char* name;
        int direction;  // capsule axis, or -1 for a box
        Vector3 scale;
        bool hit;
        float top;  // y of the hit
    };
    // The capsules have radius 0.5 and height 4, caps included. Along x the straight part ends at
    // 2 - 0.5 = 1.5, so the top there is 0.5. With scale (1, 2, 2) the height stays 4 and the
    // radius becomes 1; the cap's centre moves in to x = 1, and at 1.5 its surface is at sqrt(1 -
    // 0.5^2) = 0.866. Upright or along z, a capsule reaches only x = 0.5.
    const Case cases[] = {
        {"upright capsule", 1, {1, 1, 1}, false, 0},
        {"capsule along x", 0, {1, 1, 1}, true, 0.5f},
        {"capsule along z", 2, {1, 1, 1}, false, 0},
        {"capsule along x, wide scale", 0, {1, 2, 2}, true, 0.8660254f},  // on the end cap of radius 1
        {"unit box scaled by 4", -1, {4, 4, 4}, true, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* go = new GameObject("Shape");
        go->GetTransform().SetLocalScale(c.scale);
        if (c.direction >= 0) {
            auto& capsule = go->AddComponent<CapsuleCollider>();
            capsule.SetRadius(0.5f);
            capsule.SetHeight(4.0f);
            capsule.SetDirection(c.direction);
        } else {
            go->AddComponent<BoxCollider>();
        }
        Physics::RaycastHit hit;
        const bool found = Physics::Raycast({1.5f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, hit);
        EXPECT_EQ(found, c.hit);
        if (found) {
            EXPECT_NEAR(hit.point.y, c.top, 1e-3f);
        }
        // Removed immediately, as no frame runs between cases and the next ray could still meet
        // this shape.
        Object::DestroyImmediate(go);
    }
}

TEST_F(PhysicsComponentTest, StaticColliderFollowsItsTransform) {
    GameObject& box = StaticBox("Box", {0.0f, 0.0f, 5.0f}, {1.0f, 1.0f, 1.0f});
    // The box now spans x from 2.5 to 3.5, off the first ray. No frame is run, so the queries
    // themselves must reflect the new transform.
    box.GetTransform().SetPosition({3.0f, 0.0f, 5.0f});
    EXPECT_FALSE(Physics::Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}));
    EXPECT_TRUE(Physics::Raycast({3.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}));
    // Growing it through the transform's scale changes the geometry too.
    box.GetTransform().SetLocalScale({8.0f, 1.0f, 1.0f});
    // Eight wide about x = 3, the box spans -1 to 7 and covers the ray at x = 0.
    EXPECT_TRUE(Physics::Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}));
}

TEST_F(PhysicsComponentTest, BoundsCoverTheScaledVolume) {
    auto* go = new GameObject("Shape");
    go->GetTransform().SetPosition({1.0f, 0.0f, 0.0f});
    go->GetTransform().SetLocalScale({2.0f, 2.0f, 2.0f});
    auto& box = go->AddComponent<BoxCollider>();
    box.SetCenter({0.0f, 1.0f, 0.0f});
    box.SetSize({2.0f, 2.0f, 2.0f});
    // The scale of 2 applies to the collider's centre as well as its size: y is 1 * 2 = 2, x comes
    // from the object's position, and the extents are half of 2 * 2, so 2.
    const Bounds b = box.GetBounds();
    EXPECT_NEAR(b.center.x, 1.0f, 1e-5f);
    EXPECT_NEAR(b.center.y, 2.0f, 1e-5f);
    EXPECT_NEAR(b.extents.x, 2.0f, 1e-5f);
    EXPECT_NEAR(b.extents.y, 2.0f, 1e-5f);
    box.SetEnabled(false);
    // A disabled collider gives bounds of no size, not its last volume.
    EXPECT_EQ(box.GetBounds().extents, Vector3(0.0f));
}

TEST_F(PhysicsComponentTest, BadMassIsRefusedWithTheObjectsName) {
    LogCapture log;
    Rigidbody& ball = Ball("Pebble", {0.0f, 0.0f, 0.0f});
    ball.SetMass(-2.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Pebble\""));
    EXPECT_EQ(ball.Mass(), 1.0f);
    // Component and world each report a mass, and the refusal must leave the two in agreement.
    EXPECT_EQ(World().GetMass(ball.Id()), 1.0f);
}

}  // namespace
}  // namespace Engine::Testing
