// The room's introduction, its buttons, a purchase from the click to the end
// of its reveal, leaving, and the drag, on the room built in code.

#include "engine/core/Time.h"
#include "tests/game/myroom/RoomFixture.h"

namespace Tanglet::Testing {
namespace {

using RoomState = MyRoomManager::State;

// Plays the room through its states, from Opening to Viewing, to Unlocking on a purchase and back
// to Viewing. Clicks and pointer events go straight to the room or its buttons, and Seconds or
// Frames lets game time pass between checks. A purchase changes the shared record and its file at
// once, while offers, camera, gem display and the new piece catch up during the reveal. Until that
// ends, further clicks, drags and leaving are refused.
TEST_F(RoomTest, IntroductionFadesInThenTheButtonsAndViewingStartsAt1_8s) {
    Open(120, {4});
    EXPECT_EQ(room->GetState(), RoomState::Opening);
    EXPECT_EQ(room->ButtonGroup()->Alpha(), 0.0f);
    EXPECT_EQ(room->IntroductionGroup()->Alpha(), 0.0f);
    EXPECT_EQ(gems->GemAmount(), 120);
    EXPECT_EQ(view->MoveDirection(), 1.0f);  // swinging
    // Only the bought piece stands in the room.
    EXPECT_FALSE(pieces[0]->ActiveSelf());
    EXPECT_TRUE(pieces[3]->ActiveSelf());
    Seconds(0.5f);
    EXPECT_NEAR(room->IntroductionGroup()->Alpha(), 1.0f, 0.04f);
    EXPECT_EQ(room->ButtonGroup()->Alpha(), 0.0f);
    Seconds(1.25f);
    EXPECT_EQ(room->GetState(), RoomState::Opening);
    EXPECT_GT(room->ButtonGroup()->Alpha(), 0.8f);
    Seconds(0.1f);
    EXPECT_EQ(room->GetState(), RoomState::Viewing);
    EXPECT_FLOAT_EQ(room->ButtonGroup()->Alpha(), 1.0f);
    EXPECT_FLOAT_EQ(room->IntroductionGroup()->Alpha(), 0.0f);
}

TEST_F(RoomTest, ButtonsShowTheOffersAffordableOrTooDear) {
    // 100 gems equal A's price exactly, which must be enough. D would be affordable too, but it is
    // fourth in the table and gets no button.
    Open(100);
    ASSERT_EQ(buttons.size(), 3u);
    struct Expect {
        int id;
        const char* cost;
        bool clickable;
    };
    const Expect expected[] = {{1, "100", true}, {2, "50", true}, {3, "300", false}};
    for (int i = 0; i < 3; ++i) {
        FurnitureButton* b = buttons[i];
        EXPECT_TRUE(b->GetGameObject().ActiveSelf());
        EXPECT_EQ(b->Data().id, expected[i].id);
        EXPECT_EQ(b->CostText()->GetText(), expected[i].cost);
        EXPECT_EQ(b->Clickable(), expected[i].clickable);
        EXPECT_EQ(b->GetButton()->Interactable(), expected[i].clickable);
        EXPECT_EQ(b->Thumbnail()->SpriteName(), std::string("furniture_") + b->Data().name);
        // The thumbnail has to carry the button's disabled colour itself to look as dimmed as the
        // button.
        const Engine::Color want = expected[i].clickable ? Engine::Color::White() : b->GetButton()->Colors().disabledColor;
        EXPECT_EQ(b->Thumbnail()->GetColor(), want);
    }
}

TEST_F(RoomTest, ButtonsHideWhenFewerPiecesAreLeft) {
    struct Case {
        std::vector<int32_t> unlocked;
        int shown;
    };
    const Case cases[] = {{{1, 2}, 2}, {{1, 2, 3}, 1}, {{4, 3, 2, 1}, 0}};
    for (const Case& c : cases) {
        record.unlockedFurnitureIds = c.unlocked;
        // Initialize can run again on the same room and reads the changed record anew. The last
        // case lists the ids backwards, as their order must not matter.
        room->Initialize(nullptr, &record, &table);
        int shown = 0;
        for (FurnitureButton* b : buttons) shown += b->GetGameObject().ActiveSelf() ? 1 : 0;
        EXPECT_EQ(shown, c.shown);
        // Offers fill the buttons from the first one, so button 0 is hidden only when nothing is
        // left.
        EXPECT_EQ(buttons[0]->GetGameObject().ActiveSelf(), c.shown > 0);
    }
}

TEST_F(RoomTest, TooDearClicksAreIgnoredAndImpossibleOnesRepaired) {
    OpenAndView(60);
    buttons[2]->OnClicked();  // C, 300: not clickable
    EXPECT_EQ(room->GetState(), RoomState::Viewing);
    EXPECT_EQ(record.gemAmount, 60);
    // A call that the buttons should have prevented.
    room->OnFurnitureButton(Piece(1));
    // Calling the room directly goes round the button's own check, so the room has to compare 100
    // with 60 itself and leave gems, ids and file alone.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "アンロックできないはずのボタンが押された"));
    EXPECT_EQ(record.gemAmount, 60);
    EXPECT_TRUE(record.unlockedFurnitureIds.empty());
    EXPECT_FALSE(fs::exists(PlayData::FilePath()));
    // The record changes behind the room's back, so B is still on a button. The refused call then
    // rebuilds the offers as A, C, D, which puts C on button 1.
    record.unlockedFurnitureIds = {2};
    room->OnFurnitureButton(Piece(2));  // already bought
    EXPECT_EQ(record.unlockedFurnitureIds, std::vector<int32_t>{2});
    EXPECT_EQ(buttons[1]->Data().id, 3);  // rebuilt without B
    EXPECT_EQ(room->GetState(), RoomState::Viewing);
}

TEST_F(RoomTest, APurchaseIsSavedBeforeItsRevealAndRevealedInOrder) {
    OpenAndView(120);
    const float yawBefore = view->RotationY();
    buttons[1]->OnClicked();  // B, 50
    EXPECT_EQ(room->GetState(), RoomState::Unlocking);
    EXPECT_EQ(record.gemAmount, 70);
    EXPECT_EQ(record.unlockedFurnitureIds, std::vector<int32_t>{2});
    // On disk before a single frame of the reveal has run.
    const PlayData stored = PlayData::Load(5);
    EXPECT_EQ(stored.gemAmount, 70);
    EXPECT_EQ(stored.unlockedFurnitureIds, std::vector<int32_t>{2});
    EXPECT_FALSE(pieces[1]->ActiveSelf());
    EXPECT_EQ(view->MoveDirection(), 0.0f);  // LookAt stopped the swing

    // The offers change only once the group is fully faded out, so the player does not see buttons
    // switch pieces.
    Seconds(0.25f);
    EXPECT_EQ(room->ButtonGroup()->Alpha(), 0.0f);
    EXPECT_EQ(buttons[1]->Data().id, 3);  // offers rebuilt while invisible: A, C, D
    EXPECT_EQ(buttons[2]->Data().id, 4);
    EXPECT_FALSE(buttons[0]->Clickable());  // A costs 100 > 70
    Seconds(0.3f);
    EXPECT_NE(view->GetTransform().LocalEulerAngles().y, yawBefore);
    Seconds(0.95f);  // 1.5 s: the gems are still flying
    EXPECT_FALSE(pieces[1]->ActiveSelf());

    float popAt = -1.0f, viewingAt = -1.0f;
    // The waits of 0.25, 0.3 and 0.95 s add up to 1.5 s, so this recovers the moment of the click;
    // the times below count from there.
    const double click = Engine::Time::GameTime() - 1.5;
    // Runs frame by frame to catch the first frame of each change. If one does not come within 120
    // frames, its time stays -1 and an ASSERT below fails.
    for (int i = 0; i < 120 && viewingAt < 0.0f; ++i) {
        Frames(1);
        const float now = static_cast<float>(Engine::Time::GameTime() - click);
        if (popAt < 0.0f && pieces[1]->ActiveSelf()) {
            popAt = now;
            EXPECT_LT(pieces[1]->GetTransform().LocalScale().y, 2.0f);  // growing from nothing
        }
        if (room->GetState() == RoomState::Viewing) viewingAt = now;
    }
    ASSERT_GT(popAt, 0.0f);
    ASSERT_GT(viewingAt, 0.0f);
    // Camera 0.5 s, then 22 gems 0.05 s apart and their last flight.
    EXPECT_GE(popAt, 0.5f + 1.05f);
    // 22 gems have 21 gaps, 21 * 0.05 = 1.05 s, so the piece appears at 1.55 s at the earliest.
    // The last flight may add up to 0.4 s, which makes 1.95 s.
    EXPECT_LE(popAt, 0.5f + 1.05f + 0.4f);
    // Both times are seen only at the end of a frame, hence the tolerance of three frames.
    EXPECT_NEAR(viewingAt - popAt, 0.15f + 0.2f, 3 * kFrame);
    // The growth must end at the piece's own scale, which is not 1 on every axis.
    EXPECT_EQ(pieces[1]->GetTransform().LocalScale(), Vector3(1.0f, 2.0f, 1.0f));
    EXPECT_EQ(gems->GemAmount(), 70);
    // The effect shows where the piece stands and goes 2 s after it appeared.
    EXPECT_TRUE(effect->ActiveSelf());
    EXPECT_EQ(effect->GetTransform().Position(), pieces[1]->GetTransform().Position());
    // Viewing began about 0.35 s after the piece appeared, so this wait ends some 2.35 s after it,
    // past the effect's 2 s.
    Seconds(2.0f);
    EXPECT_FALSE(effect->ActiveSelf());
    EXPECT_NEAR(room->ButtonGroup()->Alpha(), 1.0f, 1e-4f);
}

TEST_F(RoomTest, ClicksDragAndLeavingWaitWhileAPurchaseIsRevealed) {
    OpenAndView(200);
    buttons[1]->OnClicked();
    // After B there are 150 gems and A costs 100, so it is the running reveal that refuses this
    // click and not the price.
    buttons[0]->OnClicked();  // a second click during the reveal
    EXPECT_EQ(record.gemAmount, 150);
    EXPECT_EQ(record.unlockedFurnitureIds, std::vector<int32_t>{2});
    room->OnBackButton();
    EXPECT_TRUE(room->GetGameObject().ActiveSelf());
    room->OnPointerDown({100, 500, 0});
    room->OnDrag({300, 500, 0});
    Seconds(0.6f);
    const float yaw = view->RotationY();
    room->OnDrag({500, 500, 0});
    // No frame runs between the two readings, so only the drag itself could have changed the yaw.
    EXPECT_EQ(view->RotationY(), yaw);
    // 2.6 s after the click lies beyond the latest end of a reveal, about 1.95 + 0.35 = 2.3 s.
    Seconds(2.0f);
    EXPECT_EQ(room->GetState(), RoomState::Viewing);
}

TEST_F(RoomTest, BackLeavesAtOnceDuringTheIntroduction) {
    Open(0);
    Seconds(0.3f);
    // 0.3 s is well before Viewing starts; unlike a reveal, the introduction does not hold the
    // player back, and the room is hidden without another frame.
    back->Press();
    EXPECT_FALSE(room->GetGameObject().ActiveSelf());
}

TEST_F(RoomTest, APieceMissingFromTheSceneIsNotSold) {
    // The table is changed before opening, because the room compares it with the scene's pieces
    // then and logs the first error.
    table.SetList({{1, "A", 100}, {2, "Wardrobe", 50}, {3, "C", 300}});
    OpenAndView(120);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "\"Wardrobe\" (id 2), which the scene \"MyRoom\" does not have"));
    // The piece is still offered and 50 gems are affordable; the click is refused because there is
    // no object to reveal, before anything is charged or saved.
    buttons[1]->OnClicked();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Wardrobeが登録されていません"));
    EXPECT_EQ(room->GetState(), RoomState::Viewing);
    EXPECT_EQ(record.gemAmount, 120);
    EXPECT_TRUE(record.unlockedFurnitureIds.empty());
    EXPECT_FALSE(fs::exists(PlayData::FilePath()));
}

TEST_F(RoomTest, UnknownBoughtIdsAreKeptAndReported) {
    OpenAndView(100, {42, 4});
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "furniture id 42"));
    EXPECT_TRUE(pieces[3]->ActiveSelf());
    buttons[1]->OnClicked();
    // The new id is appended and the unknown 42 stays in front, so saving does not lose what the
    // table cannot name.
    EXPECT_EQ(record.unlockedFurnitureIds, (std::vector<int32_t>{42, 4, 2}));
}

TEST_F(RoomTest, ADragTurnsTheViewAndATapLeavesTheSwing) {
    OpenAndView(0);
    ASSERT_EQ(view->MoveDirection(), 1.0f);
    // Pressing and releasing without OnDrag between them must neither stop the swing nor plan a
    // new start.
    room->OnPointerDown({270, 480, 0});
    room->OnPointerUp({270, 480, 0});
    EXPECT_EQ(view->MoveDirection(), 1.0f);
    const float yaw = view->RotationY();
    room->OnPointerDown({270, 480, 0});
    room->OnDrag({270 + 540.0f / 7.0f, 480, 0});
    // A seventh of the 540 wide screen is 5 degrees, against the stroke. No frame runs after yaw
    // was read, so the swing adds nothing.
    EXPECT_NEAR(view->RotationY(), yaw - 5.0f, 1e-3f);
    EXPECT_EQ(view->MoveDirection(), 0.0f);
    // The release position is far from the last drag point but must not count as a movement; the
    // final yaw check would show it.
    room->OnPointerUp({0, 0, 0});
    EXPECT_NEAR(view->MoveStartTime(), Engine::Time::GameTime() + 2.0, 1e-3);
    room->OnDrag({500, 480, 0});  // no longer pressed
    EXPECT_NEAR(view->RotationY(), yaw - 5.0f, 1e-3f);
}

}  // namespace
}  // namespace Tanglet::Testing
