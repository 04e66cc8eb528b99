// The furniture table's offers, the badge query and the bought names, on the
// table A (id 1, 100), B (id 2, 50), C (id 3, 300), D (id 4, 20).

#include "game/myroom/FurnitureTable.h"

#include <gtest/gtest.h>


namespace Tanglet::Testing {
namespace {

// Feeds a FurnitureTable from memory with SetList and compares its answers with literal names,
// flags and messages. Each query takes the bought ids as an argument, so one filled table serves
// every row of a test. Ids come out of order in places, because results must follow the table and
// not the order of purchase.
std::vector<FurnitureData> Abcd() { return {{1, "A", 100}, {2, "B", 50}, {3, "C", 300}, {4, "D", 20}}; }

std::vector<std::string> Names(const std::vector<FurnitureData>& list) {
    std::vector<std::string> names;
    for (const FurnitureData& d : list) names.push_back(d.name);
    return names;
}

TEST(FurnitureTableTest, OffersTheFirstThreeNotBoughtInTableOrder) {
    FurnitureTable t;
    t.SetList(Abcd());
    struct Case {
        std::vector<int32_t> unlocked;
        std::vector<std::string> offers;
    };
    // With B bought the three offers reach on to D. With B and D bought only A and C are left, and
    // the list gets shorter instead of being filled up.
    const Case cases[] = {
        {{}, {"A", "B", "C"}},
        {{2}, {"A", "C", "D"}},
        {{4, 2}, {"A", "C"}},
        {{1, 2, 3, 4}, {}},
        {{99}, {"A", "B", "C"}},  // an id the table does not know
    };
    for (const Case& c : cases) EXPECT_EQ(Names(t.GetNextDataList(c.unlocked)), c.offers);
}

TEST(FurnitureTableTest, UnlockableCountsOnlyTheCurrentOffers) {
    FurnitureTable t;
    t.SetList(Abcd());
    struct Case {
        std::vector<int32_t> unlocked;
        int gems;
        bool unlockable;
    };
    const Case cases[] = {
        {{}, 60, true},   // B costs 50
        {{}, 50, true},   // exactly the price
        {{}, 40, false},  // D (20) is further down
        {{2}, 40, true},  // after B, D is offered
        {{1, 2, 3, 4}, 1000, false},
    };
    // The message shows only the gems; the two rows with 40 differ in the expected flag.
    for (const Case& c : cases) EXPECT_EQ(t.ExistsUnlockable(c.unlocked, c.gems), c.unlockable) << c.gems;
}

TEST(FurnitureTableTest, UnlockedNamesInTableOrderIgnoringUnknownIds) {
    FurnitureTable t;
    t.SetList(Abcd());
    EXPECT_EQ(t.GetUnlockedNames({4, 1}), (std::vector<std::string>{"A", "D"}));
    EXPECT_EQ(t.GetUnlockedNames({7, 3}), (std::vector<std::string>{"C"}));
    EXPECT_TRUE(t.GetUnlockedNames({}).empty());
}

TEST(FurnitureTableTest, ProblemsNameDuplicateIdsEmptyNamesAndNegativePrices) {
    FurnitureTable t;
    t.SetResourcePath("FurnitureTables/FurnitureTable_9");
    // The first entry keeps id 1 and only its repetition is reported, so four entries give three
    // problems, in list order.
    t.SetList({{1, "A", 10}, {1, "B", 10}, {2, "", 10}, {3, "C", -5}});
    const std::vector<std::string> problems = t.Problems();
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].find("_list[1] repeats the id 1"), std::string::npos);
    EXPECT_NE(problems[1].find("_list[2] has no name"), std::string::npos);
    EXPECT_NE(problems[2].find("FurnitureTable_9: _list[3]"), std::string::npos);
    // SetList replaces the list, so problems of the earlier one must not linger.
    t.SetList(Abcd());
    EXPECT_TRUE(t.Problems().empty());
}

}  // namespace
}  // namespace Tanglet::Testing
