// The game scene of the game tests, built in code (see GameFixture.h).

#include "engine/core/FieldTraits.h"
#include "tests/game/GameFixture.h"

#include "engine/core/Application.h"
#include "engine/core/HierarchyFile.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/Waits.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/ABTestParameters.h"
#include "game/GameManager.h"
#include "game/GameSettings.h"
#include "game/GoalImageMaker.h"
#include "game/PlayData.h"
#include "game/ServiceHub.h"
#include "game/Silhouette.h"
#include "game/Studio.h"
#include "game/UserInput.h"
#include "tests/engine/core/TempFolder.h"


#include <fstream>
#include <unistd.h>

namespace Tanglet::Testing {

// Holds the bodies of the test hub and of the fixture that the game tests share. TestAssetsRoot
// prepares a resources folder once per process, and GameRuntimeOptions hands it to the runtime
// when a fixture is constructed. SetUp then installs the global application, preferences, settings
// and screen before BuildScene creates the objects and passes them to the game manager as scene
// references. Nothing is played until a test calls Start; after that, Seconds and RunUntil move
// the game on by running frames of fixed length.
Engine::Task RecordingHub::CoShowInterstitial() {
    // Counted before the ready check, so a request with no ad to show is recorded too.
    ++interstitialsAsked;
    // Cleared first, so that a request without a ready ad does not leave the result of an earlier
    // one standing.
    lastAdShown = false;
    if (!adReady) co_return;
    adPlaying = true;
    // The task is suspended here for half a second of frames with adPlaying true, which lets tests
    // watch the game while an ad is up.
    co_await Engine::WaitForSeconds{0.5f};
    adPlaying = false;
    lastAdShown = true;
}

// The co_return is what makes this body a coroutine, so the caller gets a task that ends without
// waiting.
Engine::Task RecordingHub::CoTryShowNoConnectionWindow() { co_return; }

// Builds the folder on the first call and returns the same path afterwards, since the static is
// initialised once. The process id in the name keeps test programs running side by side out of
// each other's files.
fs::path TestAssetsRoot() {
    static const fs::path root = [] {
        const fs::path dir = fs::temp_directory_path() / ("tanglet-game-assets-" + std::to_string(::getpid()));
        // A folder left by an earlier process that had the same id would make the copies below
        // fail on existing files.
        fs::remove_all(dir);
        fs::create_directories(dir / "LevelTables");
        // Copies, hard-linked where the file system allows: resources never
        // follow a link out of their root.
        for (const auto& entry : fs::directory_iterator(TANGLET_TEST_ASSETS_DIR))
            if (entry.path().filename() != "LevelTables") {
                const fs::path to = dir / entry.path().filename();
                std::error_code linked;
                // The error_code overload reports a failed link, for example across file systems,
                // instead of throwing.
                fs::copy(entry.path(), to, fs::copy_options::recursive | fs::copy_options::create_hard_links, linked);
                if (linked) {
                    // A failed recursive copy may have left part of the tree behind, and a plain
                    // copy refuses to overwrite, so it starts from nothing.
                    fs::remove_all(to);
                    fs::copy(entry.path(), to, fs::copy_options::recursive);
                }
            }
        // atexit takes a plain function pointer, so the handler cannot capture; statics carry the
        // path and the process id to it.
        static const fs::path made = dir;
        static const pid_t maker = ::getpid();  // not a forked child's exit
        std::atexit([] {
            // Errors are swallowed here, because an exception leaving an exit handler would
            // terminate the program.
            std::error_code ec;
            if (::getpid() == maker) fs::remove_all(made, ec);
        });
        // These are full copies, not links, so writing a table into this folder cannot change a
        // source file through a shared hard link.
        for (const auto& entry : fs::directory_iterator(fs::path(TANGLET_TEST_ASSETS_DIR) / "LevelTables"))
            fs::copy_file(entry.path(), dir / "LevelTables" / entry.path().filename());
        // The same template twice in a row, then another.
        std::ofstream(dir / "LevelTables" / "Twice.json") << R"({"type": "LevelTable", "_levelMetaDataList": [
            {"loadPath": "Levels/Level_001", "guid": "a"}, {"loadPath": "Levels/Level_001", "guid": "b"},
            {"loadPath": "Levels/Level_002", "guid": "c"}]})";
        return dir;
    }();
    return root;
}

// Called from the initialiser of the fixture's runtime member, so the resources folder exists
// before the runtime is constructed and before SetUp runs.
Engine::Runtime::Options GameRuntimeOptions() {
    Engine::Runtime::Options o;
    o.assetsRoot = TestAssetsRoot();
    return o;
}

// Points the process-wide state at this case's own objects and temporary folder. The preference
// store and the play data path are reset for each case, so a level index or gem count saved by one
// case is not found by the next. The screen size is set before BuildScene, which lays out the
// canvas.
void GameTest::SetUp() {
    Engine::Log::SetEcho(false);
    Engine::Application::SetCurrent(&app);
    app.SetPersistentDataPath(dataDir.string());
    Engine::PreferenceStore::Open(dataDir);
    PlayData::ResetFilePath();
    ABTestParameters::ResetParameters();
    GameSettings::SetInstance(std::make_shared<GameSettings>());
    Engine::Screen::SetDevice({kWidth, kHeight, 420.0f, {0, 0, float(kWidth), float(kHeight)}});
    // Frames are not drawn (the goal camera still renders by hand): the
    // cases look at the game's state, not at pixels.
    Engine::RenderSystem::Current().SetDrawingFrames(false);
    Engine::UI::UiSystem::Current().SetScreenSize({float(kWidth), float(kHeight)});
    BuildScene();
}

// Runs before the fixture's members are destroyed. The global application pointer must be cleared
// while app still exists, and the store closed before dataFolder goes.
void GameTest::TearDown() {
    Engine::PreferenceStore::Close();
    Engine::Application::SetCurrent(nullptr);
    GameSettings::SetInstance(nullptr);
    Engine::Log::SetEcho(true);
}

// Adds the rect and places it in one call. Anchors spread from {0, 0} to {1, 1} with a zero size
// fill the parent, as for the panels; equal anchors give a fixed size around one point, as for the
// buttons.
Engine::UI::RectTransform& GameTest::Rect(GameObject& go, Vector2 anchorMin, Vector2 anchorMax, Vector2 size,
                                          Vector2 position) {
    auto& r = go.AddComponent<Engine::UI::RectTransform>();
    r.SetAnchorMin(anchorMin);
    r.SetAnchorMax(anchorMax);
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(position);
    return r;
}

// Makes a studio under the given parent and wires its renderers as a scene file would, through
// numbered references. The children found by name (SilhouettePlane with its two quads, Ground and
// Wall) come from the studio template, so renaming one there means changing it here too.
Studio* GameTest::MakeStudio(const char* name, Vector3 position, Engine::Transform& parent) {
    auto t = Engine::Resources::Load<Engine::Template>("Templates/Studio");
    GameObject* root = t ? Engine::Instantiate(*t, position, Engine::Quaternion(1, 0, 0, 0), &parent)
                         : new GameObject(name, &parent);
    root->SetName(name);
    Engine::Transform* plane = root->GetTransform().Find("SilhouettePlane");
    auto* silhouette = &plane->GetGameObject().AddComponent<Silhouette>();
    // Maps made-up ids to live objects. The numbers only have to match those in the two LoadFields
    // calls: 1 and 2 for the silhouette, 3 to 5 for the studio.
    Engine::LoadContext ctx;
    ctx.ids = {{1, plane->Find("SilhouetteQuad")->GetGameObject().GetComponent<Engine::MeshRenderer>()},
               {2, plane->Find("EffectQuad")->GetGameObject().GetComponent<Engine::MeshRenderer>()},
               {3, root->GetTransform().Find("Ground")->GetGameObject().GetComponent<Engine::MeshRenderer>()},
               {4, root->GetTransform().Find("Wall")->GetGameObject().GetComponent<Engine::MeshRenderer>()},
               {5, silhouette}};
    // Fields are filled by their serialized names, so the private references can be set without
    // setters. The expectation catches a renamed field.
    EXPECT_TRUE(silhouette->Type().LoadFields(silhouette, {{"_silhouetteRenderer", 1}, {"_effectRenderer", 2}}, ctx, ""));
    auto* studio = &root->AddComponent<Studio>();
    EXPECT_TRUE(studio->Type().LoadFields(studio, {{"_groundRenderer", 3}, {"_wallRenderer", 4}, {"_silhouette", 5}},
                                          ctx, ""));
    return studio;
}

// Creates the objects, then hands them over in one SceneRefs. Parents are made before their
// children, because the constructor takes the parent's transform. It leaves the manager
// uninitialised, so a test can still change the references, the hub or the saved data before
// Start.
void GameTest::BuildScene() {
    auto* rig = new GameObject("Camera Rig");
    auto* cam = new GameObject("Main Camera", &rig->GetTransform());
    cam->GetTransform().SetLocalPosition({0.0f, 1.3f, -8.8f});
    camera = &cam->AddComponent<Engine::Camera>();
    camera->SetFieldOfView(45.0f);
    camera->SetIsMainCamera(true);
    // The main camera leaves out the GoalImage layer and the goal camera below takes just that
    // layer, so neither picks up what is meant for the other.
    camera->SetCullingMask(~Engine::Layers::Mask({"GoalImage"}));

    auto* game = new GameObject("Game");
    gm = &game->AddComponent<GameManager>();
    auto* levels = new GameObject("Levels", &game->GetTransform());
    studio1 = MakeStudio("Studio 1", {0, 0, 0}, game->GetTransform());
    studio2 = MakeStudio("Studio 2", {12, 0, 0}, game->GetTransform());

    auto* makerObject = new GameObject("Goal Image Maker");
    // The maker and its camera rig sit 40 units below the studios, apart from the level on stage.
    makerObject->GetTransform().SetPosition({0.0f, -40.0f, 0.0f});
    auto* goalRig = new GameObject("Goal Camera Rig");
    goalRig->GetTransform().SetPosition({0.0f, -40.0f, 0.0f});
    auto* goalCamObject = new GameObject("Goal Camera", &goalRig->GetTransform());
    auto& goalCam = goalCamObject->AddComponent<Engine::Camera>();
    goalCam.SetCullingMask(Engine::Layers::Mask({"GoalImage"}));
    // Switched off so that it does not take part in normal frames; goal images are rendered on
    // request.
    goalCam.SetEnabled(false);
    maker = &makerObject->AddComponent<GoalImageMaker>();
    Engine::LoadContext ctx;
    ctx.ids = {{1, &goalCam}};
    EXPECT_TRUE(maker->Type().LoadFields(maker, {{"_camera", 1}}, ctx, ""));

    auto* trailObject = new GameObject("Trail", &game->GetTransform());
    // At z -3 the trail lies between the camera at z -8.8 and the studios at z 0, 5.8 units from
    // the camera. The trail test checks that a press keeps this depth.
    trailObject->GetTransform().SetPosition({0.0f, 1.3f, -3.0f});
    trail = &trailObject->AddComponent<Engine::TrailRenderer>();
    trail->SetTime(0.3f);
    trail->SetMinVertexDistance(0.01f);

    auto* canvasObject = new GameObject("Canvas", &game->GetTransform());
    auto& canvas = canvasObject->AddComponent<Engine::UI::Canvas>();
    canvasObject->AddComponent<Engine::UI::RectTransform>();
    Engine::Transform& ct = canvasObject->GetTransform();

    auto* surface = new GameObject("UserInput", &ct);
    Rect(*surface, {0, 0}, {1, 1}, {0, 0});
    auto* input = &surface->AddComponent<UserInput>();

    auto* uiObject = new GameObject("InGame", &ct);
    Rect(*uiObject, {0, 0}, {1, 1}, {0, 0});
    auto* uiGroup = &uiObject->AddComponent<Engine::UI::CanvasGroup>();
    auto* thumbObject = new GameObject("GoalThumbnail", &uiObject->GetTransform());
    Rect(*thumbObject, {0.5f, 1}, {0.5f, 1}, {160, 160}, {0, -100});
    auto* thumb = &thumbObject->AddComponent<Engine::UI::RawImage>();
    auto* retryObject = new GameObject("RetryButton", &uiObject->GetTransform());
    retry = &Rect(*retryObject, {1, 1}, {1, 1}, {100, 100}, {-70, -70});
    retryObject->AddComponent<Engine::UI::Image>();
    retryButton = &retryObject->AddComponent<Engine::UI::Button>();

    // Builds a full-screen result panel with its own next button. The button comes back through
    // the reference parameter and the group as the return value, so one call fills two fixture
    // members.
    auto makePanel = [&](const char* name, Engine::UI::Button*& button) {
        auto* panel = new GameObject(name, &ct);
        Rect(*panel, {0, 0}, {1, 1}, {0, 0});
        auto* group = &panel->AddComponent<Engine::UI::CanvasGroup>();
        auto* b = new GameObject("NextButton", &panel->GetTransform());
        Rect(*b, {0.5f, 0.2f}, {0.5f, 0.2f}, {300, 120});
        b->AddComponent<Engine::UI::Image>();
        button = &b->AddComponent<Engine::UI::Button>();
        return group;
    };
    result = makePanel("Result", next);
    resultNoMyRoom = makePanel("ResultNoMyRoom", nextNoMyRoom);
    // Added to the first panel alone, which is what sets it apart from the one without My Room.
    auto* roomButtonObject = new GameObject("MyRoomButton", &result->GetTransform());
    Rect(*roomButtonObject, {0.5f, 0.4f}, {0.5f, 0.4f}, {300, 120});
    roomButtonObject->AddComponent<Engine::UI::Image>();
    myRoomButton = &roomButtonObject->AddComponent<Engine::UI::Button>();
    myRoomBadge = new GameObject("Badge", &roomButtonObject->GetTransform());

    hand = new GameObject("Hand", &ct);
    Rect(*hand, {0, 0}, {0, 0}, {80, 80});
    // The hand is drawn where the finger is, so as a raycast target it would count as UI under the
    // pointer and get in the way of strokes.
    hand->AddComponent<Engine::UI::Image>().SetRaycastTarget(false);
    hand->SetActive(false);

    // An empty object made in code stands in for the celebration, so the clear sequence has
    // something to instantiate without loading an asset.
    auto celebrationTemplate = std::make_shared<Engine::Template>();
    celebrationTemplate->SetRoot(Engine::HierarchyFile::NewDetached("LevelComplete", nullptr));
    celebrationTemplate->SetName("LevelComplete");

    GameManager::SceneRefs refs;
    refs.canvas = &canvas;
    refs.levelCompleteTemplate = celebrationTemplate;
    refs.levelContainer = &levels->GetTransform();
    refs.hand = hand;
    refs.userInput = input;
    refs.trailRenderer = trail;
    refs.goalImageMaker = maker;
    refs.retryButton = retry;
    refs.goalImage = thumb;
    refs.uiGroup = uiGroup;
    refs.resultGroup = result;
    refs.resultGroupNoMyRoom = resultNoMyRoom;
    refs.studio1 = studio1;
    refs.studio2 = studio2;
    // Same order as the two result groups: first the panel with My Room, then the one without.
    refs.nextButtons = {next, nextNoMyRoom};
    refs.myRoomButton = myRoomButton;
    refs.myRoomButtonBadge = myRoomBadge;
    gm->SetSceneRefs(refs);
    // Frames are not drawn, so the layout that drawing would run is run here.
    canvas.UpdateLayout({float(kWidth), float(kHeight)});
    gm->SetServiceHub(&hub);
}

// Frames until `s` more seconds of game time have passed (a goal image of
// a level with cloth runs the clock ten times faster for a moment).
void GameTest::Seconds(float s) {
    // The small allowance absorbs rounding in the summed frame times. Half a second is 30 frames;
    // if their sum came out a hair under 0.5, an exact comparison would run a 31st.
    const double until = Engine::Time::GameTime() + s - 1e-4;
    // One frame runs before the time is checked, so even a zero wait moves the game on.
    runtime.Frame(kFrame);
    while (Engine::Time::GameTime() < until) runtime.Frame(kFrame);
}
// Steps until the maker is idle, or at once if no level is on stage, so that a following time
// measurement runs at the normal clock rate. A wait of more than 5 s is given up without failing
// the test.
void GameTest::FinishGoalImages() {
    RunUntil([&] { return !gm->CurrentLevel() || !maker->Running(); }, 5.0f);
}
bool GameTest::RunUntil(const std::function<bool()>& condition, float maxSeconds) {
    // The limit becomes a number of frames: 3 s at 60 per second is 180, and the added one makes
    // up for a quotient truncated to 179. Being a frame count, it does not shrink when the game
    // clock runs faster.
    return runtime.RunUntil(condition, kFrame, static_cast<int>(maxSeconds / kFrame) + 1);
}
// From a fresh start to the result screen of the level on stage.
void GameTest::ClearToResult() {
    // Reports the clear directly instead of cutting ropes, so it needs a state in which the
    // manager accepts one. A failed assert leaves this helper but not the calling test, which
    // carries on to its next line.
    gm->OnLevelComplete();
    ASSERT_TRUE(RunUntil([&] { return gm->GetState() == GameManager::State::Result; }, 3.0f));
}
// Screen point halfway along the middle segment of a rope's drawn curve
// (between two of its points, so a stroke through it crosses one segment).
Vector3 GameTest::MidCurve(const Rope& rope) const {
    const Engine::LineRenderer* line = rope.GetLineRenderer();
    // With 10 points k is 5 and the segment runs from point 4 to point 5; with 2 points it runs
    // from 0 to 1. Fewer than 2 would put an index out of range.
    const int k = line->PositionCount() / 2;
    // Both ends are projected before averaging, which gives the middle of the segment as seen on
    // screen, not in the world.
    return (camera->WorldToScreenPoint(line->WorldPosition(k - 1)) + camera->WorldToScreenPoint(line->WorldPosition(k))) * 0.5f;
}
Vector3 GameTest::Pos(Studio* s) { return s->GetTransform().Position(); }

// Compares each axis with its own non-fatal check, so one failure shows which components are off.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace Tanglet::Testing
