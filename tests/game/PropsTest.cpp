/*
 * Runs the props of a level in a real runtime, frame by frame at 0.02 s, and compares their
 * growth, speed, position or scale with values worked out by hand. A common fixture builds small
 * balls and silent effects, and two fixtures derived from it add a wired flowerpot and a wired
 * watering can. Pot and can meet only through physics: the can switches a trigger named WaterArea
 * on and off, and the pot grows while such a body overlaps its own trigger. Captured log entries
 * show whether a prop failed quietly or with the expected error.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/ParticleSystem.h"
#include "game/AttentionAnimation.h"
#include "game/Balloon.h"
#include "game/FixedJointInitializer.h"
#include "game/Flowerpot.h"
#include "game/WateringCan.h"
#include "tests/game/Frames.h"

#include <gtest/gtest.h>

namespace Tanglet::Testing {
namespace {

using Engine::GameObject;
using Engine::Vector3;

// Log echo is a global setting, so TearDown has to restore it for the tests that follow; derived
// fixtures must call this SetUp first.
class PropsTest : public ::testing::Test {
protected:
    Engine::Runtime runtime;
    Engine::LogCapture log;

    void SetUp() override { Engine::Log::SetEcho(false); }
    void TearDown() override { Engine::Log::SetEcho(true); }
    void Frames(int n) { runtime.RunFrames(n, kStep); }

    // The position is in world space even when a parent is given, and it is set before the body is
    // added. The name matters: a ball counts as water for the pot only when it is called
    // WaterArea.
    static Engine::Rigidbody& Ball(const std::string& name, const Vector3& position, bool kinematic,
                                   Engine::Transform* parent = nullptr) {
        auto* go = new GameObject(name, parent);
        go->GetTransform().SetPosition(position);
        go->AddComponent<Engine::SphereCollider>().SetRadius(0.1f);
        auto& body = go->AddComponent<Engine::Rigidbody>();
        body.SetIsKinematic(kinematic);
        return body;
    }
    static Engine::ParticleSystem& Effect(GameObject& parent, const std::string& name) {
        auto* go = new GameObject(name, &parent.GetTransform());
        // Inactive while the component is added, so that play-on-awake is already off when the
        // effect wakes. Otherwise it could start by itself and the IsPlaying checks would prove
        // nothing.
        go->SetActive(false);
        auto& effect = go->AddComponent<Engine::ParticleSystem>();
        effect.SetPlayOnAwake(false);
        go->SetActive(true);
        return effect;
    }
};

// A pot with a trigger volume, its flower at local y 0 growing to 0.6.
class FlowerpotTest : public PropsTest {
protected:
    GameObject* potObject = nullptr;
    Flowerpot* pot = nullptr;
    Engine::Transform* flower = nullptr;
    Engine::ParticleSystem* bloom = nullptr;

    void SetUp() override {
        PropsTest::SetUp();
        potObject = new GameObject("Flowerpot");
        auto& volume = potObject->AddComponent<Engine::BoxCollider>();
        volume.SetIsTrigger(true);
        flower = &(new GameObject("Flower", &potObject->GetTransform()))->GetTransform();
        auto* growthPoint = new GameObject("GrowthPoint", &potObject->GetTransform());
        growthPoint->GetTransform().SetLocalPosition({0.0f, 0.6f, 0.0f});
        bloom = &Effect(*potObject, "Bloom");
        pot = &potObject->AddComponent<Flowerpot>();
        pot->Configure(flower, &growthPoint->GetTransform(), bloom);
    }
};

// Growth rises by the frame time while water overlaps the pot, so 25 frames of 0.02 s give 0.5.
// The tolerance of two steps allows for the frame in which the contact is first noticed.
TEST_F(FlowerpotTest, WateringAddsUpAcrossSpellsAndBloomsOnce) {
    Engine::Rigidbody& water = Ball("WaterArea", {0.0f, 0.0f, 0.0f}, true);
    Frames(25);
    EXPECT_NEAR(pot->Growth(), 0.5f, 2 * kStep);
    EXPECT_FALSE(pot->Bloomed());

    water.GetTransform().SetPosition({0.0f, 5.0f, 0.0f});
    // Two frames let the end of the overlap take effect before the value is sampled; from then on
    // growth must stay exactly the same.
    Frames(2);
    const float afterFirstSpell = pot->Growth();
    Frames(25);
    EXPECT_EQ(pot->Growth(), afterFirstSpell);
    EXPECT_FALSE(bloom->IsPlaying());

    water.GetTransform().SetPosition({0.0f, 0.0f, 0.0f});
    // About half the growth is left, some 25 frames, so 40 are enough only if the first spell was
    // kept.
    ASSERT_TRUE(runtime.RunUntil([&] { return pot->Bloomed(); }, kStep, 40));
    // Growth may pass 1 by no more than the step that completed it, 1.02 at the most, plus
    // rounding.
    EXPECT_LT(pot->Growth(), 1.0f + kStep + 1e-4f);
    EXPECT_TRUE(bloom->IsPlaying());
    Frames(25);  // the rise takes 0.4 s; watering goes on meanwhile
    EXPECT_NEAR(flower->LocalPosition().y, 0.6f, 1e-4f);
    // Played once: a second Play would have started its cycle over.
    EXPECT_NEAR(bloom->PlaybackTime(), 26 * kStep, 2 * kStep);
}

// The pebble is built just like the water and lies in the same place; only the name differs.
TEST_F(FlowerpotTest, OnlyWaterMakesItGrow) {
    Ball("Pebble", {0.0f, 0.0f, 0.0f}, true);
    Frames(30);
    EXPECT_EQ(pot->Growth(), 0.0f);
}

TEST_F(FlowerpotTest, TheRiseDiesWithThePot) {
    Ball("WaterArea", {0.0f, 0.0f, 0.0f}, true);
    ASSERT_TRUE(runtime.RunUntil([&] { return pot->Bloomed(); }, kStep, 80));
    // Destroyed at the moment of blooming, with the 0.4 s rise still ahead. The 30 frames after it
    // last 0.6 s, long enough for a rise that outlived its flower to show up as an error.
    Engine::Object::Destroy(potObject);
    Frames(30);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
}

// A can whose spout and water surface sit at set heights; its stream is a
// trigger named like water.
class WateringCanTest : public PropsTest {
protected:
    GameObject* canObject = nullptr;
    WateringCan* can = nullptr;
    Engine::Transform* spout = nullptr;
    Engine::Transform* surface = nullptr;
    Engine::ParticleSystem* stream = nullptr;
    Engine::Collider* streamVolume = nullptr;

    void SetUp() override {
        PropsTest::SetUp();
        canObject = new GameObject("WateringCan");
        canObject->SetActive(false);  // wired up before it wakes, as a template would be
        canObject->GetTransform().SetPosition({0.0f, 1.0f, 0.0f});
        spout = &(new GameObject("Spout", &canObject->GetTransform()))->GetTransform();
        spout->SetLocalPosition({0.4f, 0.3f, 0.0f});
        surface = &(new GameObject("Surface", &canObject->GetTransform()))->GetTransform();
        surface->SetLocalPosition({0.0f, 0.3f, 0.0f});
        stream = &Effect(*canObject, "Stream");
        // At the can's own height, 0.4 to the side. As a child it turns with the can, which
        // carries the stream along when the can is tipped.
        Engine::Rigidbody& waterBody = Ball("WaterArea", {0.4f, 1.0f, 0.0f}, true, &canObject->GetTransform());
        streamVolume = waterBody.GetComponent<Engine::Collider>();
        streamVolume->SetIsTrigger(true);
        can = &canObject->AddComponent<WateringCan>();
        can->Configure(stream, spout, surface, streamVolume);
        canObject->SetActive(true);
    }
};

// Pouring compares world heights strictly, so 0.01 either way decides it. The effect keeps playing
// throughout; emission and the trigger are what switch, and they must switch together.
TEST_F(WateringCanTest, PoursOnlyWhileTheSpoutIsBelowTheWater) {
    Frames(1);
    // Exactly level: the spout at the height of the water does not pour.
    EXPECT_FALSE(can->Pouring());
    EXPECT_FALSE(streamVolume->Enabled());
    EXPECT_FALSE(stream->EmissionEnabled());
    EXPECT_TRUE(stream->IsPlaying());

    spout->SetLocalPosition({0.4f, 0.29f, 0.0f});
    Frames(1);
    EXPECT_TRUE(can->Pouring());
    EXPECT_TRUE(streamVolume->Enabled());
    EXPECT_TRUE(stream->EmissionEnabled());

    spout->SetLocalPosition({0.4f, 0.31f, 0.0f});
    Frames(1);
    EXPECT_FALSE(can->Pouring());
    EXPECT_FALSE(streamVolume->Enabled());
    EXPECT_FALSE(stream->EmissionEnabled());
}

TEST_F(WateringCanTest, ATippedCanWatersAPotBelowItsStream) {
    auto* potObject = new GameObject("Flowerpot");
    // The stream's trigger sits exactly here while the can is level, so zero growth shows that a
    // disabled trigger waters nothing.
    potObject->GetTransform().SetPosition({0.4f, 1.0f, 0.0f});
    potObject->AddComponent<Engine::BoxCollider>().SetIsTrigger(true);
    // Never configured, so this pot also has to bloom without a flower or an effect.
    auto& pot = potObject->AddComponent<Flowerpot>();
    Frames(20);
    EXPECT_EQ(pot.Growth(), 0.0f);  // level: no stream, no water

    // Tip the can by 90° about z, spout first: the spout swings below the
    // surface and the stream down into the pot.
    canObject->GetTransform().SetRotation(Engine::Math::Euler(0.0f, 0.0f, -90.0f));
    // Turned about the can's origin at y = 1, the spout goes from local (0.4, 0.3) to (0.3, -0.4),
    // world height 0.6, while the surface ends at 1.0.
    ASSERT_TRUE(runtime.RunUntil([&] { return pot.Bloomed(); }, kStep, 80));
    EXPECT_TRUE(can->Pouring());
}

TEST_F(PropsTest, ASleepingBalloonStaysUntilWoken) {
    Engine::Rigidbody& body = Ball("Balloon", {0.0f, 1.0f, 0.0f}, false);
    // Without gravity the balloon's pull is the only acceleration, and any movement while asleep
    // would come from it.
    body.SetUseGravity(false);
    body.GetGameObject().AddComponent<Balloon>().Configure(&body, 3.0f);
    body.Sleep();
    Frames(50);
    EXPECT_TRUE(body.IsSleeping());
    EXPECT_EQ(body.GetTransform().Position(), Vector3(0.0f, 1.0f, 0.0f));

    body.WakeUp();
    Frames(25);
    // 3 m/s² for 0.5 s, whatever the mass.
    EXPECT_NEAR(body.Velocity().y, 1.5f, 0.05f);
    // From rest, half of 3 · 0.5² is 0.375 m, so the ball should be near y = 1.375.
    EXPECT_GT(body.GetTransform().Position().y, 1.3f);
}

// Gravity stays on here, so the pull of 12 leaves 12 - 9.81 = 2.19 m/s², or about 1.1 m/s after 25
// frames. Speed is taken as a difference from the first frame, which keeps start-up effects out of
// the sum.
TEST_F(PropsTest, TheBalloonPullIsIndependentOfMass) {
    Engine::Rigidbody& light = Ball("Light", {-1.0f, 1.0f, 0.0f}, false);
    Engine::Rigidbody& heavy = Ball("Heavy", {1.0f, 1.0f, 0.0f}, false);
    heavy.SetMass(20.0f);
    for (Engine::Rigidbody* body : {&light, &heavy}) body->GetGameObject().AddComponent<Balloon>().Configure(body, 12.0f);
    Frames(1);
    const float startSpeed = light.Velocity().y;
    Frames(25);
    EXPECT_NEAR(light.Velocity().y - startSpeed, (12.0f - 9.81f) * 0.5f, 0.02f);
    EXPECT_NEAR(heavy.Velocity().y, light.Velocity().y, 1e-4f);
}

// The load starts far off and has to be moved to the sync point, holder (0, 2, 0) plus local (0.5,
// 0, 0), before the joint is made, since a weld keeps the bodies as it finds them.
TEST_F(PropsTest, FixedJointInitializerWeldsTheBodyAtTheSyncPoint) {
    Engine::Rigidbody& holder = Ball("Holder", {0.0f, 2.0f, 0.0f}, true);
    auto* sync = new GameObject("SyncPoint", &holder.GetTransform());
    sync->GetTransform().SetLocalPosition({0.5f, 0.0f, 0.0f});
    sync->GetTransform().SetLocalRotation(Engine::Math::Euler(0.0f, 0.0f, 30.0f));
    Engine::Rigidbody& load = Ball("Load", {3.0f, 0.0f, 0.0f}, false);
    auto& weld = holder.GetGameObject().AddComponent<FixedJointInitializer>();
    weld.Configure(&sync->GetTransform(), &load);
    weld.Initialize();

    EXPECT_LT(glm::distance(load.GetTransform().Position(), Vector3(0.5f, 2.0f, 0.0f)), 1e-5f);
    auto* joint = holder.GetComponent<Engine::FixedJoint>();
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->ConnectedBody(), &load);

    // The load follows the holder instead of falling.
    for (int i = 1; i <= 25; ++i) {
        // Small steps of 0.02 add up to 0.5, which should bring the load from x = 0.5 to 1.0.
        holder.MovePosition({0.02f * static_cast<float>(i), 2.0f, 0.0f});
        Frames(1);
    }
    EXPECT_LT(glm::distance(load.GetTransform().Position(), Vector3(1.0f, 2.0f, 0.0f)), 0.02f);
}

TEST_F(PropsTest, FixedJointInitializerWithoutABodyLogsAndAddsNothing) {
    auto* holder = new GameObject("Holder");
    auto& weld = holder->AddComponent<FixedJointInitializer>();
    // The sync point is valid, so the missing body alone must stop the weld before a joint is
    // added.
    weld.Configure(&holder->GetTransform(), nullptr);
    weld.Initialize();
    EXPECT_EQ(holder->GetComponent<Engine::FixedJoint>(), nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "FixedJointInitializer \"Holder\": _connectedBody is missing"));
}

TEST_F(PropsTest, AttentionPulsesAfterASecondForeverAndPausesWhileHidden) {
    auto* button = new GameObject("Button");
    auto& attention = button->AddComponent<AttentionAnimation>();
    Frames(45);  // 0.9 s: still in the delay
    EXPECT_EQ(button->GetTransform().LocalScale(), Vector3(1.0f));

    float largest = 1.0f;
    for (int i = 0; i < 250; ++i) {  // 5 s more
        Frames(1);
        const Vector3 s = button->GetTransform().LocalScale();
        largest = std::max(largest, s.x);
        EXPECT_EQ(s.x, s.y);
        EXPECT_EQ(s.z, 1.0f);  // the punch leaves depth alone
    }
    // Scale is seen only once a frame, so the peak is bounded rather than matched: clearly above
    // rest, yet never over 1.08.
    EXPECT_GT(largest, 1.03f);
    EXPECT_LE(largest, 1.08f + 1e-5f);
    EXPECT_TRUE(attention.Pulse().IsPlaying());

    // Hiding must pause the pulse within a frame, and showing the button again must resume it
    // without a new component.
    button->SetActive(false);
    Frames(1);
    EXPECT_FALSE(attention.Pulse().IsPlaying());
    button->SetActive(true);
    Frames(1);
    EXPECT_TRUE(attention.Pulse().IsPlaying());
}

}  // namespace
}  // namespace Tanglet::Testing
