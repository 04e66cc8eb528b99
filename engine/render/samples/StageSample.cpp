/*
 * Builds one animated scene as a list of draw requests and draws nothing itself. The constructor
 * makes the meshes and the font once; each Build then clears the given frame and refills it with a
 * camera, mesh items, rope lines and an overlay. All motion comes from one sine of the time
 * argument. The frame ends up with a pointer to this object's overlay list, so the sample must
 * outlive any use of that frame.
 */
#include "engine/render/samples/StageSample.h"

#include "engine/render/Primitives.h"

#include <cmath>

namespace Engine::Samples {

namespace {

DrawMaterial Toon(Color c) {
    DrawMaterial m;
    m.color = c;
    return m;
}

}  // namespace

StageSample::StageSample(const std::shared_ptr<Renderer>& renderer) : _renderer(renderer) {
    _box = renderer->CreateMesh(Primitives::Box());
    _sphere = renderer->CreateMesh(Primitives::Sphere());
    _capsule = renderer->CreateMesh(Primitives::Capsule());
    _plane = renderer->CreateMesh(Primitives::Plane(1));
    _font = Font::LoadDefault(renderer);
}

StageSample::~StageSample() {
    // The renderer is held weakly and may already be gone; then there is nothing to destroy the
    // meshes on.
    if (auto renderer = _renderer.lock())
        for (MeshHandle m : {_box, _sphere, _capsule, _plane}) renderer->DestroyMesh(m);
}

void StageSample::Build(RenderFrame& frame, float time) {
    frame.Clear();
    const auto renderer = _renderer.lock();
    const Vector2Int screen = renderer ? renderer->ScreenSize() : Vector2Int{1, 1};
    _camera.position = {0, 1.2f, -9.0f};
    _camera.rotation = Math::Euler(6.0f, 0.0f, 0.0f);
    _camera.fieldOfView = 50.0f;
    _camera.pixelRect = {0, 0, static_cast<float>(screen.x), static_cast<float>(screen.y)};
    CameraView view;
    view.parameters = _camera;
    view.clearColor = {0.96f, 0.93f, 0.9f, 1.0f};
    frame.cameras.push_back(view);
    frame.light.direction = Math::Normalized({0.45f, -0.75f, 0.5f});

    const Color ground{0.97f, 0.9f, 0.86f, 1.0f}, wall{0.93f, 0.95f, 0.98f, 1.0f};
    // Two studios side by side: the one in play and the next one waiting.
    for (int s = 0; s < 2; ++s) {
        const float x = static_cast<float>(s) * 12.0f;
        DrawMaterial g = Toon(ground), w = Toon(wall);
        g.outlinePass = w.outlinePass = false;
        g.shadowCasterPass = w.shadowCasterPass = false;
        frame.items.push_back({_plane, g, Math::TRS({x, -3.0f, 2.0f}, Math::Identity(), {1.1f, 1, 1.0f}), 0, false});
        frame.items.push_back({_plane, w, Math::TRS({x, 3.0f, 6.0f}, Math::Euler(-90, 0, 0), {1.1f, 1, 1.2f}), 0, false});
    }

    // The puppet: torso, head, limbs in two capsules each, hands and feet.
    const float sway = 0.15f * std::sin(time * 1.3f);
    // sway stays within 0.15 either way, so the lean stays within 3 degrees. A full swing takes 2
    // pi / 1.3, about 4.8 seconds.
    const Quaternion lean = Math::Euler(0, 0, sway * 20.0f);
    const Vector3 hip{sway, -0.2f, 2.0f};
    _torso = hip + lean * Vector3(0, 0.9f, 0);
    const Color skin{1.0f, 0.78f, 0.7f, 1}, shirt{0.95f, 0.38f, 0.45f, 1}, pants{0.3f, 0.45f, 0.85f, 1};
    // Turns the mesh's y axis onto the line from a to b. The scale takes the mesh to be 1 across
    // and 2 high: the torso, 1.7 long with radius 0.42, gets 0.84, 0.85, 0.84. The two points must
    // differ, as the direction is divided by their distance.
    auto capsule = [&](Vector3 a, Vector3 b, float radius, Color c) {
        const Vector3 mid = (a + b) * 0.5f;
        const float len = glm::length(b - a);
        const Quaternion r = Math::FromToRotation({0, 1, 0}, (b - a) / len);
        frame.items.push_back({_capsule, Toon(c), Math::TRS(mid, r, {radius * 2, len * 0.5f, radius * 2}), 0, true});
    };
    auto sphere = [&](Vector3 p, float radius, Color c) {
        frame.items.push_back({_sphere, Toon(c), Math::TRS(p, Math::Identity(), Vector3(radius * 2)), 0, true});
    };
    const Vector3 neck = hip + lean * Vector3(0, 1.7f, 0);
    capsule(hip, neck, 0.42f, shirt);                         // torso
    capsule(neck, neck + Vector3(0, 0.25f, 0), 0.15f, skin);  // neck
    sphere(neck + Vector3(0, 0.65f, 0), 0.45f, skin);         // head
    Vector3 tips[4];
    for (int side = -1; side <= 1; side += 2) {
        const float sx = static_cast<float>(side);
        const Vector3 shoulder = neck + Vector3(sx * 0.55f, -0.15f, 0);
        // sway takes the sign of the side, so one arm rises as the other drops: at sway 0.15 the
        // elbow on the +x side is 0.5 above its shoulder, the other 0.2.
        const Vector3 elbow = shoulder + Vector3(sx * 0.55f, 0.35f + sway * sx, 0);
        const Vector3 hand = elbow + Vector3(sx * 0.35f, 0.55f, 0);
        capsule(shoulder, elbow, 0.14f, shirt);
        capsule(elbow, hand, 0.12f, skin);
        sphere(shoulder, 0.17f, shirt);
        sphere(hand, 0.16f, skin);
        const Vector3 hipJoint = hip + Vector3(sx * 0.25f, 0, 0);
        const Vector3 knee = hipJoint + Vector3(sx * 0.12f, -0.85f, -0.05f);
        const Vector3 foot = knee + Vector3(sx * 0.05f, -0.85f, 0);
        capsule(hipJoint, knee, 0.17f, pants);
        capsule(knee, foot, 0.15f, pants);
        sphere(knee, 0.17f, pants);
        sphere(foot + Vector3(0, 0, -0.1f), 0.18f, {0.25f, 0.22f, 0.25f, 1});
        // Hands fill slots 0 and 1, knees 2 and 3, with the -x side first. The ropes end at these
        // points and so follow the pose.
        tips[side < 0 ? 0 : 1] = hand;
        tips[side < 0 ? 2 : 3] = knee;
    }
    sphere(hip, 0.3f, pants);
    capsule(hip + Vector3(-0.3f, 0, 0), hip + Vector3(0.3f, 0, 0), 0.2f, pants);  // 11 capsules, 10 spheres in all

    // Eight ropes from the ceiling, sagging a little.
    const Vector3 anchors[4] = {tips[0], tips[1], tips[2], tips[3]};
    int rope = 0;
    for (const Vector3& end : anchors) {
        for (int k = 0; k < 2 && rope < 8; ++k, ++rope) {
            // Spreads the tops outwards, 0.45 to either side of 1.4 times the end's x: a hand at
            // 1.45 gets tops at 2.48 and 1.58. The sign flips with the side, so k = 0 is the outer
            // rope on both.
            const Vector3 top{end.x + (k ? 0.9f : -0.9f) * (end.x < 0 ? 1.0f : -1.0f) * 0.5f + end.x * 0.4f, 5.5f, 2.0f};
            _rope.clear();
            for (int i = 0; i <= 16; ++i) {
                const float t = static_cast<float>(i) / 16.0f;
                Vector3 p = glm::mix(top, end, t);
                // The half sine lowers the middle (i = 8) by 0.25 and leaves both ends in place.
                p.y -= 0.25f * std::sin(t * 3.14159f);
                _rope.push_back(p);
            }
            frame.AddLine(_rope, 0.045f, {0.35f, 0.25f, 0.2f, 1});
        }
    }

    // A little overlay: a panel and a level label.
    _ui.Clear();
    const float w = static_cast<float>(screen.x), h = static_cast<float>(screen.y);
    _ui.SetState({});
    _ui.AddQuad({w * 0.05f, h * 0.9f, w * 0.9f, h * 0.07f}, {1, 1, 1, 0.75f});
    // Without a font the panel stays and only the label is left out.
    if (_font) {
        TextStyle style;
        style.size = h * 0.035f;
        style.color = {0.25f, 0.2f, 0.3f, 1};
        style.alignment = TextAlignment::MiddleCenter;
        _font->Draw(_ui, "LEVEL 12  ステージ", {w * 0.05f, h * 0.9f, w * 0.9f, h * 0.07f}, style);
    }
    frame.ui.push_back(&_ui);
}

}  // namespace Engine::Samples
