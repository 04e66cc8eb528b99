// My Room opened from the result panel of the game built in code, on the
// real scene "MyRoom" and the game's furniture table 1 (Plant 80, Chair 100,
// Cushion 120, ...): the game hides and shows again, a purchase reaches the
// record, the file and the analytics, and the badge follows the record.

#include "game/Studio.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"
#include "game/myroom/MyRoomManager.h"
#include "tests/game/GameFixture.h"

namespace Tanglet::Testing {
namespace {

using State = GameManager::State;
using RoomState = MyRoomManager::State;

class MyRoomGameTest : public GameTest {
protected:
    // The stored progress before the start: level index 4 on stage.
    void Stored(int gems, std::vector<int32_t> unlocked = {}) {
        PlayData record;
        record.gemAmount = gems;
        record.completedLevelIndex = 3;
        record.unlockedFurnitureIds = std::move(unlocked);
        ASSERT_TRUE(record.Save());
        Engine::PreferenceStore::Current().SetInt(GameManager::_prefsKeyLevelIndex, 4);
    }
    MyRoomManager* OpenRoom() {
        gm->OnMyRoomButton();
        EXPECT_EQ(gm->GetState(), State::MyRoom);
        EXPECT_TRUE(RunUntil([&] { return gm->MyRoom() != nullptr; }, 1.0f));
        return gm->MyRoom();
    }
};

TEST_F(MyRoomGameTest, TheRoomOpensOverTheHiddenGameAndClosingShowsItAgain) {
    Stored(150);
    Start();
    ClearToResult();
    ASSERT_EQ(gm->ResultGroup(), result);
    EXPECT_TRUE(myRoomBadge->ActiveSelf());  // 200 gems, the plant costs 80
    auto* sparkle = new GameObject("Sparkle", &gm->LevelCompleteInstance()->GetTransform());
    auto& particles = sparkle->AddComponent<Engine::ParticleSystem>();
    particles.SetPlayOnAwake(true);

    myRoomButton->Press();
    EXPECT_EQ(gm->GetState(), State::MyRoom);
    // Until the room is there the game stays in view.
    EXPECT_TRUE(result->GetGameObject().ActiveInHierarchy());
    ASSERT_TRUE(RunUntil([&] { return gm->MyRoom() != nullptr; }, 1.0f));
    MyRoomManager* room = gm->MyRoom();
    EXPECT_EQ(room->GetState(), RoomState::Opening);
    EXPECT_FALSE(studio1->GetGameObject().ActiveSelf());
    EXPECT_FALSE(result->GetGameObject().ActiveInHierarchy());
    EXPECT_FALSE(particles.PlayOnAwake());  // the celebration is not replayed
    EXPECT_TRUE(gm->GetTransform().Find("Levels")->GetGameObject().ActiveSelf());
    EXPECT_EQ(room->GetGemDisplay()->GemAmount(), 200);

    // Next and retry wait while the room is open.
    gm->OnNextButton();
    gm->OnRetryButton();
    EXPECT_EQ(gm->CurrentLevelIndex(), 4);

    room->BackButton()->Press();
    EXPECT_EQ(gm->GetState(), State::Result);
    EXPECT_TRUE(studio1->GetGameObject().ActiveSelf());
    EXPECT_TRUE(result->GetGameObject().ActiveInHierarchy());
    EXPECT_TRUE(myRoomBadge->ActiveSelf());
    Seconds(0.1f);
    EXPECT_EQ(Engine::SceneManager::GetSceneByName("MyRoom"), nullptr);
    // The room can be opened again.
    ASSERT_TRUE(OpenRoom());
}

TEST_F(MyRoomGameTest, APurchaseIsSavedReportedAndShownBackInTheGame) {
    Stored(150);
    Start();
    ClearToResult();
    MyRoomManager* room = OpenRoom();
    ASSERT_TRUE(room);
    ASSERT_TRUE(RunUntil([&] { return room->GetState() == RoomState::Viewing; }, 2.0f));
    FurnitureButton* plant = room->FurnitureButtons()[0].Get();
    ASSERT_EQ(plant->Data().name, "Plant");
    plant->GetButton()->Press();
    EXPECT_EQ(room->GetState(), RoomState::Unlocking);
    EXPECT_EQ(gm->GetPlayData().gemAmount, 120);
    EXPECT_EQ(PlayData::Load(1).unlockedFurnitureIds, std::vector<int32_t>{1});
    ASSERT_EQ(hub.events.size(), 1u);
    EXPECT_EQ(hub.events[0].name, "unlock_furniture");
    ASSERT_EQ(hub.events[0].params.size(), 2u);
    EXPECT_EQ(hub.events[0].params[0].name, "furniture_id");
    EXPECT_EQ(std::get<int64_t>(hub.events[0].params[0].value), 1);
    EXPECT_EQ(hub.events[0].params[1].name, "total_play_time");
    EXPECT_DOUBLE_EQ(std::get<double>(hub.events[0].params[1].value), 123.5);
    // Leaving waits for the reveal.
    room->OnBackButton();
    EXPECT_EQ(gm->GetState(), State::MyRoom);
    ASSERT_TRUE(RunUntil([&] { return room->GetState() == RoomState::Viewing; }, 4.0f));
    EXPECT_TRUE(room->FindFurniture("Plant")->ActiveSelf());
    room->OnBackButton();
    EXPECT_EQ(gm->GetState(), State::Result);
    EXPECT_EQ(gm->GetPlayData().gemAmount, 120);
    EXPECT_FALSE(myRoomBadge->ActiveSelf());  // never again after the first purchase
}

struct BadgeCase {
    int storedGems;  // the clear adds 50
    std::vector<int32_t> unlocked;
    bool badge;
};

class MyRoomBadge : public MyRoomGameTest, public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(MyRoomBadge, ShowsOnlyBeforeTheFirstPurchaseWithAnAffordableOffer) {
    Stored(GetParam().storedGems, GetParam().unlocked);
    Start();
    ClearToResult();
    EXPECT_EQ(myRoomBadge->ActiveSelf(), GetParam().badge);
}

// 80 gems buy the plant; 70 buy none of plant, chair, cushion; once something
// is bought the badge stays away however rich the player.
INSTANTIATE_TEST_SUITE_P(Gems, MyRoomBadge,
                         ::testing::Values(BadgeCase{30, {}, true}, BadgeCase{20, {}, false},
                                           BadgeCase{500, {3}, false}));

TEST_F(MyRoomGameTest, UnknownRecordVersionFallsBackToTable1) {
    PlayData record;
    record.dataVersion = 7;
    ASSERT_TRUE(record.Save());
    Start();
    ASSERT_TRUE(gm->GetFurnitureTable());
    EXPECT_EQ(gm->GetFurnitureTable()->ResourcePath(), "FurnitureTables/FurnitureTable_1");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "FurnitureTables/FurnitureTable_7"));
    EXPECT_EQ(gm->GetPlayData().dataVersion, 7);  // the record keeps its version
}

}  // namespace
}  // namespace Tanglet::Testing
