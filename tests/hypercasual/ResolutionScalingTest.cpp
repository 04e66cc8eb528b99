/*
 * Checks how a requested density becomes a render scale, a screen size and a choice of pipeline
 * asset, and how the measured frame time moves the stored density and MSAA one step at a time.
 * Tests set the hub's physical screen values directly, call UpdateResolution or
 * TryChangeResolution, and read the outcome from the hub and from the engine's global screen and
 * quality state.
 */
#include "tests/hypercasual/HubFixture.h"

#include "engine/render/QualitySettings.h"

namespace {

using namespace HubTest;

struct ResolutionScalingTest : HubFixture {
    void Physical(int w, int h, float dpi) {
        hub->physicalWidth = w;
        hub->physicalHeight = h;
        hub->physicalDpi = dpi;
    }
    int ActiveShadow() const { return Engine::QualitySettings::RenderPipeline()->MainLightShadowmapResolution(); }
};

// The first four fields are inputs, the rest expectations. The reached field is the density
// UpdateResolution returns, and index is the asset's position as logged, -1 when no asset is large
// enough and the greatest is used.
struct ApplyCase {
    int width, height;
    float physicalDpi, requestedDpi;
    float scale;
    int screenWidth, screenHeight;
    float reached;
    int shadow;
    int index;
};

TEST_F(ResolutionScalingTest, AppliesTheDensityWithAFloorOnTheShorterSide) {
    // Row one: 250/420 gives 0.5952, and 1080 x 2340 rounds up to 643 x 1393. Row two: 160/320
    // would leave a shorter side of 360, so the floor of 480 raises the scale to 480/720 and the
    // density to 213.33. The asset is the smallest whose shadow size is strictly above the longer
    // side at the requested density: 1393 takes 2048, while exactly 2048 takes 4096. In the last
    // row 5000 exceeds them all.
    const ApplyCase cases[] = {
        {1080, 2340, 420, 250, 0.5952f, 643, 1393, 250.0f, 2048, 1},
        {720, 1280, 320, 160, 0.6667f, 480, 854, 213.33f, 1024, 0},
        {1080, 2340, 420, 500, 1.0f, 1080, 2340, 420.0f, 4096, 2},  // chosen for the would-be 2786
        {1024, 2048, 100, 100, 1.0f, 1024, 2048, 100.0f, 4096, 2},  // 2048 is not above 2048
        {2500, 5000, 100, 100, 1.0f, 2500, 5000, 100.0f, 4096, -1},
    };
    for (const ApplyCase& c : cases) {
        Physical(c.width, c.height, c.physicalDpi);
        Engine::LogCapture log;
        const float reached = hub->UpdateResolution(c.requestedDpi, 2);
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_NEAR(hub->renderScale, c.scale, 1e-4) << what;
        EXPECT_EQ(Engine::Screen::Width(), c.screenWidth) << what;
        EXPECT_EQ(Engine::Screen::Height(), c.screenHeight) << what;
        EXPECT_EQ(hub->ScreenWidth(), c.screenWidth) << what;
        EXPECT_NEAR(reached, c.reached, 0.01) << what;
        EXPECT_EQ(ActiveShadow(), c.shadow) << what;
        EXPECT_EQ(Engine::QualitySettings::RenderPipeline()->MsaaSampleCount(), 2) << what;
        // Scaling is done through the screen size, so the pipeline's own render scale must stay at
        // 1, or the picture would be reduced twice.
        EXPECT_EQ(Engine::QualitySettings::RenderPipeline()->RenderScale(), 1.0f) << what;
        EXPECT_TRUE(log.Contains(fmt::format(" shadow={} msaa=2 index={}", c.shadow, c.index))) << what;
    }
}

TEST_F(ResolutionScalingTest, LogLineAndAnMsaaOutsideTheSetAppliedAsOne) {
    Physical(1080, 2340, 420);
    Engine::LogCapture log;
    hub->UpdateResolution(250, 3);
    EXPECT_TRUE(log.Contains("SetReso: physicalDpi=420 settingDpi=250 1080x2340 scale=0.5952381 shadow=2048 msaa=3 index=1"))
        << log.Entries().back().text;
    // The log line reports the 3 as asked, while the asset receives 1.
    EXPECT_EQ(Engine::QualitySettings::RenderPipeline()->MsaaSampleCount(), 1);
}

TEST_F(ResolutionScalingTest, EqualShadowResolutionsTakeTheFirst) {
    hub->resolutionSettings.urpAssets.clear();
    auto first = std::make_shared<Engine::RenderPipelineAsset>(2048, 1, 1.0f);
    auto second = std::make_shared<Engine::RenderPipelineAsset>(2048, 1, 1.0f);
    hub->resolutionSettings.urpAssets.emplace_back(first);
    hub->resolutionSettings.urpAssets.emplace_back(second);
    Physical(1080, 2340, 420);
    // The scaled longer side is about 1393, so both assets qualify and only their order decides.
    hub->UpdateResolution(250, 1);
    EXPECT_EQ(Engine::QualitySettings::RenderPipeline(), first);
    hub->UpdateResolution(1000, 1);  // beyond both: the greatest, first of equals
    EXPECT_EQ(Engine::QualitySettings::RenderPipeline(), first);
}

TEST_F(ResolutionScalingTest, NoRenderSettingsIsAConfigurationError) {
    hub->resolutionSettings.urpAssets.clear();
    Physical(1080, 2340, 420);
    try {
        hub->UpdateResolution(250, 1);
        FAIL();
    } catch (const std::runtime_error& e) {
        // The number is 2340 * 250 / 420 in single precision, the size for which an asset was
        // sought.
        EXPECT_STREQ(e.what(), "解像度がありえない: 1392.8572");
    }
}

struct StepCase {
    double fps;
    float dpi;
    int msaa;
    float newDpi;
    int newMsaa;
};

TEST_F(ResolutionScalingTest, OneStepPerLevelByTheMeasuredSpeed) {
    hub->ManualStart({});  // 1080 x 2340 at 420 dpi
    // Speed is spent on density first, ten percent at a time (250 to 275), and on doubling MSAA
    // only once the screen's 420 is reached. Slowness is paid for in the reverse order: MSAA
    // halves first, and density drops (250 to 225) only at MSAA 1 and below 24 fps.
    const StepCase cases[] = {
        {60, 250, 1, 250 * 1.1f, 1},  // fast, below the screen density: density up
        {60, 420, 1, 420, 2},         // fast at the screen density: msaa up
        {60, 420, 2, 420, 4},
        {60, 420, 4, 420, 4},  // nothing further
        {40, 250, 4, 250, 2},  // slow: msaa down first
        {40, 250, 1, 250, 1},  // between 24 and 55 nothing goes up or down further
        {20, 250, 1, 250 * 0.9f, 1},
        {20, 250, 2, 250, 1},
    };
    for (const StepCase& c : cases) {
        hub->saveData->urpDpi = c.dpi;
        hub->saveData->msaa = c.msaa;
        // Clearing the store before each row means that a record found afterwards was saved by
        // this call, so the last check can tell a change from no change.
        Engine::PreferenceStore::Current().DeleteAll();
        // The argument is milliseconds per frame: 60 fps is passed as 16.67.
        hub->TryChangeResolution(1000.0 / c.fps);
        const std::string what = fmt::format("{} fps, {} dpi, msaa {}", c.fps, c.dpi, c.msaa);
        EXPECT_EQ(hub->saveData->msaa, c.newMsaa) << what;
        const bool changed = c.newMsaa != c.msaa || c.newDpi != c.dpi;
        // The density stored is the one reached, which is the asked one below the screen's.
        EXPECT_NEAR(hub->saveData->urpDpi, c.newDpi, 0.05) << what;
        EXPECT_EQ(!StoredRecord().empty(), changed) << what;
    }
}

}  // namespace
