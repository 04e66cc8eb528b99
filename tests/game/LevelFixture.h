#pragma once
// A fresh runtime with a main camera and a small screen, and helpers that
// build levels in code: bodies, ropes with their two cut pieces, goals. The
// camera looks along +z at the plane z = 0, so world x/y map straight onto
// screen x/y.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ResourceCache.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/SpringJoint.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "game/ABTestParameters.h"
#include "game/Level.h"
#include "game/LevelOwner.h"
#include "game/MaterialSetting.h"
#include "game/Rope.h"
#include "tests/game/Frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tanglet::Testing {

using Engine::GameObject;
using Engine::Vector2;
using Engine::Vector3;

// Records what the level reports.
struct RecordingOwner : LevelOwner {
    int completes = 0;
    int fails = 0;
    int deadlocks = 0;
    std::vector<float> progress;
    void OnLevelComplete() override { ++completes; }
    void OnLevelFail() override { ++fails; }
    void OnLevelDeadlock() override { ++deadlocks; }
    void OnLevelProgressUpdated(float p) override { progress.push_back(p); }
};

class LevelTest : public ::testing::Test {
protected:
    static constexpr int kScreenWidth = 540;
    static constexpr int kScreenHeight = 960;

    Engine::Runtime runtime;
    Engine::LogCapture log;
    Engine::Camera* camera = nullptr;
    GameObject* levelObject = nullptr;
    Level* level = nullptr;
    GameObject* objects = nullptr;
    RecordingOwner owner;

    void SetUp() override {
        Engine::Log::SetEcho(false);
        // Ropes paint themselves with the setting's rope material.
        auto setting = std::make_shared<MaterialSetting>();
        setting->rope = Engine::AssetRef<Engine::Material>(RopeMaterial());
        ABTestParameters::SetMaterialSetting(setting);
        Engine::Screen::SetDevice({kScreenWidth, kScreenHeight, 420.0f, {0, 0, kScreenWidth, kScreenHeight}});
        auto* cameraObject = new GameObject("Main Camera");
        cameraObject->GetTransform().SetPosition({0.0f, 1.0f, -10.0f});
        camera = &cameraObject->AddComponent<Engine::Camera>();
        levelObject = new GameObject("TestLevel");
        level = &levelObject->AddComponent<Level>();
        objects = new GameObject("Objects", &levelObject->GetTransform());
        level->SetObjectsRoot(&objects->GetTransform());
    }
    void TearDown() override { Engine::Log::SetEcho(true); }

    void Frames(int n) { runtime.RunFrames(n, kFrame); }

    // A ball under the objects root; kinematic ones stay where they are put.
    Engine::Rigidbody& Body(const std::string& name, const Vector3& position, bool kinematic = false) {
        auto* go = new GameObject(name, &objects->GetTransform());
        go->GetTransform().SetPosition(position);
        auto& collider = go->AddComponent<Engine::SphereCollider>();
        collider.SetRadius(0.1f);
        auto& body = go->AddComponent<Engine::Rigidbody>();
        body.SetIsKinematic(kinematic);
        return body;
    }

    // A rope from `anchor` to the body's centre, `slack` times the distance
    // long, with both cut pieces (inactive) as children.
    Rope& AddRope(const std::string& name, const Vector3& anchor, Engine::Rigidbody& body, float slack = 1.0f) {
        auto* go = new GameObject(name, &levelObject->GetTransform());
        go->GetTransform().SetPosition(anchor);
        Engine::SpringJoint& joint = Joint(*go, &body, slack * glm::distance(anchor, body.GetTransform().Position()));
        joint.SetSpring(5000.0f);
        joint.SetDamper(50.0f);
        auto& line = go->AddComponent<Engine::LineRenderer>();
        auto* fitting = new GameObject("Anchor", &go->GetTransform());
        auto& fittingRenderer = fitting->AddComponent<Engine::MeshRenderer>();
        // The anchor-side piece hangs from the anchor; the body-side one is
        // tied to the body by the cut.
        Rope* origin = Piece(*go, "CutOrigin", anchor);
        Rope* target = Piece(*go, "CutTarget", Vector3(0.0f));
        auto& rope = go->AddComponent<Rope>();
        rope.SetReferences(&line, &joint, origin, target, &fittingRenderer);
        return rope;
    }

    // A plain object whose world position is the goal of a goal entry.
    Level::GoalPosition Goal(Engine::Transform& transform, const Vector3& goal) {
        Level::GoalPosition g;
        g.transform = &transform;
        g.position = goal;
        return g;
    }

    Vector2 Screen(const Vector3& world) const {
        const Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    static Vector3 Pixel(const Vector2& p) { return {p.x, p.y, 0.0f}; }

    // A drag step of ±`halfLength` pixels across curve segment k of the
    // rope, through the middle of the segment.
    void StrokeAcrossSegment(const Rope& rope, int k, float halfLength = 2.0f) {
        const auto p = rope.GetCatenary()->points();
        const Engine::Transform& t = rope.GetTransform();
        const Vector2 a = Screen(t.TransformPoint(p[k]));
        const Vector2 b = Screen(t.TransformPoint(p[k + 1]));
        const Vector2 along = glm::normalize(b - a);
        const Vector2 normal(-along.y, along.x);
        const Vector2 middle = 0.5f * (a + b);
        level->Cut(Pixel(middle - normal * halfLength), Pixel(middle + normal * halfLength));
    }

    static std::shared_ptr<Engine::Material> RopeMaterial() {
        static const auto material = std::make_shared<Engine::Material>(Engine::ShaderKind::UnlitColor,
                                                                        Engine::Color(0.8f, 0.3f, 0.4f, 1.0f));
        return material;
    }

private:
    static Engine::SpringJoint& Joint(GameObject& go, Engine::Rigidbody* body, float length) {
        auto& joint = go.AddComponent<Engine::SpringJoint>();
        joint.SetAutoConfigureConnectedAnchor(false);
        joint.SetConnectedBody(body);
        joint.SetConnectedAnchor(Vector3(0.0f));
        joint.SetMaxDistance(length);
        return joint;
    }

    // A piece as the content builds it: a light free end whose own joint
    // pulls nothing, and a kinematic hook beside it whose tether holds it.
    static Rope* Piece(GameObject& ropeObject, const std::string& name, const Vector3& connectedWorld) {
        auto* go = new GameObject(name, &ropeObject.GetTransform());
        go->SetActive(false);
        auto& end = go->AddComponent<Engine::Rigidbody>();
        end.SetMass(0.05f);
        end.SetDrag(0.8f);
        Engine::SpringJoint& joint = Joint(*go, nullptr, 0.0f);
        joint.SetConnectedAnchor(connectedWorld);
        joint.SetSpring(0.0f);
        joint.SetDamper(0.0f);
        auto& line = go->AddComponent<Engine::LineRenderer>();
        auto& piece = go->AddComponent<Rope>();
        piece.SetReferences(&line, &joint, nullptr, nullptr, nullptr);

        auto* hook = new GameObject(name + "Hook", &ropeObject.GetTransform());
        hook->SetActive(false);
        auto& hookBody = hook->AddComponent<Engine::Rigidbody>();
        hookBody.SetIsKinematic(true);
        hookBody.SetUseGravity(false);
        Engine::SpringJoint& tether = Joint(*hook, &end, 0.0f);
        tether.SetSpring(400.0f);
        tether.SetDamper(0.5f);
        piece.SetHook(&hookBody);
        return &piece;
    }
};

}  // namespace Tanglet::Testing
