#pragma once
// A room built in code at a 540 x 960 screen: the orbiting camera, four
// pieces A (id 1, 100), B (id 2, 50), C (id 3, 300), D (id 4, 20) standing
// in front of it, the unlock effect, three purchase buttons, the gem counter
// with four gem images, the introduction and the back button. The progress
// file goes to a fresh data folder per case. The bodies are in RoomFixture.cpp.

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/PlayData.h"
#include "game/myroom/FurnitureTable.h"
#include "game/myroom/MyRoomManager.h"
#include "tests/engine/core/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <algorithm>
#include <vector>

namespace Engine::UI {
class Button;
class RectTransform;
}  // namespace Engine::UI

namespace Tanglet {
class FurnitureButton;
class GemDisplay;
class MyRoomCamera;
}  // namespace Tanglet

namespace Tanglet::Testing {

namespace fs = std::filesystem;
using Engine::GameObject;
using Engine::Vector2;
using Engine::Vector3;
namespace UI = Engine::UI;

class RoomTest : public ::testing::Test {
protected:
    // A fixed step makes each fade and flight end on the same frame in each run, so tests can
    // state their tolerances in frames.
    static constexpr float kFrame = 1.0f / 60.0f;

    EngineTest::TempFolder dataFolder{"tanglet-room"};
    // Has to stay below dataFolder: members are initialized in the order of their declaration, and
    // this one reads the other's path.
    fs::path dataDir = dataFolder.Path();
    Engine::Application app;
    Engine::Runtime runtime;
    Engine::LogCapture log;
    FurnitureTable table;
    PlayData record;
    MyRoomManager* room = nullptr;
    MyRoomCamera* view = nullptr;
    GameObject* effect = nullptr;
    std::vector<FurnitureButton*> buttons;
    std::vector<GameObject*> pieces;
    UI::Button* back = nullptr;
    GemDisplay* gems = nullptr;

    void SetUp() override;
    void TearDown() override;
    static UI::RectTransform& Rect(GameObject& go, Vector2 anchor, Vector2 size, Vector2 position = Vector2(0.0f));
    void Build();

    // Fills the record in memory only, so a progress file appears no earlier than the first
    // purchase. The null game means that leaving has no game to return to, and tests watch the
    // room object being switched off instead.
    void Open(int gemAmount, std::vector<int32_t> unlocked = {}) {
        record.gemAmount = gemAmount;
        record.unlockedFurnitureIds = std::move(unlocked);
        room->Initialize(nullptr, &record, &table);
    }
    // Goes past the introduction: 1.85 s is 111 frames, just over its 1.8 s. The swing has been
    // running since Open, so the yaw is no longer at its start. A failed assertion ends only this
    // helper, not the calling test.
    void OpenAndView(int gemAmount, std::vector<int32_t> unlocked = {}) {
        Open(gemAmount, std::move(unlocked));
        Seconds(1.85f);
        ASSERT_EQ(room->GetState(), MyRoomManager::State::Viewing);
    }
    void Frames(int n) { runtime.RunFrames(n, kFrame); }
    // Rounds to the nearest whole frame, so 0.25 s gives 15 frames, and runs at least one even for
    // a shorter time.
    void Seconds(float s) { Frames(std::max(1, static_cast<int>(s / kFrame + 0.5f))); }
    // Returns a copy of the entry. The id must be in the table, because the result of Find is
    // dereferenced at once.
    FurnitureData Piece(int id) const { return *table.Find(id); }
};

}  // namespace Tanglet::Testing
