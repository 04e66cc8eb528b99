// The level editor in the game scene, inside the authoring environment and
// out of it, driven through the event system's pointer events: clicks on
// the puppet's bodies hang new ropes, anchors drag in their depth plane,
// and edit mode keeps the game from cutting, completing or changing levels.

#include "engine/ui/PhysicsRaycaster.h"
#include "engine/render/Camera.h"
#include "tests/game/leveleditor/EditorFixture.h"

#include "engine/physics/SphereCollider.h"
#include "engine/physics/SpringJoint.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PhysicsRaycaster.h"
#include "engine/ui/Text.h"
#include "game/leveleditor/AnchorDragger.h"
#include "game/leveleditor/ClickNotifier.h"
#include "game/LevelTable.h"
#include "game/leveleditor/LevelEditor.h"

namespace Tanglet::Testing {
namespace {

using Engine::UI::EventSystem;

// Runs the editor through the calls a designer's session would cause: start a level, switch edit
// mode, then click or drag at screen points projected from world positions. Results are read from
// the ropes under the level's root, their joints and the components the editor attached. Pointer
// events need colliders that the physics world already knows, which is why the helpers run frames
// after starting and after entering edit mode.
class LevelEditorTest : public EditorTest {
protected:
    // Started, with the physics world holding the level's colliders.
    void StartLevel() {
        Start();
        runtime.RunFrames(3, kFrame);
    }
    void EnterEditMode() {
        editor->SetInEditMode(true);
        runtime.Frame(kFrame);  // the new colliders reach the physics world
    }
    Level* OnStage() const { return gm->CurrentLevel(); }
    // Looks among the level's object bodies and gives null when none has the name, so callers pass
    // names the level is known to have.
    Engine::Rigidbody* Body(const char* name) const {
        for (Engine::Rigidbody* b : OnStage()->GetObjectBodies())
            if (b->GetGameObject().Name() == name) return b;
        return nullptr;
    }
    Vector2 OnScreen(const Vector3& world) const {
        const Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    void Click(Vector2 p) {
        EventSystem::Current().PointerDown(p);
        EventSystem::Current().PointerUp(p);
    }
    // The press is at the start, then come equal moves of which the last lands on the end point,
    // and the release is there too. Going from -80 to +90 around a curve takes steps of 21.25: the
    // third ends at -16.25 and the fourth at +5, so the crossing falls within one move.
    void Drag(Vector2 from, Vector2 to, int steps = 8) {
        EventSystem& events = EventSystem::Current();
        events.PointerDown(from);
        for (int i = 1; i <= steps; ++i) events.PointerMove(from + (to - from) * (float(i) / float(steps)));
        events.PointerUp(to);
    }
    // Walks the root's direct children in order, so ropes the editor adds are counted as well and
    // the newest is expected at the back.
    std::vector<Rope*> RopesOnStage() const {
        std::vector<Rope*> out;
        for (Engine::Transform* child : OnStage()->GetTransform().Children())
            if (auto* rope = child->GetComponent<Rope>()) out.push_back(rope);
        return out;
    }
    // Clicks the chest and returns the rope that comes of it.
    Rope* ClickChest() {
        const size_t before = RopesOnStage().size();
        Click(OnScreen(Body("Chest")->GetTransform().Position()));
        const std::vector<Rope*> ropes = RopesOnStage();
        // Null stands for a click that did not add exactly one rope. Tests use this both to get
        // the new rope and to show that a click did nothing.
        return ropes.size() == before + 1 ? ropes.back() : nullptr;
    }
};

TEST_F(LevelEditorTest, OutsideTheAuthoringEnvironmentTheEditorIsGone) {
    // The fixture has switched the authoring environment on, so it is switched off here before the
    // game starts.
    app.SetIsEditor(false);
    // Taken before the start because the editor's object is destroyed during it. The reference
    // then tests false, while the fixture's plain editor pointer must not be used any more.
    Engine::Ref<GameObject> editorObject(&editor->GetGameObject());
    StartLevel();
    EXPECT_FALSE(editorObject);
    EXPECT_EQ(gm->GetLevelEditor(), nullptr);
    EXPECT_EQ(gm->GetState(), GameManager::State::Playing);
}

TEST_F(LevelEditorTest, InitializeHidesTheHeaderAndEditModeShowsItAndStopsCutting) {
    StartLevel();
    EXPECT_FALSE(header->GetGameObject().ActiveSelf());
    editor->SetInEditMode(true);
    EXPECT_TRUE(header->GetGameObject().ActiveSelf());
    Rope* rope = OnStage()->Ropes().front().Get();
    const Vector3 p = MidCurve(*rope);
    // Uneven ends, so that no step of the stroke ends on the curve itself,
    // where whether it crosses is down to rounding.
    Drag({p.x - 80, p.y}, {p.x + 90, p.y});
    EXPECT_FALSE(rope->HasBeenCut()) << "a stroke in edit mode cut a rope";
    editor->SetInEditMode(false);
    EXPECT_FALSE(header->GetGameObject().ActiveSelf());
    // The same stroke as in edit mode, so the mode is the one thing that can explain why the rope
    // is cut this time.
    Drag({p.x - 80, p.y}, {p.x + 90, p.y});
    EXPECT_TRUE(rope->HasBeenCut());
}

TEST_F(LevelEditorTest, EachLevelStartHandsTheEditorThatLevelAndItsTemplate) {
    StartLevel();
    EXPECT_EQ(editor->LevelInstance(), OnStage());
    ASSERT_TRUE(editor->LevelTemplate());
    EXPECT_EQ(editor->LevelTemplate()->Name(), OnStage()->GetGameObject().Name());
    ASSERT_TRUE(gm->SkipLevel(1));
    runtime.RunFrames(3, kFrame);
    EXPECT_EQ(gm->CurrentLevelIndex(), 1);
    EXPECT_EQ(editor->LevelInstance(), OnStage());
    // The names are compared with what the table holds at index 1, which shows that the editor got
    // the new level's template and not the one from the first start.
    EXPECT_EQ(editor->LevelTemplate()->Name(), gm->GetLevelTable()->LoadTemplate(1)->Name());
}

TEST_F(LevelEditorTest, OutsideEditModeALevelIsPreparedOnlyOnceEditModeComesOn) {
    StartLevel();
    EXPECT_FALSE(editor->ReadyLevel());
    EXPECT_EQ(camera->GetComponent<Engine::PhysicsRaycaster>(), nullptr);
    EXPECT_TRUE(Body("Chest")->GetGameObject().GetComponents<ClickNotifier>().empty());
    // Shows that the click itself is harmless before anything is prepared. The same helper adds a
    // rope in the tests that enter edit mode first.
    EXPECT_EQ(ClickChest(), nullptr) << "a click outside edit mode added a rope";

    EnterEditMode();
    EXPECT_TRUE(editor->ReadyLevel());
    EXPECT_NE(camera->GetComponent<Engine::PhysicsRaycaster>(), nullptr);
    for (Rope* rope : RopesOnStage()) {
        EXPECT_EQ(rope->GetGameObject().GetComponents<AnchorDragger>().size(), 1u);
        const auto* sphere = rope->GetComponent<Engine::SphereCollider>();
        ASSERT_NE(sphere, nullptr);
        // A trigger can be picked by the pointer but does not push the puppet's bodies away.
        EXPECT_TRUE(sphere->IsTrigger());
        EXPECT_FLOAT_EQ(sphere->Radius(), 0.2f);
    }
    // Off and on again: nothing is added twice.
    editor->SetInEditMode(false);
    // The level has been prepared by now, so this click may well reach the chest. It is the mode
    // being off that must stop it from adding a rope.
    EXPECT_EQ(ClickChest(), nullptr) << "a click after edit mode added a rope";
    EnterEditMode();
    EXPECT_EQ(camera->GetGameObject().GetComponents<Engine::PhysicsRaycaster>().size(), 1u);
    EXPECT_EQ(Body("Chest")->GetGameObject().GetComponents<ClickNotifier>().size(), 1u);
    EXPECT_EQ(RopesOnStage().front()->GetGameObject().GetComponents<AnchorDragger>().size(), 1u);
}

TEST_F(LevelEditorTest, ANewRopeHangsStraightAboveTheClickedPointAtExactlyItsLength) {
    StartLevel();
    EnterEditMode();
    Engine::Rigidbody* chest = Body("Chest");
    Rope* rope = ClickChest();
    ASSERT_NE(rope, nullptr);
    // Read from the rope template, so the test still holds when the template's length is changed.
    const float length = ropeTemplate->Root()->GetComponent<Engine::SpringJoint>()->MaxDistance();
    const Engine::SpringJoint* joint = rope->GetJoint();
    EXPECT_EQ(joint->ConnectedBody(), chest);
    EXPECT_EQ(joint->MaxDistance(), length);
    const Vector3 anchor = joint->AnchorWorld();
    const Vector3 held = joint->ConnectedAnchorWorld();
    // Anchor and held point are exactly one rope length apart, so the new rope starts straight,
    // without slack and without pulling on the chest.
    EXPECT_NEAR(glm::distance(anchor, held), length, 1e-5f);
    EXPECT_NEAR(anchor.x, held.x, 1e-5f);
    EXPECT_NEAR(anchor.z, held.z, 1e-5f);
    EXPECT_GT(anchor.y, held.y);
    // The held point is on the ray through the click, at the chest's distance from the camera.
    const Vector2 clicked = OnScreen(chest->GetTransform().Position());
    // Projecting the held point back to the screen must give the clicked pixel, whatever its
    // depth.
    const Vector2 back = OnScreen(held);
    EXPECT_NEAR(back.x, clicked.x, 0.05f);
    EXPECT_NEAR(back.y, clicked.y, 0.05f);
    EXPECT_NEAR(glm::distance(camera->GetTransform().Position(), held),
                glm::distance(camera->GetTransform().Position(), chest->GetTransform().Position()), 0.5f);
    EXPECT_NE(rope->GetCatenary(), nullptr) << "the new rope was not initialized";
    EXPECT_EQ(rope->GetTransform().Parent(), &OnStage()->GetTransform());
    EXPECT_EQ(rope->GetGameObject().GetComponents<AnchorDragger>().size(), 1u);
}

struct NumberingCase {
    std::vector<std::string> names;  // the level's ropes, renamed
    std::string next;
    friend void PrintTo(const NumberingCase& c, std::ostream* os) {
        for (const std::string& n : c.names) *os << n << " ";
        *os << "-> " << c.next;
    }
};

// LevelEditorTest is not a parameterized fixture, so the parameter comes in through
// WithParamInterface, which lets TEST_P keep all the helpers.
class RopeNumbering : public LevelEditorTest, public ::testing::WithParamInterface<NumberingCase> {};

TEST_P(RopeNumbering, NewRopesTakeTheNumberAfterTheHighestInUse) {
    StartLevel();
    std::vector<Rope*> ropes = RopesOnStage();
    const NumberingCase& c = GetParam();
    // The cases rename two ropes each, and the level must have at least that many to rename.
    ASSERT_LE(c.names.size(), ropes.size());
    // Renamed before edit mode comes on, so that the new names are in place when the editor
    // prepares the level.
    for (size_t i = 0; i < c.names.size(); ++i) ropes[i]->GetGameObject().SetName(c.names[i]);
    EnterEditMode();
    Rope* first = ClickChest();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetGameObject().Name(), c.next);
    runtime.Frame(kFrame);
    Rope* second = ClickChest();
    ASSERT_NE(second, nullptr);
    // The second rope must count on from the first. The digits start after the four letters of
    // "Rope": "Rope8" gives 8, so "Rope9" is expected.
    EXPECT_EQ(second->GetGameObject().Name(), "Rope" + std::to_string(std::stoi(c.next.substr(4)) + 1));
}

// The first two rows show that the highest number counts, not the last in order. Names that are
// not "Rope" followed by digits count for nothing, so "Ropes9" and "Rope-3" leave the next at
// Rope1. Leading zeros are read as a number: "Rope03" leads to Rope4.
INSTANTIATE_TEST_SUITE_P(Names, RopeNumbering,
                         ::testing::Values(NumberingCase{{"Rope2", "Rope7"}, "Rope8"},
                                           NumberingCase{{"Rope7", "Rope2"}, "Rope8"},
                                           NumberingCase{{"Rope", "Anchor9"}, "Rope1"},
                                           NumberingCase{{"Ropes9", "Rope-3"}, "Rope1"},
                                           NumberingCase{{"Rope03", "Rope"}, "Rope4"}));

TEST_F(LevelEditorTest, AKinematicBodyGetsNoNotifierAndAClickOnItAddsNothing) {
    StartLevel();
    Engine::Rigidbody* chest = Body("Chest");
    // Must come before edit mode, since the click notifiers are handed out when the level is
    // prepared.
    chest->SetIsKinematic(true);
    EnterEditMode();
    EXPECT_TRUE(chest->GetGameObject().GetComponents<ClickNotifier>().empty());
    // The head is still dynamic and has its notifier, so the missing one on the chest is due to
    // its being kinematic.
    EXPECT_FALSE(Body("Head")->GetGameObject().GetComponents<ClickNotifier>().empty());
    EXPECT_EQ(ClickChest(), nullptr);
    // The number stays at the highest one in use, 2 for Rope1 and Rope2, because the refused click
    // must not use up a number.
    EXPECT_EQ(editor->RopeNumber(), 2);
}

TEST_F(LevelEditorTest, ADraggedAnchorFollowsThePointerInItsOwnDepthPlane) {
    StartLevel();
    EnterEditMode();
    Rope* rope = RopesOnStage().back();
    Engine::Transform& anchor = rope->GetTransform();
    const Vector3 start = anchor.Position();
    // Pressed off centre, within the pick sphere: the offset is kept.
    const Vector2 press = OnScreen(start) + Vector2(6.0f, -4.0f);
    const Vector2 release = press + Vector2(-150.0f, -90.0f);
    // Depth is measured along z from the camera. Both pointer positions are unprojected at this
    // same depth, so their difference is the distance the anchor should travel in its plane.
    const float depth = start.z - camera->GetTransform().Position().z;
    const Vector3 pointerFrom = camera->ScreenToWorldPoint(Vector3(press, depth));
    const Vector3 pointerTo = camera->ScreenToWorldPoint(Vector3(release, depth));
    Drag(press, release);
    const Vector3 end = anchor.Position();
    // Exact, because the drag must leave z alone and not merely bring it back close to where it
    // was.
    EXPECT_EQ(end.z, start.z);
    EXPECT_NEAR(end.x, start.x + pointerTo.x - pointerFrom.x, 1e-4f);
    EXPECT_NEAR(end.y, start.y + pointerTo.y - pointerFrom.y, 1e-4f);
    // The transform moves at once. These frames let the joint take over the new anchor before it
    // is compared.
    runtime.RunFrames(2, kFrame);
    ExpectNear(rope->GetJoint()->AnchorWorld(), end, 1e-5f);
    EXPECT_FALSE(rope->HasBeenCut());
}

TEST_F(LevelEditorTest, EditModeIgnoresCompletionAndLevelSkipping) {
    StartLevel();
    editor->SetInEditMode(true);
    // Called directly instead of solving the level. In edit mode the call must leave the state at
    // Playing even after several frames.
    gm->OnLevelComplete();
    runtime.RunFrames(5, kFrame);
    EXPECT_EQ(gm->GetState(), GameManager::State::Playing);
    EXPECT_FALSE(gm->SkipLevel(1));
    EXPECT_EQ(gm->CurrentLevelIndex(), 0);

    editor->SetInEditMode(false);
    // The same call with edit mode off goes through at once, so it was the mode that held it back
    // above.
    gm->OnLevelComplete();
    EXPECT_EQ(gm->GetState(), GameManager::State::ShowingComplete);
    EXPECT_FALSE(gm->SkipLevel(1)) << "a skip while the clear is celebrated";
}

TEST_F(LevelEditorTest, TheAuthoringTableOverrideCountsOnlyInTheAuthoringEnvironment) {
    struct Case {
        bool editor;
        const char* table;
    };
    // The override stays "Twice" in both passes and only the environment changes. The tables are
    // told apart by their number of entries, so the check means something as long as the two
    // differ in length.
    for (const Case c : {Case{true, "Twice"}, Case{false, "Gimmick_50"}}) {
        app.SetIsEditor(c.editor);
        gm->SetAuthoringOverrides("Twice", "");
        gm->Initialize();
        ASSERT_NE(gm->GetLevelTable(), nullptr);
        EXPECT_EQ(gm->GetLevelTable()->Entries().size(), LevelTable::Load(c.table)->Entries().size()) << c.table;
    }
}

}  // namespace
}  // namespace Tanglet::Testing
