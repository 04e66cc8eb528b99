// Strokes through the real input path (the event system's not-over-UI
// listeners, UserInput, the game manager), the trail, tap cuts and the
// recording-mode hand.

#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/render/TrailRenderer.h"
#include "tests/game/GameFixture.h"

#include "engine/ui/EventSystem.h"
#include "game/ABTestParameters.h"
#include "game/GameSettings.h"

namespace Tanglet::Testing {
namespace {

using Engine::UI::EventSystem;

// Drives pointer input against the built game scene and checks what the strokes do. SetUp starts a
// level and hooks the game manager's cut callback, so a reported stroke lands in segments as its
// two end points. The first four tests send events through EventSystem, where a press over UI can
// be kept from the game; the last two call the manager's pointer handlers directly and so skip
// that step. The tests that cut ropes first run half a second of frames and then aim with
// MidCurve.
struct Segment {
    Vector3 a, b;
};

class CuttingInputTest : public GameTest {
protected:
    std::vector<Segment> segments;
    void SetUp() override {
        GameTest::SetUp();
        Start();
        // Set after Start, so the list holds strokes reported from here on, in the order they were
        // made.
        gm->onCutStroke = [this](const Vector3& a, const Vector3& b) { segments.push_back({a, b}); };
    }
    // Opposite corners 0 and 2 average to the middle of the button. BuildScene has already run the
    // canvas layout, so the corners are valid without a drawn frame.
    Vector2 RetryCentre() {
        const auto c = retry->GetWorldCorners();
        return Vector2((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f);
    }
};

TEST_F(CuttingInputTest, EveryDragStepIsOneCutFromThePreviousPoint) {
    EventSystem& events = EventSystem::Current();
    events.PointerDown({100, 200});
    events.PointerMove({150, 260});
    events.PointerMove({300, 400});
    events.PointerUp({300, 400});
    // A press and two moves give two segments. The release at the last move's point adds none. The
    // assert also guards the indexing below.
    ASSERT_EQ(segments.size(), 2u);
    ExpectNear(segments[0].a, {100, 200, 0});
    ExpectNear(segments[0].b, {150, 260, 0});
    ExpectNear(segments[1].a, {150, 260, 0});
    ExpectNear(segments[1].b, {300, 400, 0});
}

TEST_F(CuttingInputTest, AStrokeThatStartsOnAButtonNeverCuts) {
    EventSystem& events = EventSystem::Current();
    const Vector2 onRetry = RetryCentre();
    // Proves the press really lands on the button; otherwise an empty segment list would say
    // nothing about UI blocking.
    ASSERT_EQ(events.Raycast(onRetry).gameObject.Get(), &retry->GetGameObject());
    events.PointerDown(onRetry);
    events.PointerMove(onRetry - Vector2(200, 200));
    events.PointerMove({100, 300});
    events.PointerUp({100, 300});
    EXPECT_TRUE(segments.empty());
}

TEST_F(CuttingInputTest, StrokesCutRopesOfTheLevel) {
    Seconds(0.5f);
    Level* level = gm->CurrentLevel();
    ASSERT_FALSE(level->SurplusRopes().empty());
    const Rope* rope = level->SurplusRopes()[0].Get();
    // Straight across the middle of the rope's drawn curve.
    const Vector3 p = MidCurve(*rope);
    EventSystem& events = EventSystem::Current();
    // A level stroke of 120 pixels, 60 to each side of the curve's midpoint, so it crosses the
    // rope rather than ending on it.
    events.PointerDown({p.x - 60, p.y});
    events.PointerMove({p.x + 60, p.y});
    events.PointerUp({p.x + 60, p.y});
    EXPECT_TRUE(rope->HasBeenCut());
    EXPECT_FALSE(level->Failed());
}

TEST_F(CuttingInputTest, ANewPressLeavesNoTrailFromTheLastStroke) {
    EventSystem& events = EventSystem::Current();
    events.PointerDown({100, 200});
    // Ten moves, one frame apart, end at (400, 700). They take about 0.17 s, less than the trail's
    // 0.3 s lifetime, so the early points are still there when the count is read.
    for (int i = 1; i <= 10; ++i) {
        events.PointerMove({100.0f + 30.0f * i, 200.0f + 50.0f * i});
        Seconds(kFrame);
    }
    events.PointerUp({400, 700});
    EXPECT_GT(trail->PositionCount(), 3);
    // Read before the new press, which moves the trail object to the finger.
    const float depth = camera->WorldToScreenPoint(trail->GetTransform().Position()).z;
    events.PointerDown({500, 100});
    EXPECT_LE(trail->PositionCount(), 1);
    // The trail sits under the finger at the depth the scene gave it.
    const Vector3 s = camera->WorldToScreenPoint(trail->GetTransform().Position());
    EXPECT_NEAR(s.x, 500, 0.05f);
    EXPECT_NEAR(s.y, 100, 0.05f);
    EXPECT_NEAR(s.z, depth, 1e-3f);
}

TEST_F(CuttingInputTest, TapCutsOnlyWhenEnabledAndNeverAfterADrag) {
    Seconds(0.5f);
    Level* level = gm->CurrentLevel();
    const Rope* rope = level->SurplusRopes()[0].Get();
    const Vector3 p = MidCurve(*rope);
    // The same tap is made before and after the switch is turned on, so the setting alone explains
    // the different outcome.
    gm->OnPointerDown({p.x, p.y, 0});
    gm->OnPointerUp({p.x, p.y, 0});
    EXPECT_FALSE(rope->HasBeenCut());

    ABTestParameters::SetTapCutEnabled(true);
    // Pressed 200 pixels beside the rope and released on it: the release point alone would pass
    // for a tap, so the drag must rule it out.
    gm->OnPointerDown({p.x + 200, p.y, 0});
    gm->OnDrag({p.x + 220, p.y + 300, 0});
    gm->OnPointerUp({p.x, p.y, 0});  // released on the rope after a drag
    EXPECT_FALSE(rope->HasBeenCut());
    gm->OnPointerDown({p.x, p.y, 0});
    gm->OnPointerUp({p.x, p.y, 0});
    EXPECT_TRUE(rope->HasBeenCut());
    ABTestParameters::SetTapCutEnabled(false);
}

TEST_F(CuttingInputTest, RecordModeHandFollowsTheFinger) {
    Seconds(0.1f);
    auto settings = std::make_shared<GameSettings>();
    settings->SetRecordMode(true);
    GameSettings::SetInstance(settings);
    // Hidden first, so that the check after the press can only pass if the press shows the hand.
    hand->SetActive(false);
    gm->OnPointerDown({100, 200, 0});
    EXPECT_TRUE(hand->ActiveSelf());
    ExpectNear(hand->GetTransform().Position(), {100, 200, 0});
    gm->OnDrag({150, 260, 0});
    ExpectNear(hand->GetTransform().Position(), {150, 260, 0});
    gm->OnPointerUp({150, 260, 0});
    EXPECT_FALSE(hand->ActiveSelf());
}

}  // namespace
}  // namespace Tanglet::Testing
