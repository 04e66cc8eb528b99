/*
 * Gives a test its own new PhysicsWorld, with short ways to step it and fill it with bodies and
 * static shapes. The helpers act on the fixture's world, so a test that needs several worlds
 * creates them itself.
 */
#pragma once
// Small fixture helpers shared by the physics server tests.

#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

namespace Engine::Testing {

class PhysicsTest : public ::testing::Test {
protected:
    std::unique_ptr<PhysicsWorld> world = PhysicsWorld::Create();

    void Steps(int count) {
        for (int i = 0; i < count; ++i) world->Step();
    }
    // A dynamic body carrying one box (or sphere when radius > 0).
    BodyId Body(const Vector3& position, float mass = 1.0f, float radius = 0.0f, bool gravity = true) {
        BodyDef def;
        def.position = position;
        def.mass = mass;
        def.useGravity = gravity;
        BodyId body = world->CreateBody(def);
        ShapeDef shape;
        // A positive radius picks the sphere; otherwise the 0.2 m box is used.
        shape.type = radius > 0.0f ? ShapeType::Sphere : ShapeType::Box;
        shape.radius = radius;
        shape.size = Vector3(0.2f);
        world->CreateShape(body, shape);
        return body;
    }
    ShapeId StaticBox(const Vector3& position, const Vector3& size, bool trigger = false, uint64_t userData = 0) {
        ShapeDef shape;
        shape.type = ShapeType::Box;
        shape.size = size;
        shape.position = position;
        shape.isTrigger = trigger;
        shape.userData = userData;
        // The empty body handle makes the shape static, so a ray hit on it reports no valid body.
        return world->CreateShape({}, shape);
    }
    // Its top face lies at y = 0, half the 1 m height above the centre.
    ShapeId Ground() { return StaticBox({0.0f, -0.5f, 0.0f}, {20.0f, 1.0f, 20.0f}); }
};

}  // namespace Engine::Testing
