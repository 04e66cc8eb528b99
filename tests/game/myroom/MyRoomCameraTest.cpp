// The room camera's swing at the physics step of 0.02 s, drags on a 9:16
// and a 3:4 screen, and LookAt in the four directions.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/myroom/MyRoomCamera.h"
#include "tests/game/Frames.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Tanglet::Testing {
namespace {

using Engine::Vector3;

// Drives a MyRoomCamera on a bare runtime, either by calling Swing step by step or by running
// frames. RotationY is the signed turn the camera keeps, and Yaw reads the same turn back from the
// transform, so tests can check that both agree. StartAutoMove sets the swing going; OnDrag and
// LookAt stop it, and OnEndDrag sets the time at which it resumes.
class MyRoomCameraTest : public ::testing::Test {
protected:
    Engine::Runtime runtime;
    Engine::LogCapture log;
    MyRoomCamera* view = nullptr;

    void SetUp() override {
        Engine::Log::SetEcho(false);
        Engine::Screen::SetDevice({540, 960, 420.0f, {0, 0, 540, 960}});
        auto* go = new Engine::GameObject("Room Camera");
        // The pitch must be set before Initialize, which takes it over from the transform; the
        // later checks for 12 degrees rest on this.
        go->GetTransform().SetLocalRotation(Engine::Math::Euler(12.0f, 0.0f, 0.0f));
        auto& camera = go->AddComponent<Engine::Camera>();
        view = &go->AddComponent<MyRoomCamera>();
        view->SetCamera(&camera);
        view->Initialize();
    }
    // The echo is a global setting, so it is switched back on for the tests that follow.
    void TearDown() override { Engine::Log::SetEcho(true); }
    // Brings the angle into the signed range of RotationY: 355 becomes -5.
    float Yaw() const {
        float y = view->GetTransform().LocalEulerAngles().y;
        return y > 180.0f ? y - 360.0f : y;
    }
};

TEST_F(MyRoomCameraTest, InitializeKeepsThePitchAndStartsLevel) {
    EXPECT_NEAR(view->RotationX(), 12.0f, 1e-3f);
    EXPECT_EQ(view->RotationY(), 0.0f);
    EXPECT_EQ(view->MoveDirection(), 0.0f);
    EXPECT_EQ(view->MoveStartTime(), MyRoomCamera::kNever);
}

TEST_F(MyRoomCameraTest, SwingTurnsNear52DegreesAndSwingsBack) {
    view->StartAutoMove();
    float peak = 0.0f;
    int firstTurn = -1;
    // The 2000 steps are 40 s, a bound that ends the loop if the swing never turns; firstTurn then
    // stays -1 and the ASSERT fails.
    for (int i = 0; i < 2000 && firstTurn < 0; ++i) {
        view->Swing(kStep);
        peak = std::max(peak, view->RotationY());
        if (view->MoveDirection() < 0.0f) firstTurn = i + 1;
    }
    ASSERT_GT(firstTurn, 0);
    EXPECT_NEAR(peak, 51.8f, 0.3f);
    // 7.2 s are 360 steps of 0.02 s. The turn comes before the limit of 55 degrees, so the clamp
    // plays no part in it.
    EXPECT_NEAR(firstTurn * kStep, 7.2f, 0.15f);
    EXPECT_NEAR(Yaw(), view->RotationY(), 1e-3f);
    EXPECT_NEAR(view->GetTransform().LocalEulerAngles().x, 12.0f, 1e-3f);
    // Then back through zero to the other side, never past the limit.
    float low = 0.0f;
    // 900 steps are 18 s. Crossing about 104 degrees at 9 degrees a second takes some 11.5 s,
    // which leaves time for speeding up and slowing down.
    for (int i = 0; i < 900; ++i) {
        view->Swing(kStep);
        low = std::min(low, view->RotationY());
        EXPECT_LE(std::abs(view->RotationY()), MyRoomCamera::_rotationLimit);
    }
    EXPECT_NEAR(low, -51.8f, 0.5f);
}

TEST_F(MyRoomCameraTest, SwingRunsOnThePhysicsSteps) {
    view->StartAutoMove();
    runtime.RunFrames(60, 1.0f / 60.0f);  // 1 s: 50 steps
    float expected = 0.0f;
    // 50 steps of accelerating speed: 0.002, 0.004, ... per step (degrees per 1/60 s).
    for (int i = 1; i <= 50; ++i) expected += kStep * std::min(0.15f, 0.002f * float(i)) * 60.0f;
    // The sum is 0.02 * 60 * 0.002 * 1275 = 3.06 degrees; the cap of 0.15 is not reached, as step
    // 50 has 0.1. That step adds 0.12 degrees, more than the tolerance, so one step too few or too
    // many fails.
    EXPECT_NEAR(view->RotationY(), expected, 0.05f);
}

TEST_F(MyRoomCameraTest, DragTurnsAgainstTheStrokeAndStopsAtTheLimit) {
    view->StartAutoMove();
    view->OnDrag({100, 500, 0}, {100 + 540.0f / 7.0f, 500, 0});  // a seventh of the width: 5 degrees
    EXPECT_NEAR(view->RotationY(), -5.0f, 1e-3f);
    EXPECT_NEAR(Yaw(), -5.0f, 1e-3f);
    EXPECT_EQ(view->MoveDirection(), 0.0f);
    EXPECT_EQ(view->Speed(), 0.0f);
    // Each full stroke asks for 35 degrees, so the second one already passes -55 and is clamped.
    for (int i = 0; i < 3; ++i) view->OnDrag({0, 500, 0}, {540, 500, 0});
    EXPECT_FLOAT_EQ(view->RotationY(), -55.0f);
    // From -55 the strokes give -20, 15, 50 and then 85, clamped to 55. Nothing beyond the limit
    // is stored, so the way back starts at once.
    for (int i = 0; i < 5; ++i) view->OnDrag({540, 500, 0}, {0, 500, 0});
    EXPECT_FLOAT_EQ(view->RotationY(), 55.0f);
}

TEST_F(MyRoomCameraTest, WideScreensTurnFurtherPerStroke) {
    Engine::Screen::SetDevice({960, 1280, 320.0f, {0, 0, 960, 1280}});  // 3:4
    view->OnDrag({0, 0, 0}, {960, 0, 0});
    // 35 * 0.75 / 0.5625 is 46.7 degrees, still under the limit of 55, so the clamp cannot hide a
    // wrong scale.
    EXPECT_NEAR(view->RotationY(), -35.0f * 0.75f / 0.5625f, 1e-3f);
}

TEST_F(MyRoomCameraTest, SwingResumesTwoSecondsAfterTheDragTowardsTheOtherSide) {
    view->OnDrag({0, 0, 0}, {-540.0f / 7.0f, 0, 0});  // yaw +5
    view->OnEndDrag();
    const float resume = static_cast<float>(Engine::Time::GameTime()) + 2.0f;
    EXPECT_FLOAT_EQ(view->MoveStartTime(), resume);
    runtime.RunFrames(114, 1.0f / 60.0f);  // 1.9 s
    EXPECT_EQ(view->MoveDirection(), 0.0f);
    EXPECT_FLOAT_EQ(view->RotationY(), 5.0f);
    // 114 and 12 frames make 2.1 s, just past the resume time. The yaw is positive, so the swing
    // sets off in the negative direction.
    runtime.RunFrames(12, 1.0f / 60.0f);
    EXPECT_EQ(view->MoveDirection(), -1.0f);
    EXPECT_LT(view->RotationY(), 5.0f);
}

TEST_F(MyRoomCameraTest, LookAtTurnsToThePieceWithinTheLimits) {
    struct Case {
        Vector3 target;
        float yaw;
    };
    // The yaw is the angle of x against z seen from the camera at the origin: x -1 and z 3 give
    // -18.43 degrees.
    const Case cases[] = {
        {{0.0f, 3.0f, 5.0f}, 0.0f},  // ahead; the height is ignored
        {{2.0f, 0.0f, 2.0f}, 45.0f},
        {{5.0f, 0.0f, 0.0f}, 55.0f},    // 90, clamped
        {{-5.0f, 0.0f, 0.0f}, -55.0f},  // 270 -> -90, clamped
        {{-1.0f, -2.0f, 3.0f}, -18.43f},
    };
    for (const Case& c : cases) {
        // Sets the swing going again for each case, so that the zero direction below shows LookAt
        // stopping it.
        view->StartAutoMove();
        auto turn = view->StartTask(view->LookAt(c.target, 0.5f));
        EXPECT_EQ(view->MoveDirection(), 0.0f);
        // RotationY holds the clamped target as soon as the task starts; the transform gets there
        // only over the 0.5 s.
        EXPECT_NEAR(view->RotationY(), c.yaw, 0.01f);
        runtime.RunFrames(15, 1.0f / 60.0f);  // halfway, eased out: past half the turn
        runtime.RunFrames(20, 1.0f / 60.0f);
        EXPECT_NEAR(Yaw(), c.yaw, 0.05f) << c.target.x;
        EXPECT_NEAR(view->GetTransform().LocalEulerAngles().x, 12.0f, 0.05f);
        // Unlike the end of a drag, LookAt plans no resumption; the swing stays off until it is
        // started again.
        EXPECT_EQ(view->MoveStartTime(), MyRoomCamera::kNever);
        (void)turn;
    }
}

}  // namespace
}  // namespace Tanglet::Testing
