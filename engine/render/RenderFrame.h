#pragma once
// One frame for the renderer, as data: the light, the cameras in drawing
// order, and everything they may draw. Build it, hand it to
// Renderer::Render, then Clear() it for the next frame (capacity is kept).

#include "engine/render/CameraMath.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/UiDrawList.h"

#include <span>
#include <vector>

namespace Engine {

struct DirectionalLight {
    Vector3 direction = Math::Normalized({0.4f, -0.7f, 0.6f});  // the way the light travels
    Color color = Color::White();
    float intensity = 1.0f;
    Color ambient{0.66f, 0.65f, 0.72f, 1.0f};  // added to every lit surface
    float shadowStrength = 0.6f;               // 0: no darkening, 1: full
    bool shadows = true;
};

struct CameraView {
    CameraParameters parameters;  // pixelRect is in the target's pixels
    Color clearColor{0.2f, 0.2f, 0.25f, 1.0f};
    CameraClear clear = CameraClear::ColorAndDepth;
    RenderTextureHandle target;          // none: the screen
    uint32_t cullingMask = 0xFFFFFFFFu;  // bit n draws layer n
    uint32_t scene = 0;                  // Scene::Id it draws; 0: every scene
};

struct DrawItem {
    MeshHandle mesh;
    DrawMaterial material;
    Matrix4x4 world{1.0f};
    int layer = 0;
    bool castShadows = true;
    uint32_t scene = 0;  // Scene::Id of its renderer; 0: seen by every camera
};

// A polyline drawn as a flat ribbon that faces the camera; points in world space.
struct LineStrip {
    uint32_t firstPoint = 0;
    uint32_t pointCount = 0;
    float width = 0.05f;  // world units
    Color color = Color::Black();
    int layer = 0;
    bool transparent = false;  // blended by its alpha, after the opaque scene
    uint32_t scene = 0;
};

struct Particle {
    Vector3 position{0.0f};
    float size = 0.1f;  // world units, full width
    Color color = Color::White();
};

struct ParticleBatch {
    uint32_t firstParticle = 0;
    uint32_t particleCount = 0;
    TextureHandle texture;  // none: a soft round dot
    bool additive = false;
    int layer = 0;
    uint32_t scene = 0;
};

struct RenderFrame {
    DirectionalLight light;
    std::vector<CameraView> cameras;
    std::vector<DrawItem> items;
    std::vector<Vector3> linePoints;
    std::vector<LineStrip> lines;
    std::vector<Particle> particles;
    std::vector<ParticleBatch> particleBatches;
    // Drawn over every camera, in order, in screen pixels; not owned.
    std::vector<const UiDrawList*> ui;
    // Stamped on what is added from now on: the scene of the renderer that
    // is collecting (the render system sets it around each one).
    uint32_t collectingScene = 0;

    void Clear();
    void AddLine(std::span<const Vector3> points, float width, const Color& color, int layer = 0,
                 bool transparent = false);
    void AddParticles(std::span<const Particle> batch, TextureHandle texture = {}, bool additive = false,
                      int layer = 0);
};

}  // namespace Engine
