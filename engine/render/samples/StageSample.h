#pragma once
// A typical frame of the game, built straight on the render server: two
// studios (ground and back wall), a puppet of capsules and spheres hanging
// from ropes, and a little overlay. Serves the benchmarks and as a sample.

#include "engine/render/Font.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"

#include <memory>

namespace Engine::Samples {

class StageSample {
public:
    // Creates the meshes and the font on the renderer.
    explicit StageSample(const std::shared_ptr<Renderer>& renderer);
    ~StageSample();

    // Fills the frame for a screen of the renderer's size; time in seconds
    // sways the puppet so that consecutive frames differ.
    void Build(RenderFrame& frame, float time);
    const CameraParameters& Camera() const { return _camera; }
    // World centre of the puppet's body box, for checks.
    Vector3 TorsoPosition() const { return _torso; }

private:
    std::weak_ptr<Renderer> _renderer;  // see Font.h for the rule
    MeshHandle _box, _sphere, _capsule, _plane;
    std::unique_ptr<Font> _font;
    UiDrawList _ui;
    CameraParameters _camera;
    Vector3 _torso{0.0f};
    std::vector<Vector3> _rope;
};

}  // namespace Engine::Samples
