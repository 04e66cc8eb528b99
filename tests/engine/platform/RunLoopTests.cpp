// The run object every program drives: frames one at a time until the run
// is over, and whatever it made current put back on every way out.

#include "engine/core/Application.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/platform/RunLoop.h"
#include "tests/engine/core/TempFolder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace Engine {
namespace {

class RunLoopTest : public ::testing::Test {
protected:
    // A step of 0.25 is exact in binary, so the tests can compare summed game times with plain
    // equality. Pacing is off to keep the frames from waiting on the real clock. The data folder
    // belongs to the fixture and so outlives a run made in a test body.
    RunLoop::Settings Headless() {
        RunLoop::Settings s;
        s.program = "prog";
        s.dataDir = _data.Path().string();
        s.display = {DeviceProfiles::Find("phone-small"), true};
        s.fixedDelta = 0.25f;
        s.paced = false;
        return s;
    }
    EngineTest::TempFolder _data{"tanglet-runloop"};
};

TEST_F(RunLoopTest, RunsFramesOneAtATimeUntilTheRunSaysStop) {
    Application* outside = &Application::Current();
    RunLoop run(Headless());
    ASSERT_TRUE(run.Open());
    EXPECT_EQ(&Application::Current(), &run.App());
    EXPECT_EQ(run.App().PersistentDataPath(), _data.Path().string());
    EXPECT_TRUE(PreferenceStore::IsOpen());
    ASSERT_NE(PlatformSystem::Current().GetWindow(), nullptr);
    EXPECT_TRUE(PlatformSystem::Current().GetWindow()->Headless());

    std::vector<double> before, after;
    // The condition is asked after the frame has been counted: at the end of the third frame
    // Frames() is 3, so that call returns false although its frame ran.
    run.keepGoing = [&] { return run.Frames() < 3; };
    run.beforeFrame = [&] { before.push_back(Time::GameTime()); };
    run.afterFrame = [&] { after.push_back(Time::GameTime()); };
    EXPECT_TRUE(run.Frame());
    EXPECT_TRUE(run.Frame());
    EXPECT_FALSE(run.Frame());  // the third frame ends the run
    EXPECT_FALSE(run.Frame());  // and nothing runs after it
    EXPECT_EQ(run.Frames(), 3u);
    // Game time advances between the two hooks, so each after value is 0.25 above its before
    // value. Three entries in each also show that the fourth call ran no hook.
    EXPECT_EQ(before, (std::vector<double>{0.0, 0.25, 0.5}));
    EXPECT_EQ(after, (std::vector<double>{0.25, 0.5, 0.75}));
    EXPECT_NE(&Application::Current(), outside);
}

TEST_F(RunLoopTest, RunEndsAtAQuitAndCallsTheFinisher) {
    RunLoop run(Headless());
    ASSERT_TRUE(run.Open());
    // Quitting inside the fourth frame's hook lets that frame count but starts no fifth. The
    // finisher still runs, and the exit code stays readable afterwards.
    run.afterFrame = [&] {
        if (run.Frames() == 4) run.App().Quit(3);
    };
    bool finished = false;
    run.Run([&] { finished = true; });
    EXPECT_TRUE(finished);
    EXPECT_EQ(run.Frames(), 4u);
    EXPECT_EQ(run.App().ExitCode(), 3);
}

TEST_F(RunLoopTest, EscapeEndsTheRunAfterItsFrame) {
    RunLoop run(Headless());
    ASSERT_TRUE(run.Open());
    EXPECT_TRUE(run.Frame());
    InputEvent escape;
    escape.type = InputEventType::KeyDown;
    escape.key = Key::Escape;
    // The key is queued between frames and handled by the second one, which still completes and is
    // counted. This way out leaves exit code 0.
    PlatformSystem::Current().InjectEvent(escape);
    EXPECT_FALSE(run.Frame());
    EXPECT_EQ(run.Frames(), 2u);
    EXPECT_TRUE(run.App().IsQuitRequested());
    EXPECT_EQ(run.App().ExitCode(), 0);
}

TEST_F(RunLoopTest, PutsBackTheApplicationAndClosesThePreferencesOnEveryExit) {
    Application* outside = &Application::Current();
    {
        RunLoop run(Headless());
        ASSERT_TRUE(run.Open());
    }
    EXPECT_EQ(&Application::Current(), outside);
    EXPECT_FALSE(PreferenceStore::IsOpen());
    EXPECT_FALSE(Runtime::HasCurrent());

    // The exception leaves Run and unwinds the block, so the run's destructor has to do the
    // restoring. Open is checked with EXPECT because an ASSERT would return from the whole test.
    EXPECT_THROW(
        {
            RunLoop run(Headless());
            EXPECT_TRUE(run.Open());
            run.afterFrame = [] { throw std::runtime_error("a frame failed"); };
            run.Run();
        },
        std::runtime_error);
    EXPECT_EQ(&Application::Current(), outside);
    EXPECT_FALSE(PreferenceStore::IsOpen());
    EXPECT_FALSE(Runtime::HasCurrent());
}

}  // namespace
}  // namespace Engine
