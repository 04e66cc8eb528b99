/*
 * Taps a 3 by 3 grid of screen cells and checks how the typed digits build up to a hidden code.
 * The fixture sends presses through the event system, the command keeps the latest digits in a
 * window, and the match callback counts how often that window equals the code.
 */
#include "AdTestSupport.h"

#include "hypercasual/scalability/debug/HiddenCommand.h"

namespace {

using namespace AdTest;

struct HiddenCommandFixture : ::testing::Test {
    Engine::Runtime runtime;
    HiddenCommand* command = nullptr;
    int matches = 0;

    void Make(const std::string& password) {
        Engine::Screen::SetDevice({900, 1800, 420, Engine::Rect{0, 0, 900, 1800}});
        Engine::UI::UiSystem::Current().SetScreenSize({900, 1800});
        auto* go = new Engine::GameObject("HiddenCommand");
        // The object stays inactive until the password is set, so activation finds the code
        // already in place.
        go->SetActive(false);
        command = &go->AddComponent<HiddenCommand>();
        command->password = password;
        go->SetActive(true);
        command->onMatch = [this] { ++matches; };
    }
    void Tap(Engine::Vector2 p) {
        auto& events = Engine::UI::EventSystem::Current();
        events.PointerDown(p);
        events.PointerUp(p);
    }
};

struct CellCase {
    Engine::Vector2 point;
    char digit;
};

class HiddenCommandCellTest : public HiddenCommandFixture, public ::testing::WithParamInterface<CellCase> {};

TEST_P(HiddenCommandCellTest, APressAppendsTheDigitOfItsCellBottomRowFirst) {
    Make("123");
    Tap(GetParam().point);
    EXPECT_EQ(command->Word().back(), GetParam().digit);
}

// On the 900 x 1800 screen a cell is 300 x 600 with y counted from the bottom: {450, 900} is
// column 1, row 1, so 1 * 3 + 1 + 1 = 5.
INSTANTIATE_TEST_SUITE_P(Cells, HiddenCommandCellTest,
                         ::testing::Values(CellCase{{10, 1790}, '7'}, CellCase{{890, 10}, '3'}, CellCase{{450, 900}, '5'},
                                           CellCase{{10, 10}, '1'}, CellCase{{890, 1790}, '9'}));

TEST_F(HiddenCommandFixture, ADragCountsOnceAtItsPress) {
    Make("123");
    auto& events = Engine::UI::EventSystem::Current();
    events.PointerDown({10, 10});
    events.PointerMove({450, 10});
    events.PointerMove({890, 900});
    events.PointerUp({890, 900});
    // The window is as long as the code and padded with spaces in front, so one digit of three
    // reads as two spaces and 1.
    EXPECT_EQ(command->Word(), "  1");
}

TEST_F(HiddenCommandFixture, TheCodeAfterAnyEarlierTapOpensOnItsLastTapOnly) {
    Make("1397");
    Tap({450, 900});  // 5, soon out of the window
    const Engine::Vector2 taps[] = {{10, 10}, {890, 10}, {890, 1790}};
    // These leave 5139 in the four-digit window; the next tap pushes the 5 out and gives 1397.
    for (auto p : taps) Tap(p);
    EXPECT_EQ(matches, 0);
    Tap({10, 1790});
    EXPECT_EQ(matches, 1);
    EXPECT_EQ(command->Word(), "1397");
}

TEST_F(HiddenCommandFixture, AnEmptyCodeCanNeverBeTapped) {
    Make("");
    for (int i = 0; i < 12; ++i) Tap({10, 10});
    EXPECT_EQ(matches, 0);
    // With no code to take its length from, the window holds nine digits, so twelve taps leave
    // nine.
    EXPECT_EQ(command->Word(), "111111111");
}

}  // namespace
