/*
 * Tests the level table in two layers. Index wrapping is checked on tables built in memory, with
 * no files involved. Loading, failed loads and instantiation run against a small data folder,
 * through a fixture that points the runtime's asset root at it. The last test follows the whole
 * path: table, template, level instance under a container, start, stroke, cut pieces and deadlock.
 */
#include "tests/game/LevelFixture.h"

#include "game/LevelTable.h"

namespace Tanglet::Testing {
namespace {

// The macro must expand to a string literal, since the path is formed by joining adjacent literals
// at compile time.
const char* const kGameData = TANGLET_TEST_DATA_DIR "/game";

// Entries get invented paths and empty guids; the index functions under test need only the number
// of entries.
std::shared_ptr<LevelTable> TableOf(int entries) {
    auto table = std::make_shared<LevelTable>();
    std::vector<LevelTable::LevelMetaData> list;
    for (int i = 0; i < entries; ++i) list.push_back({"Levels/L" + std::to_string(i), ""});
    table->SetEntries(std::move(list));
    return table;
}

TEST(LevelTableIndex, WrapsTheGrowingIndexOntoTheEntries) {
    const auto table = TableOf(3);
    struct Case {
        int index, entry, loops;
    };
    // With 3 entries, index 7 = 2 * 3 + 1, so it plays entry 1 on loop 2. Index 3 is the first to
    // wrap: entry 0, loop 1.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{2, 2, 0}, Case{3, 0, 1}, Case{4, 1, 1}, Case{7, 1, 2}}) {
        EXPECT_EQ(table->GetActualLevelIndex(c.index), c.entry) << c.index;
        EXPECT_EQ(table->GetLoopCount(c.index), c.loops) << c.index;
    }
}

TEST(LevelTableIndex, AOneEntryTableAlwaysPlaysThatEntry) {
    const auto table = TableOf(1);
    for (int index : {0, 1, 5, 1000}) EXPECT_EQ(table->GetActualLevelIndex(index), 0);
    EXPECT_EQ(table->GetLoopCount(5), 5);
}

class LevelTableFiles : public LevelTest {
protected:
    // The base set-up comes first and the root is set afterwards, before a test body loads a table
    // by name.
    void SetUp() override {
        LevelTest::SetUp();
        runtime.Assets().SetRoot(kGameData);
    }
};

TEST_F(LevelTableFiles, LoadsTheNamedTableFromItsFolder) {
    const auto table = LevelTable::Load("Gimmick_50");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->ResourcePath(), "LevelTables/Gimmick_50");
    ASSERT_EQ(table->Entries().size(), 3u);
    EXPECT_EQ(table->Entries()[1].loadPath, "Levels/Empty");
    EXPECT_EQ(table->Entries()[1].guid, "9a7e33b1c0");
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(LevelTableFiles, AMissingTableGivesOneWarning) {
    EXPECT_EQ(LevelTable::Load("Gimmick_99"), nullptr);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, Engine::LogLevel::Warning);
    EXPECT_EQ(log.Entries()[0].text, "LevelTables/Gimmick_99が存在しません");
}

TEST_F(LevelTableFiles, AMissingTemplateGivesOneWarningAndNoInstance) {
    const auto table = LevelTable::Load("Broken");
    ASSERT_TRUE(table);
    auto* parent = new GameObject("Container");
    EXPECT_EQ(table->LoadTemplate(4), nullptr);
    EXPECT_EQ(table->Instantiate(0, &parent->GetTransform()), nullptr);
    EXPECT_EQ(parent->GetTransform().ChildCount(), 0u);
    // Two failed calls, one warning each: Instantiate adds no message of its own, and the second
    // attempt is reported like the first.
    ASSERT_EQ(log.Entries().size(), 2u);
    for (const auto& entry : log.Entries()) {
        EXPECT_EQ(entry.level, Engine::LogLevel::Warning);
        EXPECT_EQ(entry.text, "Levels/DoesNotExistが存在しません");
    }
}

TEST_F(LevelTableFiles, TemplatesRepeatAfterTheLastEntry) {
    const auto table = LevelTable::Load("Gimmick_50");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->LoadTemplate(1)->Root()->Name(), "Empty");
    // The table has 3 entries, so index 3 wraps to entry 0 and index 4 to entry 1, the same
    // template as index 1.
    EXPECT_EQ(table->LoadTemplate(3)->Root()->Name(), "Swing");
    EXPECT_EQ(table->LoadTemplate(4)->Root()->Name(), "Empty");
}

TEST_F(LevelTableFiles, AnInstantiatedLevelKeepsItsPlacementAndPlays) {
    const auto table = LevelTable::Load("Gimmick_50");
    ASSERT_TRUE(table);
    auto* container = new GameObject("Container");
    Level* empty = table->Instantiate(1, &container->GetTransform());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetTransform().Parent(), &container->GetTransform());
    // The template's own local offset must survive being parented to the container.
    EXPECT_EQ(empty->GetTransform().LocalPosition(), Vector3(0.0f, 0.5f, 0.0f));

    Level* swing = table->Instantiate(5, &container->GetTransform());
    ASSERT_NE(swing, nullptr);
    swing->Initialize(&owner);
    ASSERT_EQ(swing->Ropes().size(), 1u);
    // The start pose moved the weight under its rope.
    Engine::Transform* weight = swing->GetTransform().Find("Objects/Weight");
    ASSERT_NE(weight, nullptr);
    EXPECT_EQ(weight->LocalPosition(), Vector3(0.0f));
    Frames(10);

    Rope* rope = swing->Ropes()[0].Get();
    // The stroke runs half a unit to each side of x = 0 at height 1, so it passes right through
    // the rope instead of ending on it.
    swing->Cut(Pixel(Screen({-0.5f, 1.0f, 0.0f})), Pixel(Screen({0.5f, 1.0f, 0.0f})));
    EXPECT_TRUE(rope->HasBeenCut());
    EXPECT_EQ(swing->RopeScore(), 1);
    EXPECT_TRUE(rope->CutRopeOrigin()->GetGameObject().ActiveSelf());
    EXPECT_TRUE(rope->CutRopeTarget()->GetGameObject().ActiveSelf());
    // 30 frames are half a second, enough for the next periodic check to come round and find the
    // level stuck.
    ASSERT_TRUE(runtime.RunUntil([&] { return owner.deadlocks > 0; }, kFrame, 30));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
}

}  // namespace
}  // namespace Tanglet::Testing
