/*
 * Drives the vibrator down to the vibration plugin, whose journal collects the pulse lengths asked
 * for, and moves a clock by hand so that gaps between pulses need no waiting. Vibrator is a single
 * shared instance, so the fixture resets it before and after a test, and Make has to hand it the
 * clock before the first pulse. Two more tests follow a pulse into the main camera's movement and
 * check the button that switches vibration on and off.
 */
#include "AdTestSupport.h"

#include "hypercasual/VibrationButton.h"
#include "hypercasual/vibrator/Vibrator.h"

#include "sdk/common/SdkUi.h"
#include "sdk/vibration/VibrationPlugin.h"

#include "engine/core/FieldTraits.h"
#include "engine/render/Camera.h"

#include <chrono>

namespace {

using namespace AdTest;
using Sdk::Vibration::VibrationPlugin;

struct VibratorFixture : ::testing::Test {
    Engine::Runtime runtime;
    Engine::LogCapture log;
    // A fixed point far from a default time point; from here time moves only through Advance.
    std::chrono::system_clock::time_point now = std::chrono::system_clock::time_point{} + std::chrono::hours(1000);
    // Lengths in milliseconds as requested, which includes pulses that moved nothing for want of a
    // motor.
    std::vector<int64_t> pulses;

    void SetUp() override {
        Engine::Log::SetEcho(false);
        Vibrator::ResetInstance();
        VibrationPlugin::Current().SetJournal([this](std::string_view op, Engine::Json f) {
            if (op == "vibrate") pulses.push_back(f["milliseconds"].get<int64_t>());
        });
    }
    void TearDown() override {
        // The instance holds a clock that reads this fixture's now, so it must go before the
        // fixture does.
        Vibrator::ResetInstance();
        Engine::Log::SetEcho(true);
    }
    // The clock reads now at each call, so an Advance made later still takes effect.
    Vibrator& Make() {
        Vibrator& v = Vibrator::Instance();
        v.SetClock([this] { return now; });
        return v;
    }
    void Advance(double seconds) {
        now += std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds));
    }
};

// Measured from the first pulse, the calls come at 0, 0.1, 0.1 and 0.2 s. The middle two are under
// 0.125 s and are dropped. The last is only 0.1 s after them but 0.2 s after the pulse that
// played, so dropped calls do not restart the gap.
TEST_F(VibratorFixture, PulsesCloserThanAnEighthOfASecondAreDroppedWhateverTheirStrength) {
    Vibrator& v = Make();
    EXPECT_TRUE(v.Enabled());
    v.VibrateWeak();
    Advance(0.1);
    v.VibrateWeak();    // dropped
    v.VibrateStrong();  // dropped too: one shared clock
    Advance(0.1);
    v.VibrateStrong();  // 0.2 s after the first
    EXPECT_EQ(pulses, (std::vector<int64_t>{5, 100}));
}

TEST_F(VibratorFixture, APluginFailureIsLoggedAndReportedButNeverThrown) {
    // Makes the plugin fail the pulse; the vibrator has to catch that, log it once and call
    // OnError once.
    VibrationPlugin::Current().Settings().pulsesFail = true;
    Vibrator& v = Make();
    int errors = 0;
    v.OnError = [&](const std::exception&) { ++errors; };
    EXPECT_NO_THROW(v.VibrateStrong());
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(log.Count(Engine::LogLevel::Exception), 1u);
}

// Enabled only tells what the device can do and does not hold requests back: the 5 ms pulse
// reaches the journal while the plugin counts none.
TEST_F(VibratorFixture, ADeviceWithoutAMotorIsNotEnabledButPulsesAreStillAsked) {
    VibrationPlugin::Current().Settings().hasVibrator = false;
    Vibrator& v = Make();
    EXPECT_FALSE(v.Enabled());
    v.VibrateWeak();
    EXPECT_EQ(pulses, std::vector<int64_t>{5});
    EXPECT_EQ(VibrationPlugin::Current().PulseCount(), 0);  // nothing moved
}

// Records the main camera's position while the frame's late updates run.
class CameraProbe : public Engine::Component {
    TANGLET_COMPONENT(CameraProbe)
public:
    std::vector<Engine::Vector3> seen;
    // Must be set before the first frame, since LateUpdate reads through it unchecked.
    Engine::Transform* camera = nullptr;
    // The offset exists only inside the frame; by the time Frame returns the position is back, so
    // it has to be sampled here.
    void LateUpdate() override { seen.push_back(camera->Position()); }
};
TANGLET_REGISTER_COMPONENT(CameraProbe)

TEST_F(VibratorFixture, APulseShakesTheMainCameraDuringTheFrameAndLeavesNoOffsetBehind) {
    auto* cameraObject = new Engine::GameObject("Main Camera");
    cameraObject->AddComponent<Engine::Camera>();
    cameraObject->GetTransform().SetPosition({0, 1, -10});
    auto& probe = cameraObject->AddComponent<CameraProbe>();
    probe.camera = &cameraObject->GetTransform();
    runtime.Frame(1.0f / 60);
    ASSERT_EQ(Engine::Camera::Main(), cameraObject->GetComponent<Engine::Camera>());
    // Drops the sample from the frame before the pulse.
    probe.seen.clear();

    // 100 ms is six frames of 1/60 s, the length of the loop below.
    VibrationPlugin::Current().Vibrate(100);
    for (int i = 0; i < 6; ++i) {
        runtime.Frame(1.0f / 60);
        EXPECT_EQ(cameraObject->GetTransform().Position(), (Engine::Vector3{0, 1, -10}));
    }
    int moved = 0;
    for (const auto& p : probe.seen) moved += p != Engine::Vector3{0, 1, -10};
    // One of the six samples may sit at the resting place, for instance if the pulse has run out
    // by the last frame.
    EXPECT_GE(moved, 5);
    runtime.RunFrames(10, 1.0f / 60);
    EXPECT_FALSE(VibrationPlugin::Current().Vibrating());
}

TEST(VibrationButtonTest, StartsInTheGivenStateAndVisibilityAndReportsEachClick) {
    Engine::Runtime runtime;
    auto& canvas = Sdk::Ui::MakeOverlayCanvas("Canvas", 0);
    auto& root = Sdk::Ui::MakeBox(canvas.GetTransform(), "Vibration", {0.5f, 0.5f}, {200, 200});
    auto& control = root.GetGameObject().AddComponent<VibrationButton>();
    control.root = &root;
    control.button = &Sdk::Ui::AddButton(root, Engine::Color{1, 1, 1, 1}, "", 0, Engine::Color{});
    control.iconImage = root.GetGameObject().GetComponent<Engine::UI::Image>();
    control.onSprite = "VibrationOn";
    control.offSprite = "VibrationOff";
    std::vector<bool> changes;
    control.ManunalStart(true, false, [&](bool on) { changes.push_back(on); });
    EXPECT_TRUE(control.on);
    // Hidden means scaled to zero; the object itself is still there and its button can be pressed
    // below.
    EXPECT_EQ(root.GetTransform().LocalScale(), (Engine::Vector3{0, 0, 0}));
    EXPECT_EQ(control.iconImage->SpriteName(), "VibrationOn");
    control.button->Press();
    EXPECT_FALSE(control.on);
    EXPECT_EQ(control.iconImage->SpriteName(), "VibrationOff");
    // Exactly one entry: the start reports nothing, and the click reports the new state.
    EXPECT_EQ(changes, std::vector<bool>{false});
}

}  // namespace
