/*
 * Checks how A/B test entries become stored group texts and how they are read back. Each entry
 * draws one of its values, and the text "prefix_value" goes to the entry's index in the saved list
 * and on to analytics as a user property. The getters take an index and a prefix, cut the prefix
 * off and convert the rest, or return the caller's default. Tests of an existing assignment write
 * the record first and start the runtime afterwards.
 */
#include "tests/hypercasual/HubFixture.h"

namespace {

using namespace HubTest;
using Brindle::HyperCasual::AbTestEntry;

using AbTestGroupsTest = HubFixture;

TEST_F(AbTestGroupsTest, GameEntriesAreStoredAndReportedAsUserProperties) {
    StartHub({AbTestEntry(0, "LevelTable", {"Gimmick_50"}), AbTestEntry(1, "Material", {"OutlinePink"}),
              AbTestEntry(2, "Data", {"1"})});
    EXPECT_EQ(hub->saveData->testGroupValues,
              (std::vector<std::string>{"LevelTable_Gimmick_50", "Material_OutlinePink", "Data_1"}));
    const auto& props = Sdk::Analytics::AnalyticsSdk::Current().UserProperties();
    EXPECT_EQ(props.at("test_group_0"), "LevelTable_Gimmick_50");
    EXPECT_EQ(props.at("test_group_1"), "Material_OutlinePink");
    EXPECT_EQ(props.at("test_group_2"), "Data_1");
    EXPECT_EQ(hub->GetTestGroupStringValue(1, "Material", "x"), "OutlinePink");
    // The entry brings its own index and prefix, so this overload needs only the default, which is
    // also the answer for a null entry.
    const AbTestEntry data(2, "Data", {"1"});
    EXPECT_EQ(hub->GetTestGroupIntValue(&data, 9), 1);
    EXPECT_EQ(hub->GetTestGroupIntValue(nullptr, 9), 9);
}

TEST_F(AbTestGroupsTest, AnEntryBeyondTheListIsPaddedWithEmptyTexts) {
    // Index 2 on an empty list makes places 0 and 1 first. The typed getter answers such a gap
    // with the default, while the raw getter tells it, an empty text, from a place beyond the end,
    // nullopt.
    hub->ManualStart({AbTestEntry(2, "Flag", {"on"})});
    EXPECT_EQ(hub->saveData->testGroupValues, (std::vector<std::string>{"", "", "Flag_on"}));
    EXPECT_EQ(hub->GetTestGroupStringValue(0, "Flag", "d"), "d");
    EXPECT_EQ(hub->GetTestGroupRawValue(1), "");
    EXPECT_EQ(hub->GetTestGroupRawValue(3), std::nullopt);
    EXPECT_TRUE(hub->GetTestGroupBoolValue(2, "Flag", false));
}

TEST_F(AbTestGroupsTest, EntryWithoutValuesIsReportedAndLeavesItsPlaceToTheNext) {
    Engine::LogCapture log;
    hub->ManualStart({AbTestEntry(0, "Empty", {}), AbTestEntry(1, "Data", {"7"})});
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "SystemService.InitializeAbTest(): Entry has no value. index=0 prefix=Empty"));
    EXPECT_EQ(hub->saveData->testGroupValues, (std::vector<std::string>{"", "Data_7"}));
    // The record counts as assigned in spite of the faulty entry.
    EXPECT_TRUE(hub->saveData->testGroupAssigned);
}

TEST_F(AbTestGroupsTest, EveryValueOfAnEntryIsDrawn) {
    std::set<std::string> seen;
    // If the three values are equally likely, the chance that 40 draws miss one of them is about 3
    // × (2/3)^40, less than one in a million.
    for (int run = 0; run < 40 && seen.size() < 3; ++run) {
        // Both the data in memory and the stored preferences have to go, or the first draw would
        // be kept and each run would return the same value.
        hub->saveData.reset();
        StartRuntime();
        Engine::PreferenceStore::Current().DeleteAll();
        hub->ManualStart({AbTestEntry(0, "Look", {"A", "B", "C"})});
        seen.insert(hub->GetTestGroupStringValue(0, "Look", ""));
    }
    EXPECT_EQ(seen, (std::set<std::string>{"A", "B", "C"}));
}

struct GetterCase {
    const char* stored;
    const char* prefix;
    std::string asString;  // default "def"
    bool asBool;           // default false
    int asInt;             // default -1
    float asFloat;         // default -1
};

// The prefix must match up to the underscore, so "Level" does not fit "LevelTable_Gimmick_50".
// Numbers must convert as a whole: "1.5" is no int and gives the default instead of 1. "Data_"
// holds an empty value, which the string getter returns as it is, while the others fall back.
TEST_F(AbTestGroupsTest, TypedGettersConvertOrFallBackToTheDefault) {
    const GetterCase cases[] = {
        {"Flag_ON", "Flag", "ON", true, -1, -1},
        {"Flag_off", "Flag", "off", false, -1, -1},
        {"Flag_maybe", "Flag", "maybe", false, -1, -1},
        {"LevelTable_Gimmick_50", "Level", "def", false, -1, -1},
        {"Data_12", "Data", "12", false, 12, 12},
        {"Data_1.5", "Data", "1.5", false, -1, 1.5f},
        {"Data_", "Data", "", false, -1, -1},
    };
    for (const GetterCase& c : cases) {
        StoreRecord(std::string(R"({"testGroupAssigned": true, "testGroupValues": [")") + c.stored + R"("]})");
        StartRuntime();
        hub->ManualStart({});
        EXPECT_EQ(hub->GetTestGroupStringValue(0, c.prefix, "def"), c.asString) << c.stored;
        EXPECT_EQ(hub->GetTestGroupBoolValue(0, c.prefix, false), c.asBool) << c.stored;
        EXPECT_EQ(hub->GetTestGroupIntValue(0, c.prefix, -1), c.asInt) << c.stored;
        EXPECT_FLOAT_EQ(hub->GetTestGroupFloatValue(0, c.prefix, -1), c.asFloat) << c.stored;
    }
}

// The assigned flag decides whether to draw, not the length of the list, so a player with an empty
// list stays without groups.
TEST_F(AbTestGroupsTest, AssignedRecordWithAnEmptyListDrawsNothingAndGivesDefaults) {
    StoreRecord(R"({"testGroupAssigned": true, "testGroupValues": []})");
    StartHub({AbTestEntry(0, "Data", {"1"})});
    EXPECT_TRUE(hub->saveData->testGroupValues.empty());
    EXPECT_EQ(hub->GetTestGroupIntValue(0, "Data", 5), 5);
    EXPECT_TRUE(Sdk::Analytics::AnalyticsSdk::Current().UserProperties().empty());
}

}  // namespace
