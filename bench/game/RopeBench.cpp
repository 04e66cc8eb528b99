// Per-frame cost of a level's ropes: every intact rope recomputes its curve
// from its joint and hands it to its line renderer; and the cost of a drag
// step that the level tests against every rope.
#include "bench/AllocationCounter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/SpringJoint.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "game/Rope.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

using Engine::GameObject;
using Engine::Vector2;
using Engine::Vector3;
using Tanglet::Rope;

constexpr int kRopes = 16;
constexpr int kSwingFrames = 64;

struct RopeRig {
    Rope* rope = nullptr;
    Engine::Transform* body = nullptr;
    std::array<Vector3, kSwingFrames> path{};
};

// 16 slack ropes in a 4 x 4 grid of anchors, each holding a kinematic ball
// that swings through a path in 3D, so every frame solves fresh curves.
std::vector<RopeRig> BuildRopes() {
    std::vector<RopeRig> rigs(kRopes);
    for (int r = 0; r < kRopes; ++r) {
        const Vector3 anchor(0.6f * static_cast<float>(r % 4) - 0.9f, 3.0f, 0.3f * static_cast<float>(r / 4));
        RopeRig& rig = rigs[r];
        for (int i = 0; i < kSwingFrames; ++i) {
            const float angle = 0.4f * static_cast<float>(r) + 6.2831853f * static_cast<float>(i) / kSwingFrames;
            rig.path[i] = anchor + Vector3(0.5f * std::sin(angle), -1.5f + 0.1f * std::cos(angle), 0.2f * std::sin(2.0f * angle));
        }
        auto* ball = new GameObject("Ball");
        ball->GetTransform().SetPosition(rig.path[0]);
        ball->AddComponent<Engine::SphereCollider>().SetRadius(0.1f);
        auto& body = ball->AddComponent<Engine::Rigidbody>();
        body.SetIsKinematic(true);
        rig.body = &ball->GetTransform();

        auto* go = new GameObject("Rope");
        go->GetTransform().SetPosition(anchor);
        auto& joint = go->AddComponent<Engine::SpringJoint>();
        joint.SetAutoConfigureConnectedAnchor(false);
        joint.SetConnectedBody(&body);
        joint.SetMaxDistance(2.0f);
        auto& line = go->AddComponent<Engine::LineRenderer>();
        rig.rope = &go->AddComponent<Rope>();
        rig.rope->SetReferences(&line, &joint, nullptr, nullptr, nullptr);
        rig.rope->Initialize(16);
    }
    return rigs;
}

void ReportAllocations(benchmark::State& state, uint64_t before) {
    const uint64_t allocations = Bench::AllocationCount() - before;
    state.counters["heapAllocations"] = static_cast<double>(allocations);
    if (allocations != 0) state.SkipWithError("the per-frame rope path allocated");
}

// One frame's rope work for a level of 16 intact ropes.
void BM_RopeRedrawSixteenRopes(benchmark::State& state) {
    Engine::Log::SetEcho(false);
    Engine::Runtime runtime;
    std::vector<RopeRig> rigs = BuildRopes();
    int frame = 0;
    // Warm: the line renderers reach their final size.
    for (RopeRig& rig : rigs) rig.rope->UpdateCurve();

    const uint64_t before = Bench::AllocationCount();
    for (auto _ : state) {
        for (RopeRig& rig : rigs) {
            rig.body->SetPosition(rig.path[frame]);
            rig.rope->UpdateCurve();
        }
        benchmark::ClobberMemory();
        frame = (frame + 1) % kSwingFrames;
    }
    ReportAllocations(state, before);
    state.counters["ropes"] = kRopes;
}
BENCHMARK(BM_RopeRedrawSixteenRopes)->Unit(benchmark::kMicrosecond);

// One drag step tested against 16 ropes: for each rope a 1 px stroke 4 px
// beside the middle of its curve, inside its screen box, so the test projects
// every curve point and finds no crossing.
void BM_RopeDragStepSixteenRopes(benchmark::State& state) {
    Engine::Log::SetEcho(false);
    Engine::Runtime runtime;
    auto* cameraObject = new GameObject("Main Camera");
    cameraObject->GetTransform().SetPosition({0.0f, 1.5f, -10.0f});
    auto& camera = cameraObject->AddComponent<Engine::Camera>();
    camera.SetEnabled(false);  // projections only; nothing is drawn
    std::vector<RopeRig> rigs = BuildRopes();
    struct Stroke {
        Vector2 start, end;
    };
    std::vector<Stroke> strokes;
    for (RopeRig& rig : rigs) {
        rig.rope->UpdateCurve();
        const auto p = rig.rope->GetCatenary()->points();
        auto screen = [&](const Vector3& local) {
            const Vector3 s = camera.WorldToScreenPoint(rig.rope->GetTransform().TransformPoint(local));
            return Vector2(s.x, s.y);
        };
        const Vector2 a = screen(p[7]), b = screen(p[8]);
        const Vector2 along = glm::normalize(b - a);
        const Vector2 normal(-along.y, along.x);
        const Vector2 middle = 0.5f * (a + b);
        strokes.push_back({middle + normal * 4.0f, middle + normal * 5.0f});
    }

    int cuts = 0;
    const uint64_t before = Bench::AllocationCount();
    for (auto _ : state)
        for (int r = 0; r < kRopes; ++r) cuts += rigs[r].rope->TryCut(strokes[r].start, strokes[r].end, camera) ? 1 : 0;
    if (cuts != 0) {
        state.SkipWithError("the strokes were meant to miss every rope");
        return;
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_RopeDragStepSixteenRopes)->Unit(benchmark::kMicrosecond);

}  // namespace
