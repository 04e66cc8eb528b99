/*
 * Checks that the hub's vibration switch blocks pulses and is still off after a restart. The hub
 * and the tests share one vibrator instance, which runs on the fixture's hand-moved clock.
 */
#include "tests/hypercasual/HubFixture.h"

#include "hypercasual/vibrator/Vibrator.h"

#include "sdk/vibration/VibrationPlugin.h"

namespace {

using namespace HubTest;
using Brindle::HyperCasual::Vibrator;

struct HubVibrationTest : HubFixture {
    void SetUp() override {
        HubFixture::SetUp();
        // The instance is reset on both sides of a test because its clock captures this fixture
        // and must not outlive it.
        Vibrator::ResetInstance();
        Vibrator::Instance().SetClock([this] { return localNow; });
    }
    void TearDown() override {
        Vibrator::ResetInstance();
        HubFixture::TearDown();
    }
};

TEST_F(HubVibrationTest, TheSwitchGatesThePulsesAndSurvivesARestart) {
    hub->ManualStart({});
    EXPECT_TRUE(hub->VibrationEnabled());
    EXPECT_EQ(hub->HasVibrator(), Sdk::Vibration::VibrationPlugin::Current().HasVibrator());
    hub->Vibrator().VibrateWeak();
    EXPECT_EQ(Sdk::Vibration::VibrationPlugin::Current().PulseCount(), 1);

    hub->SetEnableVibration(false);
    const auto last = Vibrator::Instance().LastFireTime();
    // With the clock moved on, a pulse that got through would leave a different last fire time.
    localNow += std::chrono::seconds(1);
    hub->VibrateStrong();
    EXPECT_EQ(Sdk::Vibration::VibrationPlugin::Current().PulseCount(), 1);
    EXPECT_EQ(Vibrator::Instance().LastFireTime(), last);

    StartRuntime();
    hub->ManualStart({});
    EXPECT_FALSE(hub->VibrationEnabled());
}

}  // namespace
