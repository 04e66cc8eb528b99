/*
 * Builds one-object test scenes and steps them at a fixed rate through a fixture that owns the
 * runtime. The builders return references to objects they do not free.
 */
#pragma once
// Small builders for component-level physics tests.

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <gtest/gtest.h>

namespace Engine::Testing {

inline constexpr float kStep = 0.02f;

// Has no Rigidbody, so the box stays put unless code moves it.
inline GameObject& StaticBox(const char* name, const Vector3& position, const Vector3& size) {
    auto* go = new GameObject(name);
    go->GetTransform().SetPosition(position);
    go->AddComponent<BoxCollider>().SetSize(size);
    return *go;
}

// Returns the body; its object is reached through GetGameObject().
inline Rigidbody& Ball(const char* name, const Vector3& position, float radius = 0.25f, bool gravity = true) {
    auto* go = new GameObject(name);
    go->GetTransform().SetPosition(position);
    go->AddComponent<SphereCollider>().SetRadius(radius);
    auto& body = go->AddComponent<Rigidbody>();
    body.SetUseGravity(gravity);
    return body;
}

// A fresh runtime per test: the physics world lives and dies with it.
struct PhysicsComponentTest : ::testing::Test {
    // Constructed before the test body runs, so a world exists for the builders.
    Runtime runtime;
    PhysicsWorld& World() { return PhysicsSystem::Current().World(); }
    void Frames(int count) { runtime.RunFrames(count, kStep); }
};

}  // namespace Engine::Testing
