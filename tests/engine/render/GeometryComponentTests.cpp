// Lines, trails, particles and multi-part renderers: their points, counts
// and bounds, driven by the frame loop where they live on it.

#include "ComponentFixture.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/TrailRenderer.h"

namespace Engine {
namespace {

class GeometryTest : public Testing::ComponentTest {};

// The object stands at x = 10 with scale 2, so a point read as local lands somewhere else than the
// same point read as world. That difference is what tells the two modes apart below.
TEST_F(GeometryTest, LinePointsInLocalOrWorldSpace) {
    auto* go = new GameObject("Rope");
    go->GetTransform().SetPosition({10, 0, 0});
    go->GetTransform().SetLocalScale(Vector3(2));
    LineRenderer& line = go->AddComponent<LineRenderer>();
    line.SetSharedMaterial(MakeMaterial({0.3f, 0.2f, 0.1f, 0.5f}));
    line.SetWidth(0.05f);
    line.SetPositionCount(3);
    line.SetPosition(0, {0, 0, 0});
    line.SetPosition(1, {0, 1, 0});
    line.SetPosition(2, {1, 1, 0});
    {
        // A count of 3 allows the indices 0 to 2. Index 3 must be refused with a logged error and
        // must not grow the line, which the later check for 3 points confirms.
        LogCapture log;
        line.SetPosition(3, {9, 9, 9});
        EXPECT_TRUE(log.Contains(LogLevel::Error, "position 3"));
    }

    struct Case {
        bool world;
        Vector3 last;
    };
    // The stored points stay the same and only their meaning changes. In world space the last one
    // is used as given, (1, 1, 0). In local space it is scaled and then moved: (1, 1, 0) x 2 +
    // (10, 0, 0) = (12, 2, 0).
    for (const Case c : {Case{true, {1, 1, 0}}, Case{false, {12, 2, 0}}}) {
        line.SetUseWorldSpace(c.world);
        RenderFrame frame = Build();
        ASSERT_EQ(frame.lines.size(), 1u);
        EXPECT_EQ(frame.lines[0].pointCount, 3u);
        EXPECT_EQ(frame.lines[0].width, 0.05f);
        EXPECT_EQ(frame.lines[0].color, (Color{0.3f, 0.2f, 0.1f, 0.5f}));
        EXPECT_EQ(frame.linePoints[2], c.last) << c.world;
        // Half the width is added around the outermost point, giving 1.025 and 12.025. The
        // object's scale of 2 does not widen the line, or the local case would end at 12.05.
        EXPECT_EQ(line.GetBounds().Max().x, c.last.x + 0.025f);
    }
    line.SetPositionCount(1);
    EXPECT_TRUE(Build().lines.empty()) << "one point draws nothing";
}

TEST_F(GeometryTest, TrailFollowsItsObjectAndForgetsOldPoints) {
    auto* go = new GameObject("Finger");
    TrailRenderer& trail = go->AddComponent<TrailRenderer>();
    trail.SetTime(0.1f);
    trail.SetMinVertexDistance(0.01f);
    // Each frame moves the object by 1, far above the 0.01 minimum distance, so each frame adds a
    // point. Four frames take 0.08 s, less than the trail time of 0.1 s, so none has expired when
    // they are counted.
    for (int i = 0; i < 4; ++i) {
        go->GetTransform().SetPosition({static_cast<float>(i), 0, 0});
        runtime.Frame(0.02f);
    }
    ASSERT_EQ(trail.PositionCount(), 4);
    EXPECT_EQ(trail.GetPosition(0), Vector3(0, 0, 0));
    EXPECT_EQ(trail.GetPosition(3), Vector3(3, 0, 0));
    RenderFrame frame = Build();
    ASSERT_EQ(frame.lines.size(), 1u);
    EXPECT_EQ(frame.lines[0].pointCount, 4u);

    // Standing still for longer than `time` leaves only the head.
    runtime.RunFrames(10, 0.02f);
    // Ten frames are 0.2 s, twice the trail time. The next move therefore brings the count from 1
    // to 2 instead of starting from nothing.
    EXPECT_EQ(trail.PositionCount(), 1);
    go->GetTransform().SetPosition({5, 0, 0});
    runtime.Frame(0.02f);
    EXPECT_EQ(trail.PositionCount(), 2);
    // Clear drops the head too, which ageing never does here, and it takes effect without another
    // frame.
    trail.Clear();
    EXPECT_EQ(trail.PositionCount(), 0);
    EXPECT_TRUE(Build().lines.empty());
}

class ParticleTest : public Testing::ComponentTest {
protected:
    // Awake runs when the object is activated at the end, so the flag is already in place by then.
    // With the default the system starts by itself, and a test may call Simulate without calling
    // Play first.
    ParticleSystem& Make(bool playOnAwake = true) {
        auto* go = new GameObject("Fx");
        go->SetActive(false);  // set fields before Awake, as a scene file would
        ParticleSystem& ps = go->AddComponent<ParticleSystem>();
        ps.SetPlayOnAwake(playOnAwake);
        go->SetActive(true);
        return ps;
    }
};

TEST_F(ParticleTest, BurstsEmitTheirCountOncePerCycle) {
    ParticleSystem& ps = Make();
    // With no steady rate and a lifetime longer than the test, the particle count equals the sum
    // of the bursts fired so far. The clock reads 0.1, 0.6 and 1.1 s after the three steps: 12,
    // then 12 + 3, then 12 again for the new cycle.
    ps.SetRateOverTime(0);
    ps.Bursts() = {{0.0f, 12}, {0.5f, 3}};
    ps.SetDuration(1.0f);
    ps.SetStartLifetime(10.0f);
    ps.Play();
    ps.Simulate(0.1f);
    EXPECT_EQ(ps.ParticleCount(), 12);
    ps.Simulate(0.5f);
    EXPECT_EQ(ps.ParticleCount(), 15);
    ps.Simulate(0.5f);  // wraps: the burst at 0 fires again
    EXPECT_EQ(ps.ParticleCount(), 27);
}

TEST_F(ParticleTest, EmissionOffEmitsNothingButParticlesLiveOn) {
    ParticleSystem& ps = Make();
    ps.SetStartLifetime(1.0f);
    ps.SetRateOverTime(50);
    ps.Bursts() = {{0.0f, 5}};
    ps.SetEmissionEnabled(false);
    runtime.RunFrames(20, 0.02f);
    EXPECT_EQ(ps.ParticleCount(), 0);
    // Switching emission off is not the same as stopping: the system keeps playing and its clock
    // runs on.
    EXPECT_TRUE(ps.IsPlaying());

    ps.SetEmissionEnabled(true);
    runtime.RunFrames(10, 0.02f);  // 0.2 s at 50/s
    // Exactly 10, not 15: the burst of 5 at time 0 passed while emission was off and is not made
    // up for later.
    EXPECT_EQ(ps.ParticleCount(), 10);
    ps.SetEmissionEnabled(false);
    runtime.RunFrames(10, 0.02f);
    EXPECT_EQ(ps.ParticleCount(), 10) << "none emitted, none old enough to die";
    // Another 1.0 s, on top of the 0.2 s since emission ended, takes even the youngest particle
    // past its lifetime of 1.0 s.
    runtime.RunFrames(50, 0.02f);
    EXPECT_EQ(ps.ParticleCount(), 0);
}

TEST_F(ParticleTest, StopEndsEmissionAndNonLoopingRunsOnce) {
    ParticleSystem& ps = Make();
    ps.SetRateOverTime(100);
    ps.SetStartLifetime(0.5f);
    ps.Simulate(0.1f);
    EXPECT_EQ(ps.ParticleCount(), 10);
    // Stop ends emission only. The 10 particles already out live on, and IsAlive stays true until
    // the last of them has passed its 0.5 s.
    ps.Stop();
    EXPECT_FALSE(ps.IsPlaying());
    ps.Simulate(0.1f);
    EXPECT_EQ(ps.ParticleCount(), 10);
    EXPECT_TRUE(ps.IsAlive());
    ps.Simulate(0.5f);
    EXPECT_FALSE(ps.IsAlive());

    ps.SetLooping(false);
    ps.SetDuration(0.3f);
    ps.Play();
    // A single step longer than the cycle must still emit only 0.3 s worth of particles. All 30
    // are still counted although the step exceeds their 0.5 s lifetime, so particles born in a
    // step do not age within that step; the following 0.5 s ends them.
    ps.Simulate(1.0f);
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_EQ(ps.ParticleCount(), 30) << "one cycle of 0.3 s at 100/s";
    ps.Simulate(0.5f);
    EXPECT_FALSE(ps.IsAlive());
}

TEST_F(ParticleTest, PlayOnAwakeOffWaitsForPlayAndSeedMakesRunsEqual) {
    ParticleSystem& idle = Make(false);
    runtime.RunFrames(5, 0.02f);
    EXPECT_EQ(idle.ParticleCount(), 0);

    // Each call builds a new system and seeds it before its first Simulate, so the seed is set
    // before any particle is born. Time is advanced by Simulate alone, with the same two steps
    // each run, which leaves the seed as the one difference between runs.
    auto run = [&](uint32_t seed) {
        ParticleSystem& ps = Make();
        ps.SetRandomSeed(seed);
        ps.SetGravityModifier(1.0f);
        ps.Simulate(0.5f);
        ps.Simulate(0.25f);
        std::vector<Vector3> out;
        for (const auto& p : ps.Particles()) out.push_back(p.position);
        return out;
    };
    const auto a = run(7), b = run(7), c = run(8);
    // The rate is left at its default; 7 particles in 0.75 s fit 10 per second, rounded down. Five
    // come from the first step and have fallen for the 0.25 s of the second, while the last two
    // are newly born, so the loop below stops at 5. Asserting the size also keeps its indexing in
    // range.
    ASSERT_EQ(a.size(), 7u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Gravity pulls the older ones below the emitter, whatever their cone direction.
    for (size_t i = 0; i < 5; ++i) EXPECT_LT(a[i].y, 0.0f) << i;
}

TEST_F(ParticleTest, ParticlesBecomeOneBatchOnTheObjectsLayer) {
    ParticleSystem& ps = Make();
    ps.GetGameObject().SetLayer(8);
    ps.SetStartColor({1, 0.5f, 0.5f, 1});
    // Emit adds particles at once, without a frame or a Simulate call, so layer and start colour
    // have to be set before this point.
    ps.Emit(4);
    RenderFrame frame = Build();
    ASSERT_EQ(frame.particleBatches.size(), 1u);
    EXPECT_EQ(frame.particleBatches[0].particleCount, 4u);
    EXPECT_EQ(frame.particleBatches[0].layer, 8);
    EXPECT_EQ(frame.particles[0].color, (Color{1, 0.5f, 0.5f, 1}));
}

TEST_F(GeometryTest, SkinnedPartsFollowTheirBonesAndBoundsCoverThemAll) {
    auto* root = new GameObject("Puppet");
    auto* arm = new GameObject("Arm", &root->GetTransform());
    auto* leg = new GameObject("Leg", &root->GetTransform());
    SkinnedMeshRenderer& skin = root->AddComponent<SkinnedMeshRenderer>();
    // A part is placed relative to its bone by offset, rotation and scale. The plain capsule has
    // radius 0.5 and half height 1, so this one has radius 0.1 and half height 0.5.
    skin.AddPart({Ref<Transform>(&arm->GetTransform()), PrimitiveType::Capsule, {0, 0.5f, 0}, {0, 0, 0}, {0.2f, 0.5f, 0.2f}});
    skin.AddPart({Ref<Transform>(&leg->GetTransform()), PrimitiveType::Sphere, {0, 0, 0}, {0, 0, 0}, Vector3(0.4f)});
    skin.AddPart({Ref<Transform>(), PrimitiveType::Box, {0, 0, 0}, {0, 0, 0}, Vector3(1)});

    arm->GetTransform().SetPosition({-2, 1, 0});
    arm->GetTransform().SetRotation(Math::Euler(0, 0, 90));  // the capsule lies along x now
    leg->GetTransform().SetPosition({3, -2, 1});

    RenderFrame frame = Build();
    ASSERT_EQ(frame.items.size(), 3u);
    // Items come out in the order the parts were added, and world[3] is the translation column of
    // the matrix, that is the part's centre. The arm is compared with a tolerance because its
    // rotation brings rounding; the other two are not rotated.
    const Vector3 armCentre = Vector3(frame.items[0].world[3]);
    const Vector3 expectedArm = arm->GetTransform().TransformPoint({0, 0.5f, 0});
    EXPECT_NEAR(armCentre.x, expectedArm.x, 1e-5f);
    EXPECT_NEAR(armCentre.y, expectedArm.y, 1e-5f);
    EXPECT_EQ(Vector3(frame.items[1].world[3]), Vector3(3, -2, 1));
    EXPECT_EQ(Vector3(frame.items[2].world[3]), Vector3(0, 0, 0)) << "no bone: the renderer's own transform";

    // The three parts set different sides of the box, so leaving one out would fail a check. The
    // leg, a sphere of radius 0.2 at (3, -2, 1), gives max x 3.2, min y -2.2 and max z 1.2. The
    // arm gives min x and max y, and the unit box without a bone gives min z.
    const Bounds b = skin.GetBounds();
    EXPECT_NEAR(b.Min().x, expectedArm.x - 0.5f, 1e-4f);  // capsule half height 1 x 0.5 along x
    EXPECT_NEAR(b.Max().x, 3.2f, 1e-4f);
    EXPECT_NEAR(b.Min().y, -2.2f, 1e-4f);
    EXPECT_NEAR(b.Max().z, 1.2f, 1e-4f);
    EXPECT_NEAR(b.Max().y, 1.1f, 1e-4f) << "the lying capsule's radius above its bone";
    EXPECT_NEAR(b.Min().z, -0.5f, 1e-4f) << "the box at the origin";
}

}  // namespace
}  // namespace Engine
