// Fitting the camera and the interface scaler to the screen, the safe-area
// panel, and the game settings asset.

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "game/GameSettings.h"
#include "game/ScreenUtility.h"
#include "utilities/SafeArea/SafeArea.h"

#include <gtest/gtest.h>

namespace Tanglet::Testing {
namespace {

using Engine::Vector2;

// Fits a camera, an interface scaler and a safe-area panel to chosen display sizes and reads back
// the resulting view angle, weight and anchors. The camera case passes width and height straight
// to the utility, while the panel cases set a global device description and run a frame so the
// panel can react. The current application and the settings instance are static state, so the code
// that sets them also clears them.
TEST(ScreenFit, NarrowScreensWidenTheViewAndFollowTheWidth) {
    struct Case {
        int w, h;
        float fov, weight;
    };
    const Case cases[] = {
        {1080, 2400, 75.0f, 0.0f},  // 0.45: 60 x 0.5625 / 0.45
        {1080, 1920, 60.0f, 0.7f},  // exactly 9:16: untouched
        {1536, 2048, 60.0f, 0.7f},  // a tablet: untouched
    };
    for (const Case& c : cases) {
        Engine::Runtime runtime;
        auto* go = new Engine::GameObject("Main Camera");
        auto& camera = go->AddComponent<Engine::Camera>();
        camera.SetFieldOfView(60.0f);
        auto& scaler = go->AddComponent<Engine::UI::CanvasScaler>();
        // The start weight of 0.7 differs from the 0 expected on the narrow screen, so a changed
        // weight and an untouched one cannot be confused.
        scaler.SetMatchWidthOrHeight(0.7f);
        ScreenUtility::AdjustCameraAndCanvasScaler(&camera, &scaler, c.w, c.h);
        EXPECT_NEAR(camera.FieldOfView(), c.fov, 1e-3f) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(scaler.MatchWidthOrHeight(), c.weight) << c.w << "x" << c.h;
    }
}

class SafeAreaTest : public ::testing::Test {
protected:
    Engine::Application app;
    Engine::Runtime runtime;
    Engine::UI::RectTransform* rect = nullptr;
    SafeArea* panel = nullptr;
    void SetUp() override {
        Engine::Application::SetCurrent(&app);
        auto* go = new Engine::GameObject("SafeArea");
        rect = &go->AddComponent<Engine::UI::RectTransform>();
        // These anchors match none of the values the safe area yields below, so a test can tell a
        // panel that was left alone.
        rect->SetAnchorMin({0.2f, 0.2f});
        rect->SetAnchorMax({0.8f, 0.8f});
        panel = &go->AddComponent<SafeArea>();
    }
    // The fixture destroys app right after this, so a pointer left in place would dangle into the
    // next test.
    void TearDown() override { Engine::Application::SetCurrent(nullptr); }
};

TEST_F(SafeAreaTest, AnchorsFollowTheSafeArea) {
    // The safe area starts 80 up and is 2200 high: 80 / 2400 = 1/30 for the lower anchor, (80 +
    // 2200) / 2400 = 0.95 for the upper.
    Engine::Screen::SetDevice({1080, 2400, 420.0f, {0, 80, 1080, 2200}});
    runtime.Frame(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(rect->AnchorMin().x, 0.0f);
    EXPECT_NEAR(rect->AnchorMin().y, 1.0f / 30.0f, 1e-6f);
    EXPECT_FLOAT_EQ(rect->AnchorMax().x, 1.0f);
    EXPECT_NEAR(rect->AnchorMax().y, 0.95f, 1e-6f);
    // The whole display: the full panel.
    Engine::Screen::SetDevice({1080, 2400, 420.0f, {0, 0, 1080, 2400}});
    runtime.Frame(1.0f / 60.0f);
    EXPECT_EQ(rect->AnchorMin(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(rect->AnchorMax(), Vector2(1.0f, 1.0f));
}

TEST_F(SafeAreaTest, AnUnchangedSafeAreaIsNotAppliedAgain) {
    Engine::Screen::SetDevice({1080, 2400, 420.0f, {0, 80, 1080, 2200}});
    runtime.Frame(1.0f / 60.0f);
    // A marker value: a second application of the same area would put y back to 1/30.
    rect->SetAnchorMin({0.5f, 0.5f});
    runtime.Frame(1.0f / 60.0f);
    EXPECT_EQ(rect->AnchorMin(), Vector2(0.5f, 0.5f));
}

TEST_F(SafeAreaTest, InsideTheAuthoringEnvironmentTheSceneAnchorsStay) {
    // Has to come before the first frame, which would otherwise already move the anchors.
    app.SetIsEditor(true);
    Engine::Screen::SetDevice({1080, 2400, 420.0f, {0, 80, 1080, 2200}});
    runtime.Frame(1.0f / 60.0f);
    EXPECT_EQ(rect->AnchorMin(), Vector2(0.2f, 0.2f));
    EXPECT_EQ(rect->AnchorMax(), Vector2(0.8f, 0.8f));
}

TEST(GameSettingsAsset, EveryBuildCarriesItWithRecordModeOff) {
    Engine::Runtime runtime;  // the game's assets
    // With no instance set, the accessors below have to obtain one themselves while the runtime is
    // alive.
    GameSettings::SetInstance(nullptr);
    EXPECT_FALSE(GameSettings::recordMode());
    EXPECT_EQ(GameSettings::instance().ResourcePath(), "GameSettings");
    GameSettings::SetInstance(nullptr);
}

}  // namespace
}  // namespace Tanglet::Testing
