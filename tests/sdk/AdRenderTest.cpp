// What a player sees of the mediation stand-in, drawn by the real renderer:
// the full-screen card over a dark backdrop with its close button, and the
// banner along the bottom edge.

#include "sdk/mediation/AdCreative.h"
#include "sdk/mediation/MediationSdk.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Bitmap.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/platform/UiBridge.h"
#include "tests/sdk/FrameStep.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace Sdk::Mediation;
using SdkTest::kStep;

struct AdRenderTest : ::testing::Test {
    Engine::Runtime runtime;
    std::unique_ptr<Engine::UI::UiBridge> bridge;
    MediationSdk* sdk = nullptr;

    void SetUp() override {
        Engine::Log::SetEcho(false);
        Engine::Screen::SetDevice({270, 480, 100, Engine::Rect{0, 0, 270, 480}});
        bridge = std::make_unique<Engine::UI::UiBridge>();
        Engine::RenderSystem::Current().SetDrawingFrames(false);  // only the captures draw
        sdk = &MediationSdk::Current();
        sdk->SetJournal([](std::string_view, Engine::Json) {});
        auto& s = sdk->Settings();
        s.initDelay = 0.1f;
        s.loadLatency = 0.1f;
        s.loadLatencyJitter = 0;
        s.fillRate = 1;
        s.closeDelay = 1;
        sdk->SetSdkKey("key");
        sdk->InitializeSdk();
        runtime.RunFrames(10, kStep);
    }
    void TearDown() override {
        bridge.reset();
        Engine::Log::SetEcho(true);
    }
    Engine::Bitmap Capture() {
        Engine::RenderSystem::Current().RenderNow();  // frames are not drawn on their own here
        Engine::Bitmap shot = Engine::RenderSystem::Current().CaptureScreen();
        EXPECT_FALSE(shot.Empty());
        return shot;
    }
    // The pixel at a fraction of the screen (origin bottom-left).
    static Engine::Rgba8 At(const Engine::Bitmap& image, float fx, float fy) {
        return image.GetPixel(static_cast<int>(fx * image.Width()), static_cast<int>(fy * image.Height()));
    }
    static bool Near(Engine::Rgba8 a, Engine::Rgba8 b) {
        return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
    }
    static bool IsAdvertiserColour(Engine::Rgba8 p) {
        for (size_t i = 0; i < AdvertiserCount(); ++i)
            if (Near(p, Engine::ToRgba8(AdvertiserAt(i).background))) return true;
        return false;
    }
};

TEST_F(AdRenderTest, TheCardCoversTheScreenAndItsCloseButtonShowsAfterTheDelay) {
    sdk->LoadInterstitial("0123456789abcdef");
    runtime.RunFrames(12, kStep);
    sdk->ShowInterstitial("0123456789abcdef");
    runtime.RunFrames(2, kStep);
    Engine::Bitmap early = Capture();
    ASSERT_FALSE(early.Empty());
    EXPECT_TRUE(IsAdvertiserColour(At(early, 0.11f, 0.32f)));  // the card's own colour, left of its art
    const Engine::Rgba8 backdrop = At(early, 0.5f, 0.08f);
    EXPECT_LT(backdrop.r + backdrop.g + backdrop.b, 60);
    EXPECT_FALSE(sdk->AdCloseButtonRect().has_value());

    runtime.RunFrames(60, kStep);
    const auto close = sdk->AdCloseButtonRect();
    ASSERT_TRUE(close.has_value());
    Engine::Bitmap later = Capture();
    // Inside the button, off its cross: lighter than the backdrop around it.
    const Engine::Rgba8 button =
        later.GetPixel(static_cast<int>(close->x + close->width * 0.12f), static_cast<int>(close->y + close->height * 0.12f));
    const Engine::Rgba8 beside = later.GetPixel(static_cast<int>(close->x - 4), static_cast<int>(close->y + close->height * 0.5f));
    EXPECT_GT(button.r + button.g + button.b, beside.r + beside.g + beside.b + 15);
}

TEST_F(AdRenderTest, TheBannerRunsAlongTheBottomInItsBackgroundColour) {
    sdk->CreateBanner("00112233aabbccdd", BannerPosition::BottomCenter);
    sdk->SetBannerBackgroundColor("00112233aabbccdd", Engine::Color{1, 0, 0, 1});
    sdk->ShowBanner("00112233aabbccdd");
    runtime.RunFrames(12, kStep);
    Engine::Bitmap shot = Capture();
    ASSERT_FALSE(shot.Empty());
    // The background shows at the edges; the creative fills the middle.
    EXPECT_TRUE(Near(shot.GetPixel(1, 2), Engine::Rgba8{255, 0, 0, 255}));
    EXPECT_TRUE(IsAdvertiserColour(shot.GetPixel(shot.Width() / 2, 2)));
    const Engine::Rgba8 above = At(shot, 0.5f, 0.5f);
    EXPECT_FALSE(Near(above, Engine::Rgba8{255, 0, 0, 255}));
}

}  // namespace
