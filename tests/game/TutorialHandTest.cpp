// The tutorial hand: the sweep across a rope, the move to the next rope, the
// retry pulse after a wrong cut, and no hint away from level index 0.

#include "engine/ui/RectTransform.h"
#include "tests/game/GameFixture.h"

#include "engine/core/PreferenceStore.h"
#include "game/session/Playlist.h"
#include "game/TutorialHand.h"

namespace Tanglet::Testing {
namespace {

TEST(TutorialSweep, CrossesTheRopeMiddleAtRightAnglesTowardLargerX) {
    struct Case {
        Vector3 a, b;
        Vector3 from, to;
    };
    const Case cases[] = {
        // A vertical rope on a 1080-wide screen: 30 % of the width, across its middle.
        {{540, 1500, 0}, {540, 1100, 0}, {378, 1300, 0}, {702, 1300, 0}},
        {{540, 1100, 0}, {540, 1500, 0}, {378, 1300, 0}, {702, 1300, 0}},
        // Horizontal on screen: the sweep runs along y as computed.
        {{400, 1000, 0}, {600, 1000, 0}, {500, 1162, 0}, {500, 838, 0}},
        // A rope that is a point on screen: the hand stays at the point.
        {{300, 300, 0}, {300, 300, 0}, {300, 300, 0}, {300, 300, 0}},
    };
    for (const Case& c : cases) {
        const TutorialHand::Sweep s = TutorialHand::SweepAcross(c.a, c.b, 1080.0f);
        ExpectNear(s.from, c.from, 0.01f);
        ExpectNear(s.to, c.to, 0.01f);
    }
}

TEST(TutorialSweep, RetryPointIsThirtyPercentUpTheButtonMiddle) {
    const std::array<Vector3, 4> corners = {Vector3(100, 200, 0), Vector3(100, 300, 0), Vector3(300, 300, 0),
                                            Vector3(300, 200, 0)};
    ExpectNear(TutorialHand::RetryPoint(corners), {200, 230, 0});
}

class TutorialTest : public GameTest {
protected:
    // Cuts the rope across the middle of its drawn curve.
    void Cut(const Rope& rope) {
        const Vector3 p = MidCurve(rope);
        gm->OnPointerDown({p.x - 40, p.y, 0});
        gm->OnDrag({p.x + 40, p.y, 0});
        gm->OnPointerUp({p.x + 40, p.y, 0});
    }
    Vector2 HandScreen() const {
        const Vector3 p = hand->GetTransform().Position();
        return {p.x, p.y};
    }
};

TEST_F(TutorialTest, SweepsAcrossTheNextSurplusRopeAndMovesOn) {
    Start();
    Level* level = gm->CurrentLevel();
    ASSERT_GE(level->SurplusRopes().size(), 1u);
    Seconds(0.7f);
    EXPECT_FALSE(hand->ActiveSelf());
    Seconds(0.5f);
    ASSERT_TRUE(hand->ActiveSelf());
    // The sweep moves the hand back and forth.
    const Vector2 a = HandScreen();
    Seconds(0.5f);
    EXPECT_GT(glm::length(HandScreen() - a), 5.0f);

    Cut(*level->SurplusRopes()[0]);
    Seconds(0.12f);
    const bool more = level->GetNextTargetRope() != nullptr;
    EXPECT_FALSE(hand->ActiveSelf());
    Seconds(1.1f);
    EXPECT_EQ(hand->ActiveSelf(), more);
}

TEST_F(TutorialTest, AWrongCutPulsesOverTheRetryButtonTwoSecondsLater) {
    Start();
    Level* level = gm->CurrentLevel();
    Seconds(1.2f);
    ASSERT_TRUE(hand->ActiveSelf());
    const Rope* kept = nullptr;
    for (const Engine::Ref<Rope>& r : level->Ropes()) {
        bool surplus = false;
        for (const Engine::Ref<Rope>& s : level->SurplusRopes()) surplus = surplus || s.Get() == r.Get();
        if (!surplus) kept = r.Get();
    }
    ASSERT_NE(kept, nullptr);
    Cut(*kept);
    ASSERT_TRUE(level->Failed());
    Seconds(0.12f);
    EXPECT_FALSE(hand->ActiveSelf());
    Seconds(1.8f);
    EXPECT_FALSE(hand->ActiveSelf());
    // Where the hand goes: over the button at rest (the button itself starts
    // pulsing at the same moment).
    const auto restCorners = retry->GetWorldCorners();
    Seconds(0.2f);
    ASSERT_TRUE(hand->ActiveSelf());
    ExpectNear(hand->GetTransform().Position(), TutorialHand::RetryPoint(restCorners), 0.5f);
    EXPECT_EQ(gm->GetState(), GameManager::State::Playing);
    float smallest = 2.0f, largest = 0.0f;
    for (int i = 0; i < 40; ++i) {
        Seconds(kFrame);
        smallest = std::min(smallest, hand->GetTransform().LocalScale().x);
        largest = std::max(largest, hand->GetTransform().LocalScale().x);
    }
    EXPECT_NEAR(smallest, 1.0f, 0.03f);
    EXPECT_NEAR(largest, 1.15f, 0.06f);  // OutQuad moves fast near its start value
    // The retry destroys the level: the pulse ends and the hand is put back.
    gm->OnRetryButton();
    Seconds(0.1f);
    EXPECT_FLOAT_EQ(hand->GetTransform().LocalScale().x, 1.0f);
}

// Away from the first level there is no hand, but a wrong cut still gets a
// sign: the retry button pulses, the level plays on in the same state, and
// the button comes back to rest with the retry.
TEST_F(TutorialTest, AWrongCutOnALaterLevelPulsesTheRetryButton) {
    Engine::PreferenceStore::Current().SetInt(GameManager::_prefsKeyLevelIndex, 2);
    Start();
    Level* level = gm->CurrentLevel();
    Seconds(1.2f);
    const Rope* kept = nullptr;
    for (const Engine::Ref<Rope>& r : level->Ropes()) {
        bool surplus = false;
        for (const Engine::Ref<Rope>& s : level->SurplusRopes()) surplus = surplus || s.Get() == r.Get();
        if (!surplus) kept = r.Get();
    }
    ASSERT_NE(kept, nullptr);
    const Vector3 rest = retry->GetTransform().LocalScale();
    Cut(*kept);
    ASSERT_TRUE(level->Failed());
    EXPECT_EQ(hub.levelFails, 1);
    Seconds(1.9f);
    EXPECT_EQ(retry->GetTransform().LocalScale(), rest);
    float largest = 0.0f;
    for (int i = 0; i < 50; ++i) {
        Seconds(kFrame);
        largest = std::max(largest, retry->GetTransform().LocalScale().x / rest.x);
    }
    EXPECT_NEAR(largest, TutorialHand::kPulseScale, 0.02f);
    EXPECT_EQ(gm->GetState(), GameManager::State::Playing);
    EXPECT_FALSE(hand->ActiveSelf());
    gm->OnRetryButton();
    Seconds(0.1f);
    EXPECT_EQ(retry->GetTransform().LocalScale(), rest);
}

TEST_F(TutorialTest, NoHintOnLaterPassesThroughTheTable) {
    const int entries = int(Playlist::LevelsOfTable("LevelTables/Gimmick_50").size());
    ASSERT_GT(entries, 1);
    Engine::PreferenceStore::Current().SetInt(GameManager::_prefsKeyLevelIndex, entries);
    Start();
    EXPECT_EQ(gm->CurrentLevel()->GetGameObject().Name(), "Level_001");
    Seconds(1.5f);
    EXPECT_FALSE(hand->ActiveSelf());
}

}  // namespace
}  // namespace Tanglet::Testing
