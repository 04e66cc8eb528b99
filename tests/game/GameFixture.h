#pragma once
// The game scene built in code at a 540 x 960 screen: a main camera on its
// rig, two studios (play position at the origin, standby 12 units to the
// right), the goal-image maker with its camera, the level container, the
// trail, and an overlay canvas with the thumbnail, the retry button, both
// result panels with their next buttons, the hand and the cutting surface.
// The levels are the game's own; the resources root is a copy of assets/
// (links) with extra level tables. The service hub is a recording stand-in.
// Every case starts from a fresh data folder (first launch). The bodies are
// in GameFixture.cpp.

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/core/Task.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "game/Rope.h"
#include "game/ServiceHub.h"
#include "tests/engine/core/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Engine {
class Camera;
class TrailRenderer;
namespace UI {
class Button;
class CanvasGroup;
class RectTransform;
}  // namespace UI
}  // namespace Engine

namespace Tanglet::Testing {

namespace fs = std::filesystem;
using Engine::GameObject;
using Engine::Vector2;
using Engine::Vector3;

// Records what the game asks of the framework; an interstitial is shown
// (0.5 s) only while adReady.
struct RecordingHub final : ServiceHub {
    // Each counter goes up by one per call and is never reset, so a case that needs a difference
    // must note the value beforehand.
    int starts = 0, levelStarts = 0, levelEnds = 0, levelFails = 0, interstitialsAsked = 0, adEnds = 0;
    // A case sets adReady to choose the outcome. The other two are written by CoShowInterstitial
    // and read back through LastAdShown and AdPlaying.
    bool adReady = false, lastAdShown = false, adPlaying = false;
    // Name of the level table given to the game. A case that wants another, such as "Twice", must
    // set it before the game asks.
    std::string levelTable = "Gimmick_50";
    struct Event {
        std::string name;
        std::vector<EventParam> params;
    };
    // Events in the order they were sent, each with its own copy of the parameters.
    std::vector<Event> events;

    void ManualStart(const std::vector<AbTestEntry>&) override { ++starts; }
    std::string GetTestGroupStringValue(const AbTestEntry& e, const std::string& d) override {
        return e.prefix == "LevelTable" ? levelTable : d;
    }
    int GetTestGroupIntValue(const AbTestEntry&, int d) override { return d; }
    void OnLevelStart(bool) override { ++levelStarts; }
    void OnLevelEnd(bool, int) override { ++levelEnds; }
    void OnLevelFail(bool) override { ++levelFails; }
    Engine::Task CoShowInterstitial() override;
    void OnInterstitialAdEnd() override { ++adEnds; }
    bool LastAdShown() const override { return lastAdShown; }
    bool AdPlaying() const override { return adPlaying; }
    double TotalPlayTime() const override { return 123.5; }
    void AddEvent(const std::string& name, const std::vector<EventParam>& p) override { events.push_back({name, p}); }
    void CreateNoConnectionWindow(Engine::Transform&, float) override {}
    void UpdateNoConnectionWindow(float) override {}
    Engine::Task CoTryShowNoConnectionWindow() override;
};

// A resources root that shows assets/ plus level tables of the test's own.
fs::path TestAssetsRoot();
Engine::Runtime::Options GameRuntimeOptions();

class GameTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;
    // Frame length used by every helper below, 60 frames to the second.
    static constexpr float kFrame = 1.0f / 60.0f;

    // Declaration order matters: dataDir is read from dataFolder, so the folder comes first.
    // Members are destroyed in reverse, so the folder also outlasts the runtime and the
    // application.
    EngineTest::TempFolder dataFolder{"tanglet-game"};
    fs::path dataDir = dataFolder.Path();
    Engine::Application app;
    Engine::Runtime runtime{GameRuntimeOptions()};
    Engine::LogCapture log;
    RecordingHub hub;
    // This and the pointers below are filled by BuildScene and stay null until then. The fixture
    // never deletes what they point to.
    GameManager* gm = nullptr;
    Engine::Camera* camera = nullptr;
    Studio* studio1 = nullptr;
    Studio* studio2 = nullptr;
    Engine::TrailRenderer* trail = nullptr;
    GameObject* hand = nullptr;
    Engine::UI::RectTransform* retry = nullptr;
    Engine::UI::Button* retryButton = nullptr;
    Engine::UI::CanvasGroup* result = nullptr;
    Engine::UI::CanvasGroup* resultNoMyRoom = nullptr;
    Engine::UI::Button* next = nullptr;
    Engine::UI::Button* nextNoMyRoom = nullptr;
    Engine::UI::Button* myRoomButton = nullptr;
    GameObject* myRoomBadge = nullptr;
    GoalImageMaker* maker = nullptr;

    void SetUp() override;
    void TearDown() override;

    static Engine::UI::RectTransform& Rect(GameObject& go, Vector2 anchorMin, Vector2 anchorMax, Vector2 size,
                                           Vector2 position = Vector2(0.0f));
    Studio* MakeStudio(const char* name, Vector3 position, Engine::Transform& parent);
    void BuildScene();

    void Start() {
        gm->Initialize();
        gm->StartGame();
    }
    // Frames until `s` more seconds of game time have passed (a goal image of
    // a level with cloth runs the clock ten times faster for a moment).
    void Seconds(float s);
    void FinishGoalImages();
    bool RunUntil(const std::function<bool()>& condition, float maxSeconds);
    // From a fresh start to the result screen of the level on stage.
    void ClearToResult();
    // Screen point halfway along the middle segment of a rope's drawn curve
    // (between two of its points, so a stroke through it crosses one segment).
    Vector3 MidCurve(const Rope& rope) const;
    static Vector3 Pos(Studio* s);
};

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-3f);

}  // namespace Tanglet::Testing
