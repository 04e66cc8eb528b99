/*
 * Checks loading by path against files on disk: each fixture test has JSON or text under its own
 * AssetFiles root and asks Resources or SceneManager for it by a name without extension.
 * Synchronous loads are checked on return, while asynchronous ones need frames driven by hand
 * before their result shows. The last test leaves the runtime out and turns a plain record to JSON
 * and back through its DeclareFields.
 */
#include "AssetFiles.h"
#include "TestComponents.h"
#include "engine/core/FieldTraits.h"

#include "engine/core/Log.h"
#include "engine/core/ResourceCache.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace EngineTest;

namespace {

struct ResourcesTest : ::testing::Test {
    Runtime runtime;
    AssetFiles files;
    // The root must be set before a test loads, since paths such as Data/Settings are resolved
    // below it. Echo is off because some tests provoke errors on purpose, and TearDown puts it
    // back for other suites.
    void SetUp() override {
        Log::SetEcho(false);
        runtime.Assets().SetRoot(files.Root());
        files.Write("Data/Settings.json", R"({"type": "Settings", "level": 4, "names": ["a", "b"]})");
    }
    void TearDown() override { Log::SetEcho(true); }
};

TEST_F(ResourcesTest, DataAssetsLoadOnceAndAreShared) {
    auto a = Resources::Load<Settings>("Data/Settings");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->level, 4);
    EXPECT_EQ(a->names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(a->ResourcePath(), "Data/Settings");
    EXPECT_EQ(Resources::Load<Settings>("Data/Settings"), a);
}

TEST_F(ResourcesTest, UnloadDropsOnlyWhatNobodyHolds) {
    files.Write("Data/Other.json", R"({"type": "Settings"})");
    auto kept = Resources::Load<Settings>("Data/Settings");
    // The returned pointer is dropped at once, so the cache is left as sole holder of Other and
    // the unload counts 1; Settings survives through kept.
    Resources::Load<Settings>("Data/Other");
    EXPECT_EQ(Resources::UnloadUnusedAssets(), 1u);
    EXPECT_EQ(Resources::Load<Settings>("Data/Settings"), kept);
}

TEST_F(ResourcesTest, WrongTypeIsAnError) {
    files.Write("Data/Text.json", R"({"type": "Nope"})");
    LogCapture log;
    EXPECT_EQ(Resources::Load<Settings>("Data/Text"), nullptr);
    EXPECT_TRUE(log.Contains("unknown data asset type \"Nope\""));
}

TEST_F(ResourcesTest, AsyncLoadCompletesOnALaterFrameOnTheMainThread) {
    std::shared_ptr<Settings> got;
    bool called = false;
    Resources::LoadAsync<Settings>("Data/Settings", [&](std::shared_ptr<Settings> s) {
        called = true;
        got = std::move(s);
    });
    EXPECT_FALSE(called);
    runtime.Frame(0.02f);
    EXPECT_TRUE(called);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->level, 4);
}

TEST_F(ResourcesTest, TextAssets) {
    files.Write("Notes/Hello.txt", "こんにちは");
    auto t = Resources::Load<TextAsset>("Notes/Hello");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Text(), "こんにちは");
}

const char* kScene = R"({"objects": [
  {"id": 1, "name": "Camera"},
  {"id": 2, "name": "Actor", "components": [{"type": "Holder", "target": 1}, {"type": "Recorder", "tag": "actor"}]}
]})";

TEST_F(ResourcesTest, ScenesLoadByNameAdditivelyAndUnload) {
    files.Write("Scenes/Stage.json", kScene);
    // The journal is static and outlives a test, so earlier entries are cleared before the exact
    // comparison below.
    Journal().clear();
    Scene* s = SceneManager::LoadScene("Stage");
    ASSERT_TRUE(s);
    EXPECT_EQ(SceneManager::GetSceneByName("Stage"), s);
    ASSERT_EQ(s->GetRootGameObjects().size(), 2u);
    auto* actor = s->GetRootGameObjects()[1];
    EXPECT_EQ(actor->GetComponent<Holder>()->target.Get(), s->GetRootGameObjects()[0]);
    // Awake and OnEnable have run by the time LoadScene returns, and Start has not. Holder writes
    // nothing to the journal, so just the Recorder tagged actor shows.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"actor.Awake", "actor.OnEnable"}));

    // A Ref, unlike the raw actor pointer, can be asked after the unload whether its object still
    // exists.
    Ref<GameObject> ref(actor);
    auto op = SceneManager::UnloadSceneAsync(s);
    EXPECT_FALSE(op->IsDone());
    runtime.RunFrames(2, 0.02f);
    EXPECT_TRUE(op->IsDone());
    EXPECT_FALSE(ref);
    EXPECT_EQ(SceneManager::GetSceneByName("Stage"), nullptr);
}

TEST_F(ResourcesTest, AsyncSceneLoad) {
    files.Write("Scenes/Stage.json", kScene);
    auto op = SceneManager::LoadSceneAsync("Stage");
    EXPECT_EQ(SceneManager::GetSceneByName("Stage"), nullptr);
    EXPECT_TRUE(runtime.RunUntil([&] { return op->IsDone(); }, 0.02f, 10));
    EXPECT_NE(SceneManager::GetSceneByName("Stage"), nullptr);
}

TEST_F(ResourcesTest, AMalformedSceneLeavesWhatIsLoadedIntact) {
    files.Write("Scenes/Good.json", kScene);
    // Id 99 belongs to no object, so the whole load fails, with a JSON path to the field: first
    // object, first component, target.
    files.Write("Scenes/Bad.json", R"({"objects": [{"name": "X", "components": [{"type": "Holder", "target": 99}]}]})");
    ASSERT_TRUE(SceneManager::LoadScene("Good"));
    LogCapture log;
    EXPECT_EQ(SceneManager::LoadScene("Bad"), nullptr);
    EXPECT_TRUE(log.Contains("Bad.json: /objects/0/components/0/target: reference to id 99 that does not exist"));
    EXPECT_EQ(SceneManager::GetSceneByName("Bad"), nullptr);
    EXPECT_EQ(SceneManager::GetSceneByName("Good")->GetRootGameObjects().size(), 2u);
}

struct Progress {
    int gems = 0;
    std::string name = "x";
    std::vector<int> cleared;
    template <class Self> static void DeclareFields(FieldList<Self>& f) {
        f("gems", &Progress::gems);
        f("name", &Progress::name);
        f("cleared", &Progress::cleared);
    }
};

TEST(JsonRecords, DeclarationOrderUnknownIgnoredMissingDefaulted) {
    Progress p;
    p.gems = 50;
    p.cleared = {1, 2};
    // Output follows the order of the calls in DeclareFields, not the alphabet, so gems comes
    // before cleared.
    EXPECT_EQ(ToJson(p).dump(), R"({"gems":50,"name":"x","cleared":[1,2]})");
    Progress q;
    // The key future matches no field and is skipped; gems is missing and stays at 0.
    ASSERT_TRUE(FromJson(Json::parse(R"({"cleared": [3], "future": true})"), q, "progress"));
    EXPECT_EQ(q.gems, 0);
    EXPECT_EQ(q.cleared, std::vector<int>{3});
    Log::SetEcho(false);
    Progress r;
    r.gems = 7;
    EXPECT_FALSE(FromJson(Json::parse(R"({"gems": "many"})"), r, "progress"));
    EXPECT_EQ(r.gems, 7);  // a failed read changes nothing
    Log::SetEcho(true);
}

}  // namespace
