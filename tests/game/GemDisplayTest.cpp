#include "engine/core/FieldTraits.h"
// The gem counter's animations on a 1080 x 1920 overlay canvas at a fixed
// 1/60 s. The gem container's origin sits at (200, 1820) on screen, so the
// screen centre is (340, −860) in its space.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GemDisplay.h"
#include "tests/game/Frames.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Tanglet::Testing {
namespace {

using Engine::GameObject;
using Engine::Vector2;
using Engine::Vector3;
namespace UI = Engine::UI;

const Vector2 kCentre{340.0f, -860.0f};

class GemDisplayTest : public ::testing::Test {
protected:
    Engine::Runtime runtime;
    Engine::LogCapture log;
    GemDisplay* display = nullptr;
    UI::Text* text = nullptr;
    std::vector<UI::RectTransform*> gems;
    UI::Image* gauge = nullptr;
    UI::Image* fill = nullptr;

    void Build(int gemCount) {
        Engine::Log::SetEcho(false);
        Engine::Screen::SetDevice({1080, 1920, 420.0f, {0, 0, 1080, 1920}});
        auto* cameraObject = new GameObject("Main Camera");
        cameraObject->GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
        cameraObject->AddComponent<Engine::Camera>();

        auto* canvas = new GameObject("Canvas");
        canvas->AddComponent<UI::RectTransform>();
        canvas->AddComponent<UI::Canvas>();
        auto* counter = new GameObject("Gems", &canvas->GetTransform());
        auto& counterRect = counter->AddComponent<UI::RectTransform>();
        counterRect.SetAnchorMin({0.0f, 1.0f});
        counterRect.SetAnchorMax({0.0f, 1.0f});
        counterRect.SetAnchoredPosition({200.0f, -100.0f});
        auto* amount = new GameObject("Amount", &counter->GetTransform());
        amount->AddComponent<UI::RectTransform>();
        text = &amount->AddComponent<UI::Text>();
        auto* gaugeObject = new GameObject("TargetGauge", &counter->GetTransform());
        gaugeObject->AddComponent<UI::RectTransform>();
        gauge = &gaugeObject->AddComponent<UI::Image>();
        gauge->SetAlpha(0.8f);
        auto* fillObject = new GameObject("Fill", &gaugeObject->GetTransform());
        fillObject->AddComponent<UI::RectTransform>();
        fill = &fillObject->AddComponent<UI::Image>();
        gaugeObject->SetActive(false);

        Engine::LoadContext ctx;
        Engine::Json gemIds = Engine::Json::array();
        for (int i = 0; i < gemCount; ++i) {
            auto* gem = new GameObject("Gem" + std::to_string(i), &counter->GetTransform());
            gems.push_back(&gem->AddComponent<UI::RectTransform>());
            gem->AddComponent<UI::Image>();
            gem->SetActive(false);
            ctx.ids[10 + i] = gems.back();
            gemIds.push_back(10 + i);
        }
        display = &counter->AddComponent<GemDisplay>();
        ctx.ids[1] = text;
        ctx.ids[2] = &counterRect;
        ctx.ids[3] = gauge;
        ctx.ids[4] = fill;
        ASSERT_TRUE(display->Type().LoadFields(display,
                                               {{"_amountText", 1},
                                                {"_gemContainer", 2},
                                                {"_gemTransforms", gemIds},
                                                {"_tagetGaugeImage", 3},
                                                {"_tagetGaugeFillImage", 4}},
                                               ctx, ""));
        Frames(1);  // the canvas lays itself out
    }
    void TearDown() override { Engine::Log::SetEcho(true); }
    void Frames(int n) { runtime.RunFrames(n, kFrame); }
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s / kFrame))); }
    int Shown() const { return std::stoi(text->GetText()); }
    static Vector2 Local(const UI::RectTransform* t) {
        const Vector3 p = t->GetTransform().LocalPosition();
        return {p.x, p.y};
    }
};

TEST_F(GemDisplayTest, InitialiseShowsThePlainNumber) {
    Build(4);
    display->Initialise(12345);
    EXPECT_EQ(text->GetText(), "12345");
    EXPECT_EQ(display->GemAmount(), 12345);
}

TEST_F(GemDisplayTest, RewardBurstsFromTheCentreIntoTheCounterWhileTheNumberCounts) {
    Build(8);
    display->Initialise(100);
    display->PlayRewardAnimation(150);
    for (UI::RectTransform* gem : gems) {
        EXPECT_TRUE(gem->GetGameObject().ActiveSelf());
        EXPECT_NEAR(Local(gem).x, kCentre.x, 1e-3f);
        EXPECT_NEAR(Local(gem).y, kCentre.y, 1e-3f);
        const float s = gem->GetTransform().LocalScale().x;
        EXPECT_GE(s, 1.5f);
        EXPECT_LE(s, 2.0f);
    }
    Seconds(0.3f);
    // Out on the ring: gem 0 straight up, gem 2 (90°) to the left, each
    // 10 … 300 units from the centre.
    const Vector2 up = Local(gems[0]) - kCentre;
    EXPECT_NEAR(up.x, 0.0f, 1e-2f);
    EXPECT_GE(up.y, 10.0f - 1e-2f);
    EXPECT_LE(up.y, 300.0f + 1e-2f);
    const Vector2 left = Local(gems[2]) - kCentre;
    EXPECT_LT(left.x, -10.0f + 1e-2f);
    EXPECT_NEAR(left.y, 0.0f, 1e-2f);
    EXPECT_EQ(Shown(), 100);

    Seconds(0.3f);  // 0.6 s: flying home, the number has begun to count
    EXPECT_TRUE(gems[0]->GetGameObject().ActiveSelf());
    EXPECT_GT(Shown(), 100);
    EXPECT_LT(Shown(), 150);
    EXPECT_EQ(display->GemAmount(), 100);

    Seconds(0.25f);  // 0.85 s: home and gone
    for (UI::RectTransform* gem : gems) {
        EXPECT_FALSE(gem->GetGameObject().ActiveSelf());
        EXPECT_NEAR(glm::length(Local(gem)), 0.0f, 1e-3f);
        EXPECT_NEAR(gem->GetTransform().LocalScale().x, 1.0f, 1e-5f);
    }
    Seconds(0.2f);  // 1.05 s
    EXPECT_EQ(Shown(), 150);
    EXPECT_EQ(display->GemAmount(), 150);
}

TEST_F(GemDisplayTest, RewardOfTheShownTotalStillBursts) {
    Build(3);
    display->Initialise(50);
    display->PlayRewardAnimation(50);
    EXPECT_TRUE(gems[1]->GetGameObject().ActiveSelf());
    Seconds(1.1f);
    EXPECT_EQ(Shown(), 50);
    EXPECT_FALSE(gems[1]->GetGameObject().ActiveSelf());
}

TEST_F(GemDisplayTest, RewardWithoutGemImagesOnlyCounts) {
    Build(0);
    display->Initialise(0);
    display->PlayRewardAnimation(50);
    Seconds(1.05f);
    EXPECT_EQ(Shown(), 50);
}

TEST_F(GemDisplayTest, ConsumptionStreamsTwentyTwoGemsToTheTargetAndEndsWhenTheLastArrives) {
    Build(4);
    display->Initialise(500);
    // The world point on the camera's axis projects to the screen centre.
    const Engine::TaskHandle task = display->StartTask(display->PlayConsumptionAnimation(380, Vector3(0.0f)));
    const float flight = glm::length(kCentre) * 0.0004f;  // 0.369 s
    EXPECT_TRUE(gauge->GetGameObject().ActiveSelf());
    EXPECT_NEAR(Local(&gauge->GetRectTransform()).x, kCentre.x, 1e-2f);
    EXPECT_EQ(gauge->Alpha(), 0.0f);
    EXPECT_EQ(fill->FillAmount(), 0.0f);
    EXPECT_TRUE(gems[0]->GetGameObject().ActiveSelf());
    EXPECT_FALSE(gems[1]->GetGameObject().ActiveSelf());

    Seconds(0.1f);
    EXPECT_NEAR(gauge->Alpha(), 0.8f, 1e-4f);
    Seconds(0.3f);  // 0.4 s: the fill has started after the flight time
    EXPECT_GT(fill->FillAmount(), 0.0f);
    EXPECT_LT(Shown(), 500);
    EXPECT_GT(Shown(), 380);

    Engine::TaskScheduler& tasks = runtime.Tasks();
    // The last launch comes at 21 × 0.05 = 1.05 s; the task ends a flight later.
    Seconds(1.05f + flight - 0.4f - 0.05f);
    EXPECT_TRUE(tasks.IsRunning(task));
    Seconds(0.1f);
    EXPECT_FALSE(tasks.IsRunning(task));
    EXPECT_EQ(Shown(), 380);
    EXPECT_EQ(display->GemAmount(), 380);
    for (UI::RectTransform* gem : gems) EXPECT_FALSE(gem->GetGameObject().ActiveSelf());
    Seconds(0.4f);  // the fill ends 1.1 s after its delay, and the gauge goes
    EXPECT_FALSE(gauge->GetGameObject().ActiveSelf());
}

TEST_F(GemDisplayTest, ConsumptionAtTheContainerOriginTakesNoFlightTime) {
    Build(4);
    display->Initialise(100);
    Engine::Camera* camera = Engine::Camera::Main();
    // The world point that projects onto the container's origin at (200, 1820).
    const Vector3 world = camera->ScreenToWorldPoint({200.0f, 1820.0f, 10.0f});
    const Engine::TaskHandle task = display->StartTask(display->PlayConsumptionAnimation(90, world));
    Engine::TaskScheduler& tasks = runtime.Tasks();
    // Launches at 0, 0.05, … 1.05 s; the task ends one frame after the last.
    Seconds(1.05f);
    EXPECT_TRUE(tasks.IsRunning(task));
    Frames(2);
    EXPECT_FALSE(tasks.IsRunning(task));
}

// A phone that renders at a lower resolution than its interface lays out:
// cameras map to render pixels, the canvas to interface pixels.
TEST_F(GemDisplayTest, ScaledDownRenderingKeepsTheBurstAndTheTargetOnTheInterfaceCentre) {
    Build(4);
    Engine::Screen::SetResolution(540, 960);
    display->Initialise(10);
    display->PlayRewardAnimation(60);
    EXPECT_NEAR(Local(gems[0]).x, kCentre.x, 1e-3f);
    EXPECT_NEAR(Local(gems[0]).y, kCentre.y, 1e-3f);
    Seconds(1.0f);
    // The world origin is in the middle of the rendered picture: the middle of the interface.
    display->StartTask(display->PlayConsumptionAnimation(0, Vector3(0.0f)));
    EXPECT_NEAR(Local(&gauge->GetRectTransform()).x, kCentre.x, 1e-2f);
    EXPECT_NEAR(Local(&gauge->GetRectTransform()).y, kCentre.y, 1e-2f);
}

}  // namespace
}  // namespace Tanglet::Testing
