// A typical game frame built from components: two studios (ground, wall,
// silhouette), one puppet (11 capsules and 10 spheres on two multi-part
// renderers), 8 ropes as line renderers and a little overlay. Measures the
// CPU cost of our side (building the frame from components) apart from the
// renderer's submission, and whole frames per second headless.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/SkinnedMeshRenderer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using namespace Engine;

// The runtime comes first among the members so that it is destroyed last, after the font and the
// draw list. The bones and ropes are plain pointers into objects made with a bare new, which the
// stage itself never deletes.
struct ComponentStage {
    std::unique_ptr<Runtime> runtime;
    std::vector<Transform*> bones;
    std::vector<LineRenderer*> ropes;
    std::unique_ptr<Font> font;
    UiDrawList ui;
    float time = 0;

    ComponentStage() {
        Log::SetEchoLevel(LogLevel::Warning);
        runtime = std::make_unique<Runtime>();
        // Makes a new material per call. The outline is on unless switched off, so the two puppet
        // materials get it, while ground and wall pass false.
        auto mat = [](Color c, bool outline = true) {
            auto m = std::make_shared<Material>(ShaderKind::ToonLit, c);
            m->SetShaderPassEnabled("OUTLINE", outline);
            return m;
        };
        auto* cam = new GameObject("Main Camera");
        cam->GetTransform().SetPosition({0, 1.2f, -9});
        cam->GetTransform().SetRotation(Math::Euler(6, 0, 0));
        cam->AddComponent<Camera>().SetFieldOfView(50);
        auto* sun = new GameObject("Sun");
        sun->GetTransform().SetRotation(Math::Euler(48, -30, 0));
        sun->AddComponent<Light>();

        auto ground = mat({0.97f, 0.9f, 0.86f, 1}, false), wall = mat({0.93f, 0.95f, 0.98f, 1}, false);
        ground->SetShaderPassEnabled("SHADOWCASTER", false);
        wall->SetShaderPassEnabled("SHADOWCASTER", false);
        auto silhouette = std::make_shared<Material>(ShaderKind::UnlitTransparent, Color{0.4f, 0.35f, 0.5f, 0.4f});
        // The studios stand 12 units apart on x, at 0 and 12. The material pointers are copied per
        // object, so both studios share the same three materials.
        for (int s = 0; s < 2; ++s) {
            const float x = 12.0f * static_cast<float>(s);
            auto add = [&](const char* name, PrimitiveType p, Vector3 pos, Vector3 euler, Vector3 scale,
                           std::shared_ptr<Material> m) {
                auto* go = new GameObject(name);
                go->GetTransform().SetPosition(pos);
                go->GetTransform().SetRotation(Math::Euler(euler));
                go->GetTransform().SetLocalScale(scale);
                auto& r = go->AddComponent<MeshRenderer>();
                r.SetPrimitive(p);
                r.SetSharedMaterial(std::move(m));
                r.SetShadowCastingMode(ShadowCastingMode::Off);
            };
            add("Ground", PrimitiveType::Plane, {x, -3, 2}, {0, 0, 0}, {1.1f, 1, 1}, ground);
            add("Wall", PrimitiveType::Plane, {x, 3, 6}, {-90, 0, 0}, {1.1f, 1, 1.2f}, wall);
            // The wall stands at z 6 and the camera looks from z -9, so 5.95 puts the silhouette
            // just in front of the wall and keeps the two surfaces from fighting over depth.
            add("Silhouette", PrimitiveType::Quad, {x + 2.4f, 3.2f, 5.95f}, {0, 0, 0}, {1.6f, 2.2f, 1}, silhouette);
        }

        auto* puppet = new GameObject("Puppet");
        SkinnedMeshRenderer& surface = puppet->AddComponent<SkinnedMeshRenderer>();
        surface.SetSharedMaterial(mat({0.96f, 0.47f, 0.58f, 1}));
        // The spheres need their own material, so they get a second renderer on a child object of
        // the puppet.
        auto* jointsGo = new GameObject("Joints", &puppet->GetTransform());
        SkinnedMeshRenderer& joints = jointsGo->AddComponent<SkinnedMeshRenderer>();
        joints.SetSharedMaterial(mat({1, 0.86f, 0.76f, 1}));
        // The bones form a row on x from -1.5 (i = 0) to 1.5 (i = 10), with heights cycling
        // through 0, 0.2, 0.4 and 0.6. Both renderers refer to the same bone transforms, so
        // Animate has to turn the bones alone.
        for (int i = 0; i < 11; ++i) {
            auto* bone = new GameObject("Bone", &puppet->GetTransform());
            bone->GetTransform().SetLocalPosition({0.3f * static_cast<float>(i - 5), 0.2f * static_cast<float>(i % 4), 2});
            bones.push_back(&bone->GetTransform());
            surface.AddPart({Ref<Transform>(&bone->GetTransform()), PrimitiveType::Capsule, {}, {0, 0, 20}, {0.3f, 0.4f, 0.3f}});
            // The last bone gets no sphere, which makes 11 capsules and 10 spheres, 21 parts in
            // all.
            if (i < 10) joints.AddPart({Ref<Transform>(&bone->GetTransform()), PrimitiveType::Sphere, {0, 0.4f, 0}, {}, Vector3(0.3f)});
        }
        auto rope = std::make_shared<Material>(ShaderKind::UnlitColor, Color{0.36f, 0.26f, 0.22f, 1});
        for (int i = 0; i < 8; ++i) {
            auto* go = new GameObject("Rope");
            auto& line = go->AddComponent<LineRenderer>();
            line.SetSharedMaterial(rope);
            line.SetWidth(0.05f);
            // Must match the loop in Animate, which writes positions 0 to 16.
            line.SetPositionCount(17);
            ropes.push_back(&line);
        }
    }

    // One frame of motion: bones sway, ropes are recomputed as the game does.
    void Animate() {
        // Time moves by a fixed 1/60 s instead of the measured time, so the motion per iteration
        // doesn't depend on how fast the machine runs. The stage is shared, so the time carries on
        // from one benchmark to the next.
        time += 1.0f / 60.0f;
        for (size_t i = 0; i < bones.size(); ++i)
            bones[i]->SetLocalRotation(Math::Euler(0, 0, 10.0f * std::sin(time + static_cast<float>(i))));
        // Rope r ends at bone r, so there must be at least as many bones as ropes (here 11 and 8).
        // A frame writes 8 * 17 = 136 points.
        for (size_t r = 0; r < ropes.size(); ++r) {
            const Vector3 top{-2.0f + 0.6f * static_cast<float>(r), 5.5f, 2}, end = bones[r]->Position();
            for (int k = 0; k <= 16; ++k) {
                const float t = static_cast<float>(k) / 16.0f;
                Vector3 p = glm::mix(top, end, t);
                // The sag follows half a sine wave: nothing at the two ends, and the full 0.2 at k
                // = 8, where t is 0.5.
                p.y -= 0.2f * std::sin(t * 3.14159f);
                ropes[r]->SetPosition(k, p);
            }
        }
        // Read anew each frame because the benchmarks change the screen size. At 540 x 960 the
        // panel starts at (27, 864), measures 486 x 67.2, and its text has size 33.6.
        const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
        // The list is reused between frames; without the clear, the quads and glyphs of earlier
        // frames would pile up in it.
        ui.Clear();
        ui.AddQuad({w * 0.05f, h * 0.9f, w * 0.9f, h * 0.07f}, {1, 1, 1, 0.75f});
        // The font is null until Ready has loaded it; the overlay is then just the panel.
        if (font) {
            TextStyle style;
            style.size = h * 0.035f;
            style.alignment = TextAlignment::MiddleCenter;
            style.color = {0.25f, 0.2f, 0.3f, 1};
            font->Draw(ui, "LEVEL 12  ステージ", {w * 0.05f, h * 0.9f, w * 0.9f, h * 0.07f}, style);
        }
        RenderSystem::Current().SubmitOverlay(ui, 0);
    }
};

// Built on the first call and kept until the program exits, so the benchmarks here share one scene
// and its setup stays out of their timed loops.
ComponentStage& Stage() {
    static ComponentStage stage;
    return stage;
}

// SkipWithError doesn't leave the calling benchmark, so a caller must return at once when this
// gives false.
bool Ready(benchmark::State& state, ComponentStage& s) {
    if (!RenderSystem::Current().GetRenderer()) {
        state.SkipWithError("no headless GL context");
        return false;
    }
    // Loading needs the renderer, so it waits for the check above instead of happening in the
    // stage's constructor. Later calls keep the font already loaded.
    if (!s.font) s.font = Font::LoadDefault(RenderSystem::Current().SharedRenderer());
    return true;
}

// Our side only: animating, then building the RenderFrame from the components.
void BM_ComponentFrameBuild(benchmark::State& state) {
    ComponentStage& s = Stage();
    if (!Ready(state, s)) return;
    RenderSystem& rs = RenderSystem::Current();
    // Kept outside the loop so that BuildFrame fills the same object again rather than a fresh one
    // per iteration.
    RenderFrame frame;
    for (auto _ : state) {
        s.Animate();
        const auto cams = rs.Cameras();
        rs.BuildFrame(frame, cams, true);
        benchmark::DoNotOptimize(frame.items.data());
    }
    state.counters["items"] = static_cast<double>(frame.items.size());
}
BENCHMARK(BM_ComponentFrameBuild)->Unit(benchmark::kMicrosecond);

// The whole render step on the CPU (build + the renderer's GL calls), without
// waiting for the GPU; the difference to the build is the driver's share.
void BM_ComponentFrameSubmit(benchmark::State& state) {
    ComponentStage& s = Stage();
    if (!Ready(state, s)) return;
    // Screen and pipeline settings are global and outlast this function, so both rendering
    // benchmarks set their own before drawing.
    Screen::SetDevice({540, 960, 210, {0, 0, 540, 960}});
    QualitySettings::SetRenderPipeline(std::make_shared<RenderPipelineAsset>(2048, 1, 1.0f));
    RenderSystem& rs = RenderSystem::Current();
    // First frames compile shaders and fill the glyph atlas: keep them out.
    for (int i = 0; i < 3; ++i) {
        s.Animate();
        rs.RenderNow();
        rs.GetRenderer()->Finish();
    }
    for (auto _ : state) {
        s.Animate();
        rs.RenderNow();
        // The wait for the GPU is left out of the timing but still happens in every iteration, so
        // that queued work can't slow down the next sample.
        state.PauseTiming();
        rs.GetRenderer()->Finish();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ComponentFrameSubmit)->Unit(benchmark::kMicrosecond);

// Whole frames waited for: args are screen width, height and MSAA samples.
void BM_ComponentFrameFps(benchmark::State& state) {
    ComponentStage& s = Stage();
    if (!Ready(state, s)) return;
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Screen::SetDevice({w, h, 420, {0, 0, static_cast<float>(w), static_cast<float>(h)}});
    QualitySettings::SetRenderPipeline(std::make_shared<RenderPipelineAsset>(2048, static_cast<int>(state.range(2)), 1.0f));
    RenderSystem& rs = RenderSystem::Current();
    for (auto _ : state) {
        s.Animate();
        rs.RenderNow();
        // Inside the timing here, unlike in the submit benchmark, so an iteration covers the GPU's
        // work too.
        rs.GetRenderer()->Finish();
    }
    // The rate divides the iterations by the elapsed time: 120 frames in 2 s give 60. UseRealTime
    // below makes that wall time; CPU time would miss the time spent blocked on the GPU.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ComponentFrameFps)
    ->Args({540, 960, 1})
    ->Args({540, 960, 4})
    ->Args({1080, 1920, 1})
    ->Args({1080, 1920, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
