#pragma once
// A fresh runtime per test with helpers that put render components on new
// objects. Nothing here opens a GL context; tests that draw get one from the
// render system on first need (the platform layer's headless window).

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Engine::Testing {

class ComponentTest : public ::testing::Test {
protected:
    Runtime runtime;

    Camera& AddCamera(const std::string& name, Vector3 position, float fov = 60.0f) {
        auto* go = new GameObject(name);
        go->GetTransform().SetPosition(position);
        Camera& cam = go->AddComponent<Camera>();
        cam.SetFieldOfView(fov);
        return cam;
    }
    MeshRenderer& AddMesh(const std::string& name, PrimitiveType type, Vector3 position, Vector3 scale = Vector3(1),
                          std::shared_ptr<Material> material = nullptr, int layer = 0) {
        auto* go = new GameObject(name);
        go->SetLayer(layer);
        go->GetTransform().SetPosition(position);
        go->GetTransform().SetLocalScale(scale);
        MeshRenderer& r = go->AddComponent<MeshRenderer>();
        r.SetPrimitive(type);
        if (material) r.SetSharedMaterial(std::move(material));
        return r;
    }
    static std::shared_ptr<Material> MakeMaterial(Color color, ShaderKind shader = ShaderKind::ToonLit) {
        return std::make_shared<Material>(shader, color);
    }
    RenderFrame Build() {
        RenderFrame frame;
        const auto cams = RenderSystem::Current().Cameras();
        RenderSystem::Current().BuildFrame(frame, cams, true);
        return frame;
    }
};

}  // namespace Engine::Testing
