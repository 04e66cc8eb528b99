// The start-up both programs share: display options, the headless choice
// and the screen set-up.

#include "engine/core/CommandLine.h"
#include "engine/core/Runtime.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/platform/ProgramStartup.h"
#include "engine/render/Screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
namespace {

// Sets or clears SDL_VIDEODRIVER for one test and puts it back.
class VideoDriver {
public:
    explicit VideoDriver(const char* value) {
        // The old value is copied before setenv runs, because the pointer from getenv may not
        // survive a change to the environment.
        if (const char* old = std::getenv("SDL_VIDEODRIVER")) _old = old;
        if (value) setenv("SDL_VIDEODRIVER", value, 1);
        else unsetenv("SDL_VIDEODRIVER");
    }
    ~VideoDriver() {
        // An empty optional means the variable was not set at all, which is different from set to
        // nothing, so it is removed again.
        if (_old) setenv("SDL_VIDEODRIVER", _old->c_str(), 1);
        else unsetenv("SDL_VIDEODRIVER");
    }

private:
    std::optional<std::string> _old;
};

// Parses the arguments as a program would, with the program name put in front because argv starts
// with it. For an unknown device the call does not return: the process ends inside ChooseDisplay.
DisplayChoice Choose(std::vector<const char*> args) {
    CommandLine cl("prog", "test");
    ProgramStartup::AddDisplayOptions(cl);
    args.insert(args.begin(), "prog");
    EXPECT_TRUE(cl.Parse(static_cast<int>(args.size()), args.data())) << cl.Error();
    return ProgramStartup::ChooseDisplay(cl);
}

TEST(ProgramStartup, ChoosesTheDeviceAndHeadlessFromOptionsAndDriver) {
    struct Case {
        std::vector<const char*> args;
        const char* driver;
        const char* device;
        bool headless;
    };
    // Either the option or the offscreen driver makes the run headless. With the variable unset,
    // the choice is still a visible phone, so a missing driver does not count as headless.
    const Case cases[] = {
        {{}, "x11", "phone", false},
        {{"--device", "tablet"}, "x11", "tablet", false},
        {{"--headless"}, "x11", "phone", true},
        {{"--device", "phone-small"}, "offscreen", "phone-small", true},
        {{}, nullptr, "phone", false},
    };
    for (const Case& c : cases) {
        // Lives until the end of the loop body, so the variable is already set when Choose reads
        // it and is put back before the next case.
        VideoDriver driver(c.driver);
        const DisplayChoice d = Choose(c.args);
        ASSERT_NE(d.profile, nullptr);
        EXPECT_EQ(d.profile->name, c.device);
        EXPECT_EQ(d.headless, c.headless) << (c.driver ? c.driver : "no driver");
    }
}

TEST(ProgramStartupDeathTest, AnUnknownDeviceEndsWithTheUsageStatusAndTheKnownNames) {
    // The statement runs in a child process, so its exit does not end the tests. The text is a
    // pattern matched against the error output, hence the escaped bracket.
    EXPECT_EXIT(Choose({"--device", "watch"}), ::testing::ExitedWithCode(2), "unknown device 'watch' \\(known: phone");
}

TEST(ProgramStartup, SetsTheScreenAndOpensTheWindowOnlyWhenAsked) {
    Runtime runtime;
    // With this driver the window opens without a display, and the choice becomes headless
    // although no option asks for it.
    VideoDriver driver("offscreen");
    const DisplayChoice display = Choose({"--device", "phone-small"});
    // The last argument decides about the window. With false the screen still gets the device's
    // 720 by 1280, and the same choice can be used again with true.
    ASSERT_TRUE(ProgramStartup::SetUpScreen(display, "prog", false));
    EXPECT_EQ(Screen::Width(), 720);
    EXPECT_EQ(Screen::Height(), 1280);
    EXPECT_EQ(PlatformSystem::Current().GetWindow(), nullptr);
    ASSERT_TRUE(ProgramStartup::SetUpScreen(display, "prog", true));
    ASSERT_NE(PlatformSystem::Current().GetWindow(), nullptr);
    EXPECT_TRUE(PlatformSystem::Current().GetWindow()->Headless());
}

}  // namespace
}  // namespace Engine
