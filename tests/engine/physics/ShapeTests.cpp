// Shapes through raycasts: scaled geometry, layers, triggers, enabling, materials.
#include "tests/engine/physics/PhysicsTestWorld.h"

namespace Engine {
namespace {

using ShapeTest = Testing::PhysicsTest;

// A ray along -z toward a shape at the origin hits its near face at the expected depth.
TEST_F(ShapeTest, ScaledGeometryIsHitWhereItsSurfaceIs) {
    // Each row gives one shape, the start of one ray and the depth at which that ray must meet the
    // surface. NaN marks a miss because it can't be mistaken for a real depth.
    struct Case {
        const char* name;
        ShapeDef def;
        Vector3 rayOrigin;  // ray runs along +z
        float expectedZ;    // NaN: must miss
    };
    // The arguments are positional, and fields that a shape type does not use are passed as 0 or
    // {}. Position and rotation keep the defaults of ShapeDef.
    auto make = [](ShapeType type, Vector3 center, float radius, Vector3 size, float height, Vector3 scale) {
        ShapeDef d;
        d.type = type;
        d.center = center;
        d.radius = radius;
        d.size = size;
        d.height = height;
        d.scale = scale;
        return d;
    };
    const float miss = std::nanf("");
    // A sphere's radius follows the largest scale, so 0.5 * 3 gives -1.5. With the centre scaled
    // too, the centre lands at 2 and the radius is 1, so the near face is at 1. Box depth is 2 * 3
    // / 2 = 3. A capsule's height includes its caps: height 2 and radius 0.25 leave the side
    // straight up to y = 0.75, which a ray at 0.74 still meets at full radius. With y scaled by 2
    // the straight side reaches 1.75. A height of 0.2 under radius 0.5 acts as a sphere, so at y =
    // 0.4 the depth is sqrt(0.25 - 0.16) = 0.3.
    const Case cases[] = {
        {"sphere", make(ShapeType::Sphere, {0, 0, 0}, 0.5f, {}, 0, {1, 1, 1}), {0, 0, -5}, -0.5f},
        {"sphere takes the largest scale", make(ShapeType::Sphere, {0, 0, 0}, 0.5f, {}, 0, {1, 3, 1}), {0, 0, -5}, -1.5f},
        {"sphere centre is scaled", make(ShapeType::Sphere, {0, 0, 1}, 0.5f, {}, 0, {2, 2, 2}), {0, 0, -5}, 1.0f},
        {"box", make(ShapeType::Box, {0, 0, 0}, 0, {1, 1, 2}, 0, {1, 1, 1}), {0, 0, -5}, -1.0f},
        {"box scaled per axis", make(ShapeType::Box, {0, 0, 0}, 0, {1, 1, 2}, 0, {1, 1, 3}), {0, 0, -5}, -3.0f},
        {"box side missed", make(ShapeType::Box, {0, 0, 0}, 0, {1, 1, 1}, 0, {1, 1, 1}), {0.6f, 0, -5}, miss},
        {"capsule height runs along y", make(ShapeType::Capsule, {0, 0, 0}, 0.25f, {}, 2.0f, {1, 1, 1}), {0, 0.74f, -5}, -0.25f},
        {"capsule ends at half its height", make(ShapeType::Capsule, {0, 0, 0}, 0.25f, {}, 2.0f, {1, 1, 1}), {0, 1.01f, -5}, miss},
        {"capsule height scales with y", make(ShapeType::Capsule, {0, 0, 0}, 0.25f, {}, 2.0f, {1, 2, 1}), {0, 1.7f, -5}, -0.25f},
        {"capsule never shorter than its sphere", make(ShapeType::Capsule, {0, 0, 0}, 0.5f, {}, 0.2f, {1, 1, 1}), {0, 0.4f, -5}, -0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row keeps the shapes of earlier rows out of the ray's way.
        auto fresh = PhysicsWorld::Create();
        fresh->CreateShape({}, c.def);
        RaycastHit hit;
        bool found = fresh->Raycast(c.rayOrigin, {0, 0, 1}, 20.0f, ~0u, hit);
        // NaN compares unequal even to itself, so the miss rows need isnan rather than ==.
        if (std::isnan(c.expectedZ)) {
            EXPECT_FALSE(found);
            continue;
        }
        // This leaves the whole test on failure, so the fields of hit are not judged after an
        // unexpected miss.
        ASSERT_TRUE(found);
        EXPECT_NEAR(hit.point.z, c.expectedZ, 5e-3f);  // convex casts stop within a few mm
        // The direction has length 1 and runs along z, so distance is the plain difference in z:
        // -1.5 - (-5) = 3.5 for the stretched sphere.
        EXPECT_NEAR(hit.distance, c.expectedZ - c.rayOrigin.z, 5e-3f);
        // The normal points back toward the ray's start.
        EXPECT_LT(hit.normal.z, 0.0f);
    }
}

TEST_F(ShapeTest, RayFindsTheFirstSolidShapeInTheMask) {
    // The trigger is the first thing on the ray's path, yet the casts below must pass through it
    // and report solid shapes.
    ShapeId trigger = StaticBox({0, 0, 1}, Vector3(1.0f), true);
    ShapeDef near;
    near.position = {0, 0, 3};
    near.layer = 5;
    near.userData = 55;
    ShapeId nearShape = world->CreateShape({}, near);
    ShapeId farShape = StaticBox({0, 0, 6}, Vector3(1.0f), false, 66);
    (void)trigger;
    RaycastHit hit;
    // The direction has length 2 on purpose. Distance must still come out in metres: the near face
    // is at 3 - 0.5 = 2.5, which is 4.5 from z = -2.
    ASSERT_TRUE(world->Raycast({0, 0, -2}, {0, 0, 2}, 100.0f, ~0u, hit));
    EXPECT_EQ(hit.shape, nearShape);
    EXPECT_EQ(hit.userData, 55u);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    // Clearing bit 5 removes the near shape's layer from the mask, so the ray goes on to the far
    // box.
    ASSERT_TRUE(world->Raycast({0, 0, -2}, {0, 0, 1}, 100.0f, ~(1u << 5), hit));
    EXPECT_EQ(hit.shape, farShape);
    EXPECT_FALSE(world->Raycast({0, 0, -2}, {0, 0, 1}, 4.0f, ~0u, hit));  // too short to reach
    // Disabling must have the same effect on queries as masking the shape out, without a step in
    // between.
    world->SetShapeEnabled(nearShape, false);
    ASSERT_TRUE(world->Raycast({0, 0, -2}, {0, 0, 1}, 100.0f, ~0u, hit));
    EXPECT_EQ(hit.shape, farShape);
}

TEST_F(ShapeTest, RayNamesTheShapeOfABodyItHits) {
    BodyDef def;
    def.useGravity = false;
    BodyId body = world->CreateBody(def);
    // Two shapes share one body and sit a metre to either side of it, so a ray at x = 1 can meet
    // the right one alone. The hit must name that shape as well as the body.
    ShapeDef left, right;
    left.center = {-1, 0, 0};
    left.userData = 1;
    right.center = {1, 0, 0};
    right.userData = 2;
    world->CreateShape(body, left);
    ShapeId rightShape = world->CreateShape(body, right);
    RaycastHit hit;
    ASSERT_TRUE(world->Raycast({1, 0, -5}, {0, 0, 1}, 10.0f, ~0u, hit));
    EXPECT_EQ(hit.shape, rightShape);
    EXPECT_EQ(hit.body, body);
    world->SetPose(body, {0, 3, 0}, Math::Identity());  // teleports are seen at once
    EXPECT_FALSE(world->Raycast({1, 0, -5}, {0, 0, 1}, 10.0f, ~0u, hit));
    EXPECT_TRUE(world->Raycast({1, 3, -5}, {0, 0, 1}, 10.0f, ~0u, hit));
}

TEST_F(ShapeTest, BouncinessComesFromTheSharedMaterial) {
    MaterialId rubber = world->CreateMaterial({0.6f, 1.0f});
    ShapeDef floor;
    floor.size = {10, 1, 10};
    // The floor is 1 m thick, so a centre at -0.5 puts its top at y = 0.
    floor.position = {0, -0.5f, 0};
    floor.material = rubber;
    world->CreateShape({}, floor);
    BodyId ball = world->CreateBody(BodyDef{.position = {0, 1, 0}});
    ShapeDef sphere;
    sphere.type = ShapeType::Sphere;
    sphere.radius = 0.1f;
    sphere.material = rubber;
    world->CreateShape(ball, sphere);
    float highest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        world->Step();
        // The ball falls 0.9 m before touching, about 0.43 s or 21 steps of 0.02 s. Skipping the
        // first 26 steps keeps the starting height of 1 m from counting as a bounce.
        if (i > 25) highest = std::max(highest, world->GetPose(ball).position.y);
    }
    EXPECT_GT(highest, 0.6f);  // bounced back up most of the way

    world->SetMaterial(rubber, {0.6f, 0.0f});  // every shape using it follows
    world->SetPose(ball, {0, 1, 0}, Math::Identity());
    // The pose alone would leave the ball with its speed from the first run, and the second drop
    // would not start from rest.
    world->SetLinearVelocity(ball, {0, 0, 0});
    highest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        world->Step();
        if (i > 25) highest = std::max(highest, world->GetPose(ball).position.y);
    }
    // At rest the centre is one radius, 0.1 m, above the floor, so the limit allows 5 cm of
    // rebound.
    EXPECT_LT(highest, 0.15f);
}

}  // namespace
}  // namespace Engine
