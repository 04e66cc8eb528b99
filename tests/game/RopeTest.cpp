#include "tests/game/LevelFixture.h"

#include "engine/core/Time.h"

#include <limits>

namespace Tanglet::Testing {
namespace {

float SegmentsLength(std::span<const Vector3> p, int from, int to) {
    float total = 0.0f;
    for (int k = from; k < to; ++k) total += glm::length(p[k + 1] - p[k]);
    return total;
}

// A slanted slack rope held by a kinematic body, so the curve stays put.
class RopeCutTest : public LevelTest {
protected:
    Rope* rope = nullptr;
    Engine::Rigidbody* body = nullptr;

    void SetUp() override {
        LevelTest::SetUp();
        body = &Body("Weight", {1.0f, 0.0f, 0.0f}, true);
        rope = &AddRope("Rope", {-1.0f, 2.0f, 0.0f}, *body, 1.2f);
        // A far-away goal keeps the level playing.
        auto* marker = new GameObject("Marker", &objects->GetTransform());
        level->SetGoal({Goal(marker->GetTransform(), {50.0f, 0.0f, 0.0f})}, {rope});
        level->Initialize(&owner);
        Frames(1);
    }
};

TEST_F(RopeCutTest, CutInTheMiddleSplitsIntoTwoPiecesAndDropsTheCutSegment) {
    const std::vector<Vector3> before(rope->GetCatenary()->points().begin(), rope->GetCatenary()->points().end());
    ASSERT_EQ(before.size(), 16u);
    StrokeAcrossSegment(*rope, 7);
    ASSERT_TRUE(rope->HasBeenCut());

    Rope* origin = rope->CutRopeOrigin();
    Rope* target = rope->CutRopeTarget();
    ASSERT_TRUE(origin->GetGameObject().ActiveSelf());
    ASSERT_TRUE(target->GetGameObject().ActiveSelf());
    // p[0] … p[7] on the anchor side, p[8] … p[15] on the body side.
    EXPECT_FLOAT_EQ(origin->GetJoint()->MaxDistance(), SegmentsLength(before, 0, 7));
    EXPECT_FLOAT_EQ(target->GetJoint()->MaxDistance(), SegmentsLength(before, 8, 15));
    EXPECT_NEAR(origin->GetJoint()->MaxDistance() + glm::length(before[8] - before[7]) +
                    target->GetJoint()->MaxDistance(),
                SegmentsLength(before, 0, 15), 1e-5f);

    const Engine::Transform& t = rope->GetTransform();
    EXPECT_LT(glm::distance(origin->GetTransform().Position(), t.TransformPoint(before[7])), 1e-5f);
    EXPECT_LT(glm::distance(target->GetTransform().Position(), t.TransformPoint(before[8])), 1e-5f);
    // The body-side piece now holds the body where the rope did.
    EXPECT_EQ(target->GetJoint()->ConnectedBody(), body);
    EXPECT_EQ(target->GetJoint()->ConnectedAnchor(), Vector3(0.0f));
    // Both pieces are drawn at once, with the short division.
    for (Rope* piece : {origin, target}) {
        ASSERT_NE(piece->GetCatenary(), nullptr);
        EXPECT_EQ(piece->GetCatenary()->Div(), 8);
        EXPECT_EQ(piece->GetLineRenderer()->PositionCount(), 8);
        EXPECT_NE(piece->GetLineRenderer()->GetPosition(7), Vector3(0.0f));
    }
    // The cut rope lets go of the body.
    EXPECT_EQ(rope->GetJoint()->ConnectedBody(), nullptr);
    EXPECT_EQ(rope->GetJoint()->Spring(), 0.0f);
    EXPECT_EQ(rope->GetJoint()->Damper(), 0.0f);
}

TEST_F(RopeCutTest, CutAtEitherEndShowsOnlyThePieceThatHasLength) {
    StrokeAcrossSegment(*rope, 0);
    ASSERT_TRUE(rope->HasBeenCut());
    EXPECT_FALSE(rope->CutRopeOrigin()->GetGameObject().ActiveSelf());
    EXPECT_TRUE(rope->CutRopeTarget()->GetGameObject().ActiveSelf());
}

TEST_F(RopeCutTest, CutAtTheLastSegmentShowsOnlyTheAnchorPiece) {
    StrokeAcrossSegment(*rope, 14);
    ASSERT_TRUE(rope->HasBeenCut());
    EXPECT_TRUE(rope->CutRopeOrigin()->GetGameObject().ActiveSelf());
    EXPECT_FALSE(rope->CutRopeTarget()->GetGameObject().ActiveSelf());
}

TEST_F(RopeCutTest, ACutRopeRefusesFurtherCutsAndStopsDrawing) {
    StrokeAcrossSegment(*rope, 5);
    ASSERT_TRUE(rope->HasBeenCut());
    const std::vector<Vector3> frozen(rope->GetCatenary()->points().begin(), rope->GetCatenary()->points().end());
    EXPECT_FALSE(rope->TryCut(Vector2(0, 0), Vector2(kScreenWidth, kScreenHeight), *camera));
    EXPECT_FALSE(rope->TryCut(Screen(rope->ConnectedPoint()), *camera, 1000.0f));
    body->MovePosition({2.0f, -1.0f, 0.0f});
    Frames(3);
    EXPECT_EQ(std::vector<Vector3>(rope->GetCatenary()->points().begin(), rope->GetCatenary()->points().end()), frozen);
    // The line renderer is gone; the anchor fitting stays.
    EXPECT_EQ(rope->GetLineRenderer(), nullptr);
    EXPECT_TRUE(rope->AnchorRenderer()->GetGameObject().ActiveSelf());
}

TEST_F(RopeCutTest, PiecesFadeOutOverTwoSecondsAndEndInactive) {
    StrokeAcrossSegment(*rope, 7);
    Rope* origin = rope->CutRopeOrigin();
    Rope* target = rope->CutRopeTarget();
    const Engine::Color ropeColor = RopeMaterial()->GetColor();
    const double cutTime = Engine::Time::GameTime();

    runtime.RunUntil([&] { return Engine::Time::GameTime() - cutTime >= 1.0 - 1e-6; }, kFrame, 200);
    for (Rope* piece : {origin, target}) {
        ASSERT_TRUE(piece->GetLineRenderer()->HasMaterialInstance());
        const Engine::Color c = piece->GetLineRenderer()->ActiveMaterial().GetColor();
        // Half way through an InQuad fade from 1 to 0: 1 − 0.5².
        EXPECT_NEAR(c.a, 0.75f, 0.02f);
        EXPECT_FLOAT_EQ(c.r, ropeColor.r);
        EXPECT_FLOAT_EQ(c.g, ropeColor.g);
        EXPECT_FLOAT_EQ(c.b, ropeColor.b);
        // Only the instance fades; the shared material keeps its colour.
        EXPECT_EQ(piece->GetLineRenderer()->SharedMaterial()->GetColor().a, 1.0f);
        EXPECT_TRUE(piece->GetGameObject().ActiveSelf());
    }

    runtime.RunUntil([&] { return Engine::Time::GameTime() - cutTime >= 2.05; }, kFrame, 200);
    EXPECT_FALSE(origin->GetGameObject().ActiveSelf());
    EXPECT_FALSE(target->GetGameObject().ActiveSelf());
    EXPECT_FALSE(rope->Fade().IsActive());
}

TEST_F(RopeCutTest, DestroyingTheLevelMidFadeEndsTheFadeQuietly) {
    StrokeAcrossSegment(*rope, 7);
    const Engine::TweenHandle fade = rope->Fade();
    Frames(30);
    ASSERT_TRUE(fade.IsActive());
    Engine::Object::Destroy(levelObject);
    Frames(150);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
    EXPECT_EQ(log.Count(Engine::LogLevel::Exception), 0u);
}

TEST_F(RopeCutTest, APieceDestroyedMidFadeIsLeftAlone) {
    StrokeAcrossSegment(*rope, 7);
    Engine::Object::Destroy(&rope->CutRopeTarget()->GetGameObject());
    Frames(150);
    EXPECT_FALSE(rope->CutRopeOrigin()->GetGameObject().ActiveSelf());
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
}

TEST_F(RopeCutTest, TapAtTheRadiusCutsAndJustBeyondDoesNot) {
    // A tap 12 px to the side of the last segment; its distance to the
    // drawn curve is the distance to the nearest projected segment.
    const auto p = rope->GetCatenary()->points();
    const Engine::Transform& t = rope->GetTransform();
    std::vector<Vector2> s;
    for (const Vector3& q : p) s.push_back(Screen(t.TransformPoint(q)));
    const Vector2 along = glm::normalize(s[15] - s[14]);
    const Vector2 tap = 0.5f * (s[14] + s[15]) + Vector2(along.y, -along.x) * 12.0f;
    float reach = std::numeric_limits<float>::max();
    for (size_t k = 1; k < s.size(); ++k) reach = std::min(reach, Rope::Distance(tap, s[k - 1], s[k]));

    EXPECT_FALSE(rope->TryCut(tap, *camera, reach * 0.999f));
    EXPECT_FALSE(rope->HasBeenCut());
    EXPECT_TRUE(rope->TryCut(tap, *camera, reach));
    EXPECT_TRUE(rope->HasBeenCut());
}

TEST_F(LevelTest, ATapEquallyNearTwoSegmentsCutsTheOneNearerTheAnchor) {
    // A taut vertical rope: 15 equal segments; a tap level with p[8] is as
    // near segment 7 as segment 8.
    Engine::Rigidbody& weight = Body("Weight", {0.0f, 0.0f, 0.0f}, true);
    Rope& rope = AddRope("Rope", {0.0f, 2.0f, 0.0f}, weight);
    level->Initialize(&owner);
    Frames(1);
    const Vector3 p8 = rope.GetTransform().TransformPoint(rope.GetCatenary()->points()[8]);
    ASSERT_TRUE(rope.TryCut(Screen(p8) + Vector2(6.0f, 0.0f), *camera, 10.0f));
    EXPECT_NEAR(rope.CutRopeOrigin()->GetJoint()->MaxDistance(), 7 * 2.0f / 15, 1e-5f);
    EXPECT_NEAR(rope.CutRopeTarget()->GetJoint()->MaxDistance(), 7 * 2.0f / 15, 1e-5f);
}

TEST_F(RopeCutTest, ConnectedPointFollowsTheBody) {
    EXPECT_LT(glm::distance(rope->ConnectedPoint(), Vector3(1.0f, 0.0f, 0.0f)), 1e-5f);
    body->MovePosition({1.5f, 0.5f, 0.0f});
    Frames(2);
    EXPECT_LT(glm::distance(rope->ConnectedPoint(), Vector3(1.5f, 0.5f, 0.0f)), 1e-4f);
    // The curve follows as well: its last point is the attachment, in local space.
    const Vector3 end = rope->GetCatenary()->points().back();
    EXPECT_LT(glm::distance(rope->GetTransform().TransformPoint(end), Vector3(1.5f, 0.5f, 0.0f)), 1e-4f);
    EXPECT_EQ(rope->GetLineRenderer()->GetPosition(15), end);
}

TEST_F(RopeCutTest, SetVisibleHidesTheLineAndTheFitting) {
    rope->SetVisible(false);
    EXPECT_FALSE(rope->GetLineRenderer()->Enabled());
    EXPECT_FALSE(rope->AnchorRenderer()->GetGameObject().ActiveSelf());
    rope->SetVisible(true);
    EXPECT_TRUE(rope->GetLineRenderer()->Enabled());
    EXPECT_TRUE(rope->AnchorRenderer()->GetGameObject().ActiveSelf());
}

TEST_F(LevelTest, RopeMissingItsPartsIsReportedByNameAndNeverCrashes) {
    Engine::Rigidbody& weight = Body("Weight", {0.0f, 0.0f, 0.0f}, true);
    Rope& noLine = AddRope("RopeWithoutLine", {0.0f, 2.0f, 0.0f}, weight);
    Engine::Object::DestroyImmediate(noLine.GetLineRenderer());
    Rope& noJoint = AddRope("RopeWithoutJoint", {0.5f, 2.0f, 0.0f}, weight);
    Engine::Object::DestroyImmediate(noJoint.GetJoint());
    level->Initialize(&owner);

    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Level \"TestLevel\": rope \"RopeWithoutLine\" has no line renderer"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Level \"TestLevel\": rope \"RopeWithoutJoint\" has no spring joint"));

    Frames(2);
    level->Cut(Pixel(Screen({-1.0f, 1.0f, 0.0f})), Pixel(Screen({1.0f, 1.0f, 0.0f})));
    Frames(130);
    // The rope without a line is still a rope; the one without a joint cannot be cut.
    EXPECT_TRUE(noLine.HasBeenCut());
    EXPECT_FALSE(noJoint.HasBeenCut());
}

}  // namespace
}  // namespace Tanglet::Testing

namespace Tanglet::Testing {
namespace {

TEST_F(LevelTest, ARopeThatIsItsOwnCutPieceIsReportedAndCutsSafely) {
    Engine::Rigidbody& weight = Body("Weight", {1.0f, 0.0f, 0.0f}, true);
    Rope& rope = AddRope("Rope", {-1.0f, 2.0f, 0.0f}, weight, 1.2f);
    rope.SetReferences(rope.GetLineRenderer(), rope.GetJoint(), &rope, rope.CutRopeTarget(), rope.AnchorRenderer());
    auto* marker = new GameObject("Marker", &objects->GetTransform());
    level->SetGoal({Goal(marker->GetTransform(), {50.0f, 0.0f, 0.0f})}, {&rope});
    level->Initialize(&owner);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "_cutRopeOrigin names the rope itself"));
    Frames(1);
    StrokeAcrossSegment(rope, 7);  // read freed curve points before
    EXPECT_TRUE(rope.HasBeenCut());
    Frames(130);
}

}  // namespace
}  // namespace Tanglet::Testing
