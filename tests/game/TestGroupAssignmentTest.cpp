// Choosing an A/B group for an installation: what the save record holds
// afterwards for each kind of record found, and the real game started on it
// playing the chosen level table through the framework's getters.

#include "game/TestGroupAssignment.h"

#include "engine/core/JsonText.h"
#include "game/Level.h"
#include "game/LevelTable.h"
#include "tests/game/MainRunFixture.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using Brindle::HyperCasual::SystemService;
using Tanglet::ABTestParameters;
using Tanglet::AssignTestGroup;
using AbTest = ABTestParameters::AbTest;

struct RecordCase {
    const char* name;
    const char* stored;  // the record's text before; "" for none
    AbTest test;
    const char* value;
    std::vector<std::string> groups;  // after
    double totalPlayTime = 0;         // kept from the record
};

void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

class AssignTestGroupRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(AssignTestGroupRecord, StoresTheGroupAtTheTestsIndex) {
    const RecordCase& c = GetParam();
    EngineTest::TempFolder folder("tanglet-groups");
    const std::string key(SystemService::SaveDataKey);
    {
        Engine::PreferenceStore store(folder.Path() / "prefs.json");
        if (*c.stored) store.SetString(key, c.stored);
        EXPECT_EQ(AssignTestGroup(store, c.test, c.value), "");
    }
    // Read back from the file, as the next start reads it.
    Engine::PreferenceStore store(folder.Path() / "prefs.json");
    const nlohmann::json record = nlohmann::json::parse(store.GetString(key, "{}"));
    EXPECT_TRUE(record.at("testGroupAssigned").get<bool>()) << record.dump();
    EXPECT_EQ(record.at("testGroupValues").get<std::vector<std::string>>(), c.groups) << record.dump();
    EXPECT_EQ(record.at("totalPlayTime").get<double>(), c.totalPlayTime) << record.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Records, AssignTestGroupRecord,
    ::testing::Values(
        RecordCase{"NoRecordYet", "", AbTest::LevelTable, "Generated_200", {"LevelTable_Generated_200"}},
        RecordCase{"DrawnGroupsKeepTheOtherTests",
                   R"({"totalPlayTime": 12.5, "testGroupAssigned": true,
                       "testGroupValues": ["LevelTable_Gimmick_50", "Material_OutlinePink", "Data_1"]})",
                   AbTest::LevelTable,
                   "Generated_200",
                   {"LevelTable_Generated_200", "Material_OutlinePink", "Data_1"},
                   12.5},
        // Groups never drawn are not drawn here: the other tests read as
        // their defaults, and the framework draws nothing over the choice.
        RecordCase{"GroupsNotDrawnYet", R"({"testGroupAssigned": false, "testGroupValues": ["Stale_1"]})", AbTest::LevelTable, "Generated_200", {"LevelTable_Generated_200"}},
        RecordCase{"ALaterTestOnAShortList", R"({"testGroupAssigned": true, "testGroupValues": ["LevelTable_Gimmick_50"]})", AbTest::Data, "2", {"LevelTable_Gimmick_50", "", "Data_2"}}));

TEST(AssignTestGroup, LeavesADamagedRecordForTheFrameworkToKeepAside) {
    EngineTest::TempFolder folder("tanglet-groups");
    const std::string key(SystemService::SaveDataKey);
    Engine::PreferenceStore store(folder.Path() / "prefs.json");
    store.SetString(key, "{\"testGroupValues\": [");
    const std::string problem = AssignTestGroup(store, AbTest::LevelTable, "Generated_200");
    EXPECT_NE(problem.find("save record"), std::string::npos) << problem;
    EXPECT_NE(problem.find("prefs.json"), std::string::npos) << problem;
    EXPECT_EQ(store.GetString(key, ""), "{\"testGroupValues\": [");
}

TEST(LevelTableProblem, NamesTheTablesThereAre) {
    EngineTest::TempFolder folder("tanglet-tables");
    std::filesystem::create_directories(folder.Path() / "LevelTables");
    std::ofstream(folder.Path() / "LevelTables/Gimmick_50.json") << "{}";
    std::ofstream(folder.Path() / "LevelTables/Second.json") << "{}";
    EXPECT_EQ(Tanglet::LevelTableProblem(folder.Path(), "Second"), "");
    const std::string problem = Tanglet::LevelTableProblem(folder.Path(), "../Second");
    EXPECT_NE(problem.find("no level table '../Second'"), std::string::npos) << problem;
    EXPECT_NE(problem.find("(there: Gimmick_50, Second)"), std::string::npos) << problem;
}

using ChosenTable = Tanglet::Testing::MainRun;

// The game reads the chosen group the way it reads a drawn one, and plays
// that table from its first level.
TEST_F(ChosenTable, TheGameStartsOnTheTableOfTheAssignedGroup) {
    Open("phone", [] {
        ASSERT_EQ(AssignTestGroup(Engine::PreferenceStore::Current(), AbTest::LevelTable, "Generated_200"), "");
    });
    EXPECT_EQ(hub->GetTestGroupStringValue(0, "LevelTable", "none"), "Generated_200");
    EXPECT_EQ(ABTestParameters::LevelTableName(), "Generated_200");
    ASSERT_NE(gm->GetLevelTable(), nullptr);
    EXPECT_EQ(gm->GetLevelTable()->ResourcePath(), "LevelTables/Generated_200");
    ASSERT_TRUE(RunUntil([&] { return gm->CurrentLevel() != nullptr; }, 5.0f));
    EXPECT_EQ(gm->CurrentLevel()->GetGameObject().Name(), "Gen_001");
}

}  // namespace
