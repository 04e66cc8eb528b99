/*
 * Checks how object trees are read from JSON, written back and copied into a scene. The fixture
 * points the runtime's asset root at a folder of test files, so a test writes "Templates/Rig.json"
 * and then loads it as "Templates/Rig". Loaded templates are inspected directly, saved and loaded
 * again, or passed to Instantiate, whose copy must refer to its own objects. Broken files must
 * give a null result, an error that names the place, and no leftover objects.
 */
#include "AssetFiles.h"
#include "TestComponents.h"

#include "engine/core/HierarchyFile.h"
#include "engine/core/Log.h"
#include "engine/core/ResourceCache.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace EngineTest;

namespace {

// References are written as ids. The Holder names 4 and 5 before the objects with those ids
// appear, so they can be resolved only once the tree has been read. Id 4 serves both as a
// GameObject (target) and as a Transform (chain, waypoints); the type of the field decides which
// one is stored. The null in chain must stay as an empty entry.
const char* kRig = R"({"root": {
  "id": 1, "name": "Rig", "layer": "Puppet", "position": [1, 2, 3], "euler": [0, 90, 0],
  "components": [
    {"type": "Holder", "id": 2, "count": 3, "speed": 2.5, "flag": true, "label": "ロープ",
     "offset": [0, 1, 0], "tint": [1, 0, 0, 0.5], "mode": 7, "target": 4, "recorder": 5,
     "chain": [1, 4, null], "waypoints": [{"transform": 4, "position": [0, -1, 0]}]}
  ],
  "children": [
    {"id": 4, "name": "Arm", "active": false, "scale": [2, 2, 2],
     "components": [{"type": "Recorder", "id": 5, "tag": "arm", "enabled": false}]}
  ]}})";

struct HierarchyFileTest : ::testing::Test {
    Runtime runtime;
    AssetFiles files;
    // The root has to be set before a test loads anything, because the paths given to Load are
    // relative to it.
    void SetUp() override {
        Log::SetEcho(false);
        runtime.Assets().SetRoot(files.Root());
    }
    void TearDown() override { Log::SetEcho(true); }
};

TEST_F(HierarchyFileTest, LoadsEveryFieldKindAndResolvesIds) {
    files.Write("Templates/Rig.json", kRig);
    auto t = Resources::Load<Template>("Templates/Rig");
    ASSERT_TRUE(t);
    GameObject& rig = *t->Root();
    auto* h = rig.GetComponent<Holder>();
    ASSERT_TRUE(h);
    // Find also returns an inactive child: Arm is saved with active set to false.
    Transform* armT = rig.GetTransform().Find("Arm");
    ASSERT_TRUE(armT);
    EXPECT_EQ(h->count, 3);
    EXPECT_FLOAT_EQ(h->speed, 2.5f);
    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->label, "ロープ");
    EXPECT_EQ(h->tint, (Color{1, 0, 0, 0.5f}));
    // The file stores the enum as its number, here 7.
    EXPECT_EQ(h->mode, Mode::C);
    EXPECT_EQ(h->target.Get(), &armT->GetGameObject());
    EXPECT_EQ(h->recorder.Get(), armT->GetGameObject().GetComponent<Recorder>());
    ASSERT_EQ(h->chain.size(), 3u);
    // Id 1 belongs to the rig object, but chain holds transforms, so the entry becomes that
    // object's Transform.
    EXPECT_EQ(h->chain[0].Get(), &rig.GetTransform());
    EXPECT_EQ(h->chain[1].Get(), armT);
    EXPECT_TRUE(h->chain[2].IsNone());
    ASSERT_EQ(h->waypoints.size(), 1u);
    EXPECT_EQ(h->waypoints[0].transform.Get(), armT);
    // The file gives the layer by name, and "Puppet" is looked up as layer 9.
    EXPECT_EQ(rig.Layer(), 9);
    EXPECT_FALSE(armT->GetGameObject().ActiveSelf());
    EXPECT_FALSE(h->recorder->Enabled());
    // A yaw of 90 degrees turns forward from +z to +x, so x is close to 1.
    EXPECT_NEAR(rig.GetTransform().Forward().x, 1.0f, 1e-5f);
    // A template's objects never get callbacks.
    EXPECT_TRUE(Journal().empty() || std::find(Journal().begin(), Journal().end(), "arm.Awake") == Journal().end());
}

TEST_F(HierarchyFileTest, SavingWritesWhatLoadingReads) {
    files.Write("Templates/Rig.json", kRig);
    auto t = Resources::Load<Template>("Templates/Rig");
    ASSERT_TRUE(t);
    // Saved under a second name, so the next load has to read the written file and cannot hand
    // back the first template.
    const auto out = files.Root() / "Templates/Rig2.json";
    ASSERT_TRUE(Resources::WriteTemplateFile(*t, out));
    auto again = Resources::Load<Template>("Templates/Rig2");
    ASSERT_TRUE(again);
    // Comparing the written text of both trees covers all that the writer puts out, ids included,
    // without listing fields.
    EXPECT_EQ(HierarchyFile::WriteObject(*again->Root()), HierarchyFile::WriteObject(*t->Root()));
    auto* h = again->Root()->GetComponent<Holder>();
    // The reloaded reference must point into the second tree and not back at the first.
    EXPECT_EQ(h->waypoints[0].transform.Get(), again->Root()->GetTransform().Find("Arm"));
}

TEST_F(HierarchyFileTest, BadInputIsReportedWithFileAndPathAndYieldsNone) {
    // The name labels a failure, and expected is a piece of the error text. Where it begins with a
    // slash it is the path of the bad value, counting from 0: /waypoints/0/position/1 is the "a"
    // in [0, "a", 0].
    struct Case {
        const char* name;
        const char* json;
        const char* expected;
    };
    const Case cases[] = {
        {"syntax", R"({"root": {"name": "X",)", "malformed JSON"},
        {"unknown type", R"({"root": {"components": [{"type": "Nope"}]}})", "/root/components/0/type: unknown component type \"Nope\""},
        {"unknown field", R"({"root": {"components": [{"type": "Holder", "cuont": 1}]}})", "/root/components/0/cuont: unknown field"},
        {"missing id", R"({"root": {"components": [{"type": "Holder", "target": 42}]}})", "/root/components/0/target: reference to id 42 that does not exist"},
        {"wrong type", R"({"root": {"components": [{"type": "Holder", "speed": "fast"}]}})", "/root/components/0/speed: expected a number"},
        {"wrong ref type", R"({"root": {"id": 1, "components": [{"type": "Holder", "recorder": 1}]}})", "wrong type"},
        {"bad vector", R"({"root": {"position": [1, 2]}})", "/root/position: expected an array of 3 numbers"},
        {"nested", R"({"root": {"children": [{"components": [{"type": "Holder", "waypoints": [{"position": [0, "a", 0]}]}]}]}})",
         "/root/children/0/components/0/waypoints/0/position/1: expected a number"},
        {"duplicate id", R"({"root": {"id": 3, "children": [{"id": 3}]}})", "duplicate id 3"},
        {"unknown layer", R"({"root": {"layer": "Nowhere"}})", "unknown layer"},
    };
    for (const Case& c : cases) {
        // The distance from the start of the array numbers the files Bad_0 to Bad_9. This works
        // because c is a reference into the array; a copy would make the subtraction meaningless.
        const std::string path = std::string("Templates/Bad_") + std::to_string(&c - cases);
        files.Write(path + ".json", c.json);
        // A fresh capture for each case, so an error from an earlier file cannot satisfy this one.
        LogCapture log;
        // Several cases fail after some objects have been built, such as the duplicate id on a
        // child. The count must return to this value.
        const size_t liveBefore = ObjectRegistry::LiveCount();
        EXPECT_EQ(Resources::Load<Template>(path), nullptr) << c.name;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.expected)) << c.name << ": " << (log.Entries().empty() ? "" : log.Entries()[0].text);
        EXPECT_TRUE(log.Contains(path)) << c.name;
        EXPECT_EQ(ObjectRegistry::LiveCount(), liveBefore) << c.name << ": partial objects left behind";
    }
}

TEST_F(HierarchyFileTest, MissingPathYieldsNoneQuietly) {
    LogCapture log;
    EXPECT_EQ(Resources::Load<Template>("Templates/Nothing"), nullptr);
    // A file that is not there is an ordinary answer, unlike a damaged one, so null comes back
    // without an error.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(HierarchyFileTest, InstantiateRemapsInsideReferencesAndKeepsOutsideOnes) {
    files.Write("Templates/Rig.json", kRig);
    auto t = Resources::Load<Template>("Templates/Rig");
    auto* outside = new GameObject("Outside");
    // Adds a fourth entry that points outside the template. The copy has to keep this one as it is
    // while redirecting the entries that point inside.
    t->Root()->GetComponent<Holder>()->chain.push_back(Ref<Transform>(&outside->GetTransform()));

    auto* parent = new GameObject("Stage");
    // The parent's y of 10 and the template's local y of 2 add up to the 12 checked below.
    parent->GetTransform().SetPosition({0, 10, 0});
    GameObject* copy = Instantiate(*t, &parent->GetTransform());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Name(), "Rig(Clone)");
    auto* h = copy->GetComponent<Holder>();
    Transform* arm = copy->GetTransform().Find("Arm");
    EXPECT_EQ(h->target.Get(), &arm->GetGameObject());
    // The root's own transform is remapped too, not just the children's.
    EXPECT_EQ(h->chain[0].Get(), &copy->GetTransform());
    EXPECT_EQ(h->waypoints[0].transform.Get(), arm);
    EXPECT_EQ(h->chain.back().Get(), &outside->GetTransform());
    EXPECT_EQ(h->label, "ロープ");
    // Keeps the template's local placement under the parent.
    EXPECT_NEAR(copy->GetTransform().Position().y, 12.0f, 1e-5f);
    EXPECT_NE(copy, t->Root());
}

TEST_F(HierarchyFileTest, InstantiateRunsCreationCallbacksInsideTheCall) {
    files.Write("Templates/One.json", R"({"root": {"name": "One", "components": [{"type": "Recorder", "tag": "one"}]}})");
    auto t = Resources::Load<Template>("Templates/One");
    // Emptied after the load, so what follows comes from Instantiate alone.
    Journal().clear();
    GameObject* copy = Instantiate(*t, Vector3{1, 0, 0}, Math::Identity());
    // No frame has run yet, so both callbacks happened before Instantiate returned. Start is
    // absent because it waits for a frame.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"one.Awake", "one.OnEnable"}));
    EXPECT_NEAR(copy->GetTransform().Position().x, 1.0f, 1e-6f);
    EXPECT_EQ(copy->GetScene(), SceneManager::GetActiveScene());
}

TEST_F(HierarchyFileTest, InheritedFieldsLoad) {
    files.Write("Templates/S.json", R"({"root": {"components": [{"type": "SpecialHolder", "count": 2, "extra": 9}]}})");
    auto t = Resources::Load<Template>("Templates/S");
    // An unknown field makes the whole load fail, so getting a template already shows that both
    // count and extra were recognised.
    ASSERT_TRUE(t);
    auto* s = t->Root()->GetComponent<SpecialHolder>();
    EXPECT_EQ(s->count, 2);
    EXPECT_EQ(s->extra, 9);
}

}  // namespace
