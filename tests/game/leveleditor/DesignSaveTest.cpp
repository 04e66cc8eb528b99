// What the editor's save writes: the level on stage with its added ropes and
// moved anchors as a design that the content builder reads back, number for
// number, and the levels whose changes a design cannot hold refused by name.

#include "engine/render/Camera.h"
#include "tests/game/leveleditor/EditorFixture.h"

#include "engine/core/PreferenceStore.h"
#include "engine/physics/SpringJoint.h"
#include "engine/ui/EventSystem.h"
#include "game/leveleditor/LevelEditor.h"
#include "tools/content-builder/LevelDesign.h"
#include "tools/content-builder/LevelDesignWriter.h"

#include <algorithm>

namespace Tanglet::Testing {
namespace {

using Engine::UI::EventSystem;

// Starts a real level with edit mode on, changes it through pointer events, and turns template and
// stage level into a design. The design is then checked directly, as formatted text, or after a
// trip through a file and the content builder's reader. Start has to come first, because the
// helpers look up objects on the stage level and project them through the camera. Problems found
// while saving come back in a list that the tests pass in.
class DesignSaveTest : public EditorTest {
protected:
    // The level index is stored before Start so that the game opens on that level. The last frame,
    // after edit mode comes on, brings the newly added colliders into the physics world, where
    // clicks can hit them.
    void StartAt(int index) {
        Engine::PreferenceStore::Current().SetInt(GameManager::_prefsKeyLevelIndex, index);
        Start();
        runtime.RunFrames(3, kFrame);
        editor->SetInEditMode(true);
        runtime.Frame(kFrame);
    }
    // The path is relative to the level's root and is looked up afresh on each call, so ropes
    // added by a click are found too.
    Engine::Transform* OnStage(const char* path) const { return gm->CurrentLevel()->GetTransform().Find(path); }
    void ClickOn(const char* path) {
        const Vector3 s = camera->WorldToScreenPoint(OnStage(path)->Position());
        EventSystem::Current().PointerDown({s.x, s.y});
        EventSystem::Current().PointerUp({s.x, s.y});
    }
    // The offset is in screen pixels and is covered in four equal moves. For (-60, -40) the
    // pointer passes (-15, -10), (-30, -20) and (-45, -30) before it reaches the end, where it is
    // released.
    void DragAnchor(const char* rope, Vector2 by) {
        const Vector3 s = camera->WorldToScreenPoint(OnStage(rope)->Position());
        EventSystem& events = EventSystem::Current();
        events.PointerDown({s.x, s.y});
        for (int i = 1; i <= 4; ++i) events.PointerMove(Vector2(s.x, s.y) + by * (float(i) / 4.0f));
        events.PointerUp(Vector2(s.x, s.y) + by);
    }
    std::optional<Content::LevelDesign> Save(std::vector<std::string>& problems) {
        return Content::DesignOfLevel(*editor->LevelTemplate(), gm->CurrentLevel(), problems);
    }
    // The design as the content builder reads it from a file.
    std::optional<Content::LevelDesign> WrittenAndReadBack(const Content::LevelDesign& design) {
        // The file must carry the design's name, since the reader takes the name from the file and
        // the test compares it afterwards.
        const fs::path file = dataDir / "designs" / (design.name + ".json");
        EXPECT_EQ(Content::WriteLevelDesign(design, file), "");
        return Content::ReadLevelDesign(file);
    }
};

TEST_F(DesignSaveTest, AddedRopesAreKeptMovedAnchorsStayAndTheRestCarriesOver) {
    StartAt(0);  // Level_001: a surplus rope on the left hand, a kept one on the right
    DragAnchor("Rope1", {-60.0f, -40.0f});
    ClickOn("Objects/Marionette/Chest");
    Level* level = gm->CurrentLevel();
    // The level comes with Rope1 and Rope2, so the rope hung by the click is Rope3 and third in
    // the design.
    Rope* added = level->GetTransform().Find("Rope3")->GetComponent<Rope>();
    ASSERT_NE(added, nullptr);

    std::vector<std::string> problems;
    const auto design = Save(problems);
    ASSERT_TRUE(design) << (problems.empty() ? "" : problems.front());
    const auto read = WrittenAndReadBack(*design);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->ropes.size(), 3u);
    EXPECT_EQ(read->name, "Level_001");
    EXPECT_TRUE(read->ropes[0].surplus);
    EXPECT_FALSE(read->ropes[1].surplus);
    EXPECT_FALSE(read->ropes[2].surplus) << "an added rope must be one the level keeps";
    // Compared exactly, not within a tolerance: writing a float as text and reading it back must
    // not change it.
    EXPECT_EQ(read->ropes[0].anchor, OnStage("Rope1")->LocalPosition()) << "the moved anchor";
    EXPECT_EQ(read->ropes[2].body, "Chest");
    EXPECT_EQ(read->ropes[2].anchor, added->GetTransform().LocalPosition());
    EXPECT_EQ(read->ropes[2].point, added->GetJoint()->ConnectedAnchor());

    // Each rope builds to the length it has on stage, from the template's bind pose.
    const Engine::Transform& bindRoot = editor->LevelTemplate()->Root()->GetTransform();
    // The builder gets a rope's length as the distance from the held point in the bind pose to the
    // anchor, plus slack. A distance of 3.0 with a slack of 0.25 builds a rope of 3.25. On stage
    // the puppet hangs in another pose and Rope1's anchor has moved, so the saved slack has to
    // make up the difference.
    for (size_t i = 0; i < read->ropes.size(); ++i) {
        const Content::RopeDesign& r = read->ropes[i];
        const Engine::Transform* bind = bindRoot.Find("Objects/Marionette/" + r.body);
        ASSERT_NE(bind, nullptr);
        const float built = glm::length(bind->TransformPoint(r.point) - r.anchor) + r.slack;
        // Design order must match the numbering on stage: index 0 is checked against Rope1, index
        // 2 against the added Rope3.
        const Engine::Transform* rope = OnStage(("Rope" + std::to_string(i + 1)).c_str());
        EXPECT_EQ(built, rope->GetComponent<Rope>()->GetJoint()->MaxDistance()) << "rope " << i + 1;
    }
    const Level* stored = editor->LevelTemplate()->Root()->GetComponent<Level>();
    // Goal bodies are stored as names in a design and as transforms in the level, and both lists
    // must agree in length and order.
    ASSERT_EQ(read->goalBodies.size(), stored->GoalPositions().size());
    for (size_t i = 0; i < read->goalBodies.size(); ++i)
        EXPECT_EQ(read->goalBodies[i], stored->GoalPositions()[i].transform->GetGameObject().Name());
}

TEST_F(DesignSaveTest, ARopeCutOnStageIsSavedAsTheTemplateHoldsIt) {
    StartAt(0);
    // StartAt leaves edit mode on, and a stroke does not cut while it is.
    editor->SetInEditMode(false);
    Rope* rope = gm->CurrentLevel()->Ropes().front().Get();
    const Vector3 p = MidCurve(*rope);
    EventSystem::Current().PointerDown({p.x - 80, p.y});
    EventSystem::Current().PointerMove({p.x + 80, p.y});
    EventSystem::Current().PointerUp({p.x + 80, p.y});
    // Makes sure the stroke did cut. Otherwise the checks below would pass on a level that was
    // never touched.
    ASSERT_TRUE(rope->HasBeenCut());
    std::vector<std::string> problems;
    const auto design = Save(problems);
    ASSERT_TRUE(design);
    // Both ropes are still there, with the cut one in its old place as a surplus rope, because
    // cutting is play and not an edit to the level.
    ASSERT_EQ(design->ropes.size(), 2u);
    EXPECT_EQ(design->ropes[0].body, "LowerArmL");
    EXPECT_TRUE(design->ropes[0].surplus);
}

TEST_F(DesignSaveTest, ARopeOnABodyNoDesignCanNameIsRefusedByName) {
    StartAt(2);  // Level_003 wears a hat
    ClickOn("Objects/Hat");
    // The level has four ropes of its own, so the new one is Rope5. It must exist before saving,
    // or the refusal below would have nothing to do with the hat.
    ASSERT_NE(gm->CurrentLevel()->GetTransform().Find("Rope5"), nullptr);
    std::vector<std::string> problems;
    EXPECT_FALSE(Save(problems));
    ASSERT_FALSE(problems.empty());
    // Only the first problem is looked at, and it has to name both the rope and the body it hangs
    // on, so that a designer can find it on stage.
    EXPECT_NE(problems.front().find("Rope5"), std::string::npos) << problems.front();
    EXPECT_NE(problems.front().find("\"Hat\""), std::string::npos) << problems.front();
}

TEST_F(DesignSaveTest, PointsAreNamedWhereANameGivesThemExactly) {
    StartAt(0);
    std::vector<std::string> problems;
    const auto design = Save(problems);
    ASSERT_TRUE(design);
    // The check is on the text because reading it back would turn the name "hand" into coordinates
    // again and hide whether the name was written.
    const std::string text = Content::FormatLevelDesign(*design);
    EXPECT_NE(text.find(R"({"body": "LowerArmL", "point": "hand", "anchor": [-1.1, 3.4], "surplus": true})"),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace Tanglet::Testing
