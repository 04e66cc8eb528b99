#include "tests/game/LevelFixture.h"

#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"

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

    // An InQuad fade from 1 to 0 over 2 s: 1 − (t / 2)².
    const struct {
        double seconds;
        float alpha;
    } samples[] = {{0.5, 0.9375f}, {1.0, 0.75f}, {1.5, 0.4375f}, {1.9, 0.0975f}};
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.seconds);
        runtime.RunUntil([&] { return Engine::Time::GameTime() - cutTime >= sample.seconds - 1e-6; }, kFrame, 200);
        const float progress = float(Engine::Time::GameTime() - cutTime) / Rope::kFadeSeconds;
        for (Rope* piece : {origin, target}) {
            ASSERT_TRUE(piece->GetLineRenderer()->HasMaterialInstance());
            const Engine::Material& drawn = piece->GetLineRenderer()->ActiveMaterial();
            EXPECT_NEAR(drawn.GetColor().a, 1.0f - progress * progress, 1e-4f);
            EXPECT_NEAR(drawn.GetColor().a, sample.alpha, 0.03f);
            // Drawn blended, so that the alpha shows.
            EXPECT_EQ(drawn.Shader(), Engine::ShaderKind::UnlitTransparent);
            EXPECT_FLOAT_EQ(drawn.GetColor().r, ropeColor.r);
            EXPECT_FLOAT_EQ(drawn.GetColor().g, ropeColor.g);
            EXPECT_FLOAT_EQ(drawn.GetColor().b, ropeColor.b);
            // Only the instance fades; the shared material stays as it is.
            EXPECT_EQ(piece->GetLineRenderer()->SharedMaterial()->GetColor().a, 1.0f);
            EXPECT_EQ(piece->GetLineRenderer()->SharedMaterial()->Shader(), Engine::ShaderKind::UnlitColor);
            EXPECT_TRUE(piece->GetGameObject().ActiveSelf());
        }
    }

    runtime.RunUntil([&] { return Engine::Time::GameTime() - cutTime >= 2.05; }, kFrame, 200);
    for (Rope* piece : {origin, target}) {
        EXPECT_FALSE(piece->GetGameObject().ActiveSelf());
        EXPECT_FALSE(piece->Hook()->GetGameObject().ActiveSelf());
    }
    EXPECT_FALSE(rope->Fade().IsActive());
}

TEST_F(RopeCutTest, EachPieceDanglesFromTheEndItStillHangsOnAndIsDrawnThere) {
    StrokeAcrossSegment(*rope, 7);
    const double cutTime = Engine::Time::GameTime();
    struct Track {
        Rope* piece;
        Vector3 hangsOn;  // world
        Vector3 freeEndAtCut;
        float length;
        float lowest = 1e9f;
    };
    std::vector<Track> tracks;
    for (Rope* piece : {rope->CutRopeOrigin(), rope->CutRopeTarget()})
        tracks.push_back({piece, piece->ConnectedPoint(), piece->GetTransform().Position(),
                          piece->GetJoint()->MaxDistance()});
    // The anchor-side piece hangs on the anchor, the body-side one on the body.
    EXPECT_LT(glm::distance(tracks[0].hangsOn, Vector3(-1.0f, 2.0f, 0.0f)), 1e-5f);
    EXPECT_LT(glm::distance(tracks[1].hangsOn, Vector3(1.0f, 0.0f, 0.0f)), 1e-5f);

    while (Engine::Time::GameTime() - cutTime < 1.9) {
        Frames(1);
        for (Track& t : tracks) {
            const Vector3 end = t.piece->GetTransform().Position();
            t.lowest = std::min(t.lowest, end.y);
            // Held at its length (a little stretch), never flung away.
            EXPECT_LT(glm::distance(end, t.hangsOn), t.length * 1.05f);
            // Its curve runs from its free end to the end it hangs on, every frame.
            const Engine::LineRenderer& line = *t.piece->GetLineRenderer();
            EXPECT_LT(glm::distance(line.WorldPosition(0), end), 1e-4f);
            EXPECT_LT(glm::distance(line.WorldPosition(line.PositionCount() - 1), t.piece->ConnectedPoint()), 1e-4f);
        }
    }
    for (const Track& t : tracks) {
        SCOPED_TRACE(t.piece->Name());
        // The free end fell and swung down to hang below its hold.
        const Vector3 end = t.piece->GetTransform().Position();
        EXPECT_LT(end.y, t.freeEndAtCut.y - 0.1f);
        EXPECT_LT(t.lowest, t.hangsOn.y - 0.8f * t.length);
        EXPECT_GT(glm::length(t.piece->GetComponent<Engine::Rigidbody>()->Velocity()) +
                      std::abs(end.x - t.freeEndAtCut.x),
                  0.05f);
    }
}

TEST_F(RopeCutTest, AFreeEndComesToLieOnTheStageInsteadOfPassingThroughIt) {
    // A floor half a metre below the weight; the body-side piece is longer than that.
    auto* floor = new GameObject("Floor");
    floor->SetLayer(Engine::Layers::NameToLayer("Stage"));
    floor->GetTransform().SetPosition({0.0f, -0.75f, 0.0f});
    floor->AddComponent<Engine::BoxCollider>().SetSize({10.0f, 0.5f, 4.0f});
    StrokeAcrossSegment(*rope, 3);
    Rope* target = rope->CutRopeTarget();
    ASSERT_GT(target->GetJoint()->MaxDistance(), 1.0f);
    float lowest = 1e9f;
    for (int frame = 0; frame < 110; ++frame) {
        Frames(1);
        lowest = std::min(lowest, target->GetTransform().Position().y);
    }
    // Down onto the floor's top (y = -0.5), a step's worth of give at most.
    EXPECT_GT(lowest, -0.55f);
    EXPECT_LT(target->GetTransform().Position().y, -0.4f);
}

// A weight on two ropes, with a twin far to the side whose cut rope has no
// pieces: cutting one rope must move both weights alike.
TEST_F(LevelTest, CutPiecesNeverPullOnTheBodyTheyHangFrom) {
    struct Rig {
        Engine::Rigidbody* weight;
        Rope* cut;
    };
    auto make = [&](float x) {
        Engine::Rigidbody& weight = Body("Weight" + std::to_string(int(x)), {x, 0.0f, 0.0f});
        weight.SetMass(0.3f);
        Rope& left = AddRope("Left" + std::to_string(int(x)), {x - 1.0f, 2.0f, 0.0f}, weight, 1.05f);
        AddRope("Right" + std::to_string(int(x)), {x + 1.0f, 2.0f, 0.0f}, weight, 1.05f);
        return Rig{&weight, &left};
    };
    const Rig with = make(0.0f);
    const Rig without = make(16.0f);
    for (Rope* piece : {without.cut->CutRopeOrigin(), without.cut->CutRopeTarget()})
        Engine::Object::DestroyImmediate(&piece->GetGameObject());
    auto* marker = new GameObject("Marker", &objects->GetTransform());
    level->SetGoal({Goal(marker->GetTransform(), {50.0f, 0.0f, 0.0f})}, {});
    level->Initialize(&owner);
    Frames(60);
    const Vector3 offset(16.0f, 0.0f, 0.0f);
    ASSERT_LT(glm::distance(with.weight->Position() + offset, without.weight->Position()), 1e-4f);

    // The same cut on both (the stroke follows each rope's own curve).
    StrokeAcrossSegment(*with.cut, 7);
    StrokeAcrossSegment(*without.cut, 7);
    ASSERT_TRUE(with.cut->HasBeenCut());
    ASSERT_TRUE(without.cut->HasBeenCut());
    ASSERT_TRUE(with.cut->CutRopeTarget()->GetGameObject().ActiveSelf());
    float worst = 0.0f;
    for (int frame = 0; frame < 110; ++frame) {
        Frames(1);
        worst = std::max(worst, glm::distance(with.weight->Position() + offset, without.weight->Position()));
    }
    // A 50 g end pulling on a 300 g weight would be centimetres off by now.
    EXPECT_LT(worst, 1e-3f);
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
