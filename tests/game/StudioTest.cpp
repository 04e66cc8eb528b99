/*
 * These tests build a small studio set and a goal gauge by hand, step the runtime through fixed
 * frames and read the results off the renderers and the image. Each fixture creates its objects,
 * fills the components' serialized fields through LoadFields with a table of ids, and only then
 * calls Initialize. From there a test calls the component directly and advances time where an
 * animation has to run. The studio's materials come from a setting installed globally, so it has
 * to be in place before Initialize.
 */
#include "engine/core/FieldTraits.h"
// Studio, silhouette and goal gauge on a runtime driven at a fixed 1/60 s.

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ABTestParameters.h"
#include "game/GoalDisplay.h"
#include "game/MaterialSetting.h"
#include "game/Silhouette.h"
#include "game/Studio.h"
#include "tests/game/Frames.h"

#include <gtest/gtest.h>

namespace Tanglet::Testing {
namespace {

using Engine::Color;
using Engine::GameObject;
using Engine::Vector3;

// Compares channel by channel, so a failure shows which channel is off. The default tolerance
// leaves room for colours reached by stepping an animation.
void ExpectColorNear(const Color& actual, const Color& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// The set is a Studio root holding Ground, Wall and a SilhouettePlane, with Quad and Effect under
// the plane. The runtime is declared first, so it is constructed before the other members and
// destroyed after them.
class StudioTest : public ::testing::Test {
protected:
    Engine::Runtime runtime;
    Engine::LogCapture log;
    std::shared_ptr<MaterialSetting> setting = std::make_shared<MaterialSetting>();
    Studio* studio = nullptr;
    Silhouette* silhouette = nullptr;
    Engine::MeshRenderer* ground = nullptr;
    Engine::MeshRenderer* wall = nullptr;
    Engine::MeshRenderer* quad = nullptr;
    Engine::MeshRenderer* effect = nullptr;
    // The two colours differ in every channel, alpha included, so a swing that skips a channel
    // fails. The first is also the starting colour of the silhouette material.
    const Color blink1{0.2f, 0.3f, 0.4f, 0.5f};
    const Color blink2{0.8f, 0.7f, 0.6f, 0.9f};

    void SetUp() override {
        Engine::Log::SetEcho(false);
        setting->ground = Engine::AssetRef<Engine::Material>(std::make_shared<Engine::Material>());
        setting->wall = Engine::AssetRef<Engine::Material>(std::make_shared<Engine::Material>());
        setting->silhouette = Engine::AssetRef<Engine::Material>(
            std::make_shared<Engine::Material>(Engine::ShaderKind::UnlitTransparent, blink1));
        // Has to come before Initialize below: the tests expect the renderers to carry these very
        // materials afterwards.
        ABTestParameters::SetMaterialSetting(setting);

        auto* root = new GameObject("Studio");
        ground = &(new GameObject("Ground", &root->GetTransform()))->AddComponent<Engine::MeshRenderer>();
        wall = &(new GameObject("Wall", &root->GetTransform()))->AddComponent<Engine::MeshRenderer>();
        auto* plane = new GameObject("SilhouettePlane", &root->GetTransform());
        quad = &(new GameObject("Quad", &plane->GetTransform()))->AddComponent<Engine::MeshRenderer>();
        effect = &(new GameObject("Effect", &plane->GetTransform()))->AddComponent<Engine::MeshRenderer>();
        silhouette = &plane->AddComponent<Silhouette>();
        Engine::LoadContext ctx;
        // The numbers in the field values below are looked up here. One table serves both loads,
        // since the studio's fields refer to the silhouette as 5.
        ctx.ids = {{1, quad}, {2, effect}, {3, ground}, {4, wall}, {5, silhouette}};
        // A failed ASSERT leaves SetUp at once, and GoogleTest then skips the test body, so no
        // test runs on a half-wired set.
        ASSERT_TRUE(silhouette->Type().LoadFields(silhouette,
                                                  {{"_silhouetteRenderer", 1},
                                                   {"_effectRenderer", 2},
                                                   {"_blinkColor1", {blink1.r, blink1.g, blink1.b, blink1.a}},
                                                   {"_blinkColor2", {blink2.r, blink2.g, blink2.b, blink2.a}}},
                                                  ctx, ""));
        studio = &root->AddComponent<Studio>();
        ASSERT_TRUE(studio->Type().LoadFields(studio, {{"_groundRenderer", 3}, {"_wallRenderer", 4}, {"_silhouette", 5}},
                                              ctx, ""));
        studio->Initialize();
    }
    void TearDown() override { Engine::Log::SetEcho(true); }

    // Adding a half rounds to the nearest frame: 1.5 s is 90 frames, even if the float division
    // gives slightly less than 90.
    void Seconds(float s) { runtime.RunFrames(static_cast<int>(s / kFrame + 0.5f), kFrame); }
    void Show() { silhouette->Show(std::make_shared<Engine::Texture2D>(4, 2), {-1.0f, 0.5f, 2.0f, 3.0f}); }
};

TEST_F(StudioTest, InitializePaintsTheSetAndHidesTheSilhouette) {
    // The shared material is compared here because GetMaterial gives each renderer an instance of
    // its own.
    EXPECT_EQ(ground->SharedMaterial(), setting->ground.asset);
    EXPECT_EQ(wall->SharedMaterial(), setting->wall.asset);
    EXPECT_EQ(quad->SharedMaterial(), setting->silhouette.asset);
    EXPECT_EQ(effect->SharedMaterial(), setting->silhouette.asset);
    EXPECT_FALSE(quad->Enabled());
    EXPECT_FALSE(effect->Enabled());
    EXPECT_EQ(studio->Silhouette(), silhouette);
}

TEST_F(StudioTest, ShowCentresBothQuadsOnTheRectangleAndHideHidesThemAndLetsTheImageGo) {
    auto texture = std::make_shared<Engine::Texture2D>(4, 2);
    silhouette->Show(texture, {-1.0f, 0.5f, 2.0f, 3.0f});
    for (Engine::MeshRenderer* r : {quad, effect}) {
        // The rectangle is given by its lower left corner and size, the quad by its centre: -1 +
        // 2/2 = 0 across and 0.5 + 3/2 = 2 up.
        EXPECT_EQ(r->GetTransform().LocalPosition(), Vector3(0.0f, 2.0f, 0.0f));
        EXPECT_EQ(r->GetTransform().LocalScale(), Vector3(2.0f, 3.0f, 1.0f));
        EXPECT_EQ(r->GetMaterial().MainTexture(), texture);
    }
    // Each quad paints through its own instance of the one material.
    EXPECT_NE(&quad->GetMaterial(), &effect->GetMaterial());
    EXPECT_TRUE(quad->Enabled());
    EXPECT_FALSE(effect->Enabled());
    silhouette->Hide();
    EXPECT_FALSE(quad->Enabled());
    EXPECT_FALSE(effect->Enabled());
    // A studio that has slid away keeps no goal image of the level before.
    const std::weak_ptr<Engine::Texture2D> gone = texture;
    // With the test's own reference dropped, the texture can expire only if Hide made both
    // material instances release it.
    texture.reset();
    EXPECT_TRUE(gone.expired());
    for (Engine::MeshRenderer* r : {quad, effect})
        EXPECT_EQ(r->GetMaterial().MainTexture(), setting->silhouette.asset->MainTexture());
}

TEST_F(StudioTest, ARectangleBelowTheFloorLineIsRaisedToStandOnIt) {
    // A floor plane whose top lies 1.6 below the silhouette's plane origin,
    // reaching back past the plane, as the studio's.
    ground->SetPrimitive(Engine::PrimitiveType::Plane);
    ground->GetTransform().SetPosition({0.0f, -1.6f, 1.0f});
    silhouette->GetTransform().SetPosition({0.0f, 0.0f, 2.2f});
    // Initialize runs again because the call in SetUp came before the ground had this shape and
    // position.
    studio->Initialize();
    ASSERT_TRUE(silhouette->FloorLine().has_value());
    EXPECT_NEAR(*silhouette->FloorLine(), -1.6f, 1e-5f);
    struct Case {
        const char* name;
        float y;        // the rectangle's bottom
        float centreY;  // where the quads end up
    };
    // The centre is the bottom plus half the height of 3: -1.0 gives 0.5 and -1.6 gives -0.1. A
    // bottom at -2.0 is first raised to -1.6, so it also ends at -0.1, with the size unchanged.
    const Case cases[] = {
        {"wholly above the floor line", -1.0f, 0.5f},
        {"standing on it", -1.6f, -0.1f},
        {"reaching 0.4 below it", -2.0f, -0.1f},
    };
    for (const Case& c : cases) {
        silhouette->Show(std::make_shared<Engine::Texture2D>(4, 2), {-1.0f, c.y, 2.0f, 3.0f});
        for (Engine::MeshRenderer* r : {quad, effect}) {
            EXPECT_NEAR(r->GetTransform().LocalPosition().y, c.centreY, 1e-5f) << c.name;
            EXPECT_EQ(r->GetTransform().LocalScale(), Vector3(2.0f, 3.0f, 1.0f)) << c.name;
        }
    }
}

TEST_F(StudioTest, BlinkSwingsBetweenTheColoursAndStopsBackAtTheFirst) {
    Show();
    // White is neither blink colour, so the next check proves that StartBlink sets the first
    // colour itself, before a frame has run.
    quad->GetMaterial().SetColor(Color(1, 1, 1, 1));
    silhouette->StartBlink();
    ExpectColorNear(quad->GetMaterial().GetColor(), blink1);
    Seconds(1.5f);
    ExpectColorNear(quad->GetMaterial().GetColor(), blink2);
    Seconds(1.5f);  // yoyo: back again
    ExpectColorNear(quad->GetMaterial().GetColor(), blink1);
    Seconds(0.75f);
    const Color midway = quad->GetMaterial().GetColor();
    EXPECT_GT(midway.r, blink1.r + 0.1f);

    // Stopping in mid-swing eases back to the first colour instead of jumping: the tween is still
    // active after 0.5 s and finished by 1.05 s. The last second shows that the blink does not
    // resume.
    silhouette->StopBlink();
    Seconds(0.5f);
    EXPECT_TRUE(silhouette->BlinkTweener().IsActive());
    Seconds(0.55f);
    ExpectColorNear(quad->GetMaterial().GetColor(), blink1);
    EXPECT_FALSE(silhouette->BlinkTweener().IsActive());
    Seconds(1.0f);
    ExpectColorNear(quad->GetMaterial().GetColor(), blink1);
}

TEST_F(StudioTest, StopBlinkWithoutABlinkLeavesTheColour) {
    Show();
    const Color odd(0.9f, 0.1f, 0.1f, 1.0f);
    quad->GetMaterial().SetColor(odd);
    silhouette->StopBlink();
    // Longer than the return to the first colour takes after a real blink, so a return started by
    // mistake would show.
    Seconds(1.2f);
    ExpectColorNear(quad->GetMaterial().GetColor(), odd);
}

TEST_F(StudioTest, EffectFlashesGrowsAndCompoundsUntilTheNextShow) {
    Show();
    silhouette->PlayEffect();
    EXPECT_TRUE(effect->Enabled());
    EXPECT_NEAR(effect->GetMaterial().GetColor().a, 0.7f, 1e-6f);
    Seconds(0.4f);
    EXPECT_TRUE(effect->Enabled());
    EXPECT_LT(effect->GetMaterial().GetColor().a, 0.7f);
    // 0.85 s in all, by when the flash has ended and hidden the quad. Width and height have grown
    // by half, 2 to 3 and 3 to 4.5, while depth stays 1.
    Seconds(0.45f);
    EXPECT_FALSE(effect->Enabled());
    EXPECT_NEAR(effect->GetTransform().LocalScale().x, 3.0f, 1e-4f);
    EXPECT_NEAR(effect->GetTransform().LocalScale().y, 4.5f, 1e-4f);
    EXPECT_EQ(effect->GetTransform().LocalScale().z, 1.0f);
    // The silhouette quad is untouched by the flash.
    EXPECT_TRUE(quad->Enabled());
    EXPECT_EQ(quad->GetTransform().LocalScale(), Vector3(2.0f, 3.0f, 1.0f));

    // The second flash grows from the size the first one left, so the width goes from 3 to 4.5,
    // which is 2 × 1.5 × 1.5.
    silhouette->PlayEffect();
    Seconds(0.85f);
    EXPECT_NEAR(effect->GetTransform().LocalScale().x, 2.0f * 2.25f, 1e-4f);

    Show();
    EXPECT_EQ(effect->GetTransform().LocalScale(), Vector3(2.0f, 3.0f, 1.0f));
    EXPECT_FALSE(effect->Enabled());
}

class GoalDisplayTest : public ::testing::Test {
protected:
    Engine::Runtime runtime;
    GoalDisplay* display = nullptr;
    Engine::UI::Image* gauge = nullptr;

    void SetUp() override {
        auto* panel = new GameObject("Goal");
        panel->AddComponent<Engine::UI::RectTransform>();
        auto* bar = new GameObject("Gauge", &panel->GetTransform());
        bar->AddComponent<Engine::UI::RectTransform>();
        gauge = &bar->AddComponent<Engine::UI::Image>();
        gauge->SetImageType(Engine::UI::ImageType::Filled);
        // Set before Initialize, which takes the fill found on the image as the full gauge.
        gauge->SetFillAmount(0.8f);
        display = &panel->AddComponent<GoalDisplay>();
        Engine::LoadContext ctx;
        ctx.ids[1] = gauge;
        ASSERT_TRUE(display->Type().LoadFields(display, {{"_progressImage", 1}}, ctx, ""));
        display->Initialize();
    }
    void Frames(int n) { runtime.RunFrames(n, kFrame); }
};

TEST_F(GoalDisplayTest, GaugeClosesTheGapAtFivePerSecondScaledToTheFullFill) {
    EXPECT_FLOAT_EQ(display->ProgressFillMax(), 0.8f);
    display->SetTargetProgress(1.0f);
    Frames(1);
    // One frame: 1 × (1/60) × 5 of the gap.
    EXPECT_NEAR(display->CurrentProgress(), 5.0f / 60.0f, 1e-5f);
    EXPECT_NEAR(gauge->FillAmount(), 0.8f * 5.0f / 60.0f, 1e-5f);
    // Sixty frames in all. Each leaves 11/12 of the gap, so about 0.0054 of it remains and
    // progress stands near 0.9946.
    Frames(59);
    // After a second: 1 − (1 − 1/12)^60, never past the target.
    EXPECT_NEAR(display->CurrentProgress(), 1.0f - std::pow(1.0f - 5.0f / 60.0f, 60.0f), 1e-4f);
    Frames(600);
    EXPECT_LE(display->CurrentProgress(), 1.0f);
    EXPECT_NEAR(gauge->FillAmount(), 0.8f, 1e-4f);

    // No frame runs between the reset and the checks, so both progress and fill must drop to zero
    // within the call.
    display->ResetProgress();
    EXPECT_EQ(display->CurrentProgress(), 0.0f);
    EXPECT_EQ(gauge->FillAmount(), 0.0f);
}

// No target is set, so there is no gap to close, and a fill written from outside must survive the
// frames. An update that wrote regardless would replace 0.33 with the fill for zero progress.
TEST_F(GoalDisplayTest, SettledGaugeDoesNotWriteTheFill) {
    gauge->SetFillAmount(0.33f);
    Frames(5);
    EXPECT_FLOAT_EQ(gauge->FillAmount(), 0.33f);
}

}  // namespace
}  // namespace Tanglet::Testing
