// The levels as the game's content builds them: the pulsing fitting of the
// first level, and the watering can with its flower pot (Levels/Level_006
// in its studio): the stream reaches the pot, and the can lands on or beside
// the pot when it falls.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/MeshRenderer.h"
#include "game/ABTestParameters.h"
#include "game/AttentionAnimation.h"
#include "game/Flowerpot.h"
#include "game/Level.h"
#include "game/Rope.h"
#include "game/WateringCan.h"
#include "tests/game/Frames.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Tanglet::Testing {
namespace {

using Engine::GameObject;
using Engine::Vector2;
using Engine::Vector3;

TEST(FirstLevelContent, TheRopeToCutHasALargeBrightFittingThatPulses) {
    Engine::Runtime runtime;
    auto design = Engine::Resources::Load<Engine::Template>("Levels/Level_001");
    ASSERT_TRUE(design);
    const Level* level = design->Root()->GetComponent<Level>();
    ASSERT_EQ(level->SurplusRopes().size(), 1u);
    std::vector<const Engine::MeshRenderer*> pulsing, plain;
    for (const Rope* rope : design->Root()->GetComponentsInChildren<Rope>()) {
        const auto* fitting = dynamic_cast<const Engine::MeshRenderer*>(rope->AnchorRenderer());
        if (!fitting || rope->Name().rfind("Rope", 0) != 0) continue;
        const bool pulses = fitting->GetGameObject().GetComponent<AttentionAnimation>() != nullptr;
        EXPECT_EQ(pulses, rope == level->SurplusRopes().front().Get()) << rope->Name();
        (pulses ? pulsing : plain).push_back(fitting);
    }
    ASSERT_EQ(pulsing.size(), 1u);
    ASSERT_FALSE(plain.empty());
    // Twice the size of a plain fitting, so that a pulse of a few per cent shows.
    EXPECT_GE(pulsing[0]->Size().x, 2.0f * plain[0]->Size().x);
    EXPECT_GE(pulsing[0]->Size().x, 0.3f);
    // A saturated colour, unlike the grey of the others.
    const Engine::Color c = pulsing[0]->SharedMaterial()->GetColor();
    const Engine::Color g = plain[0]->SharedMaterial()->GetColor();
    auto saturation = [](const Engine::Color& k) {
        return std::max({k.r, k.g, k.b}) - std::min({k.r, k.g, k.b});
    };
    EXPECT_GT(saturation(c), 0.6f);
    EXPECT_LT(saturation(g), 0.1f);
}

class WateringCanLevelTest : public ::testing::Test {
protected:
    Engine::Runtime runtime;
    Engine::LogCapture log;
    Engine::Camera* camera = nullptr;
    Level* level = nullptr;
    GameObject* can = nullptr;
    GameObject* pot = nullptr;

    void SetUp() override {
        Engine::Log::SetEcho(false);
        // Simulation only: the camera maps the taps but draws nothing.
        Engine::RenderSystem::Current().SetDrawingFrames(false);
        ABTestParameters::SetMaterialSetting("OutlinePink");
        Engine::Screen::SetDevice({1080, 1920, 420.0f, {0, 0, 1080, 1920}});
        auto studio = Engine::Resources::Load<Engine::Template>("Templates/Studio");
        auto design = Engine::Resources::Load<Engine::Template>("Levels/Level_006");
        ASSERT_TRUE(studio && design);
        Engine::Instantiate(*studio, Vector3(0.0f), Engine::Quaternion(1, 0, 0, 0));
        auto* cameraObject = new GameObject("Main Camera");
        cameraObject->GetTransform().SetPosition({0.0f, 1.3f, -8.8f});
        camera = &cameraObject->AddComponent<Engine::Camera>();
        camera->SetFieldOfView(45.0f);
        GameObject* instance = Engine::Instantiate(*design, Vector3(0.0f), Engine::Quaternion(1, 0, 0, 0));
        level = instance->GetComponent<Level>();
        ASSERT_NE(level, nullptr);
        level->Initialize(nullptr);
        can = &instance->GetComponentInChildren<WateringCan>()->GetGameObject();
        pot = &instance->GetComponentInChildren<Flowerpot>()->GetGameObject();
        Frames(10);
    }
    void TearDown() override {
        Engine::RenderSystem::Current().SetDrawingFrames(true);
        Engine::Log::SetEcho(true);
    }
    void Frames(int n) { runtime.RunFrames(n, kStep); }

    // A tap on the middle of the rope's curve, as a finger would cut it.
    void Cut(Rope& rope) {
        const Vector3 middle = rope.GetTransform().TransformPoint(rope.GetCatenary()->points()[8]);
        const Vector3 s = camera->WorldToScreenPoint(middle);
        ASSERT_TRUE(rope.TryCut(Vector2(s.x, s.y), *camera, 4.0f)) << rope.Name();
    }
    // What the can holds: the ropes whose joint ends on its body.
    std::vector<Rope*> CanRopes() {
        std::vector<Rope*> out;
        const auto* body = can->GetComponent<Engine::Rigidbody>();
        for (const auto& r : level->Ropes())
            if (r->GetJoint()->ConnectedBody() == body) out.push_back(r.Get());
        return out;
    }
};

TEST_F(WateringCanLevelTest, TheStreamFallsIntoThePotItWaters) {
    // The nose rope is the one to cut: the can tips and hangs from its handle.
    const std::vector<Rope*> holding = CanRopes();
    ASSERT_EQ(holding.size(), 2u);
    const auto& surplus = level->SurplusRopes();
    Rope* nose = nullptr;
    for (Rope* r : holding)
        if (std::any_of(surplus.begin(), surplus.end(), [&](const auto& s) { return s.Get() == r; })) nose = r;
    ASSERT_NE(nose, nullptr);
    Cut(*nose);
    Frames(200);

    ASSERT_TRUE(can->GetComponent<WateringCan>()->Pouring());
    const auto* water = can->GetComponentInChildren<Engine::ParticleSystem>();
    ASSERT_GT(water->ParticleCount(), 10);
    const Vector3 potBase = pot->GetTransform().Position();
    const float rim = potBase.y + 0.3f;
    float lowest = 1e9f;
    for (const auto& drop : water->Particles()) {
        lowest = std::min(lowest, drop.position.y);
        // Below the rim every drop is inside the pot.
        if (drop.position.y < rim) {
            EXPECT_LT(std::abs(drop.position.x - potBase.x), 0.17f) << drop.position.y;
        }
    }
    EXPECT_LT(lowest, rim - 0.05f);
    EXPECT_TRUE(pot->GetComponent<Flowerpot>()->Bloomed());
}

TEST_F(WateringCanLevelTest, AFallingCanComesToRestOnOrBesideThePot) {
    for (Rope* r : CanRopes()) Cut(*r);
    Frames(250);

    const auto* body = can->GetComponent<Engine::Rigidbody>();
    EXPECT_LT(glm::length(body->Velocity()), 0.05f);
    // No corner of the can sinks into the pot's solid body (2 cm of give).
    const Engine::BoxCollider* potBox = nullptr;
    for (auto* box : pot->GetComponentsInChildren<Engine::BoxCollider>())
        if (!box->IsTrigger()) potBox = box;
    ASSERT_NE(potBox, nullptr) << "the pot has nothing solid";
    const Engine::Transform& potT = potBox->GetTransform();
    const auto* canBox = can->GetComponent<Engine::BoxCollider>();
    const Vector3 half = canBox->Size() * 0.5f;
    int inside = 0;
    for (int corner = 0; corner < 9; ++corner) {
        const Vector3 local = corner == 8 ? Vector3(0.0f)
                                          : Vector3(corner & 1 ? half.x : -half.x, corner & 2 ? half.y : -half.y,
                                                    corner & 4 ? half.z : -half.z);
        const Vector3 inPot = potT.InverseTransformPoint(can->GetTransform().TransformPoint(canBox->Center() + local)) -
                              potBox->Center();
        const Vector3 reach = potBox->Size() * 0.5f - Vector3(0.02f);
        if (std::abs(inPot.x) < reach.x && std::abs(inPot.y) < reach.y && std::abs(inPot.z) < reach.z) ++inside;
    }
    EXPECT_EQ(inside, 0) << "the can rests at " << can->GetTransform().Position().x << ", "
                         << can->GetTransform().Position().y << " with the pot at " << potT.Position().x;
    // And it lies on the floor or the pot, not below the floor.
    EXPECT_GT(can->GetTransform().Position().y, pot->GetTransform().Position().y);
}

}  // namespace
}  // namespace Tanglet::Testing
