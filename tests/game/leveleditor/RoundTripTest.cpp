// A designer's edit all the way through the content programs, into scratch
// folders: real levels written back unedited build and bake to the very
// templates the game ships; the first level, edited in the real scene "Main"
// (a rope added by a click, an anchor dragged) and saved, builds, bakes and
// validates with the edit in it.

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/physics/SpringJoint.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/ABTestParameters.h"
#include "game/GameManager.h"
#include "game/PlayData.h"
#include "game/leveleditor/LevelEditor.h"
#include "tools/content-builder/LevelDesignWriter.h"
#include "tests/game/Frames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace Tanglet::Testing {
namespace {

namespace fs = std::filesystem;
using Engine::Vector2;
using Engine::Vector3;

// Runs the content programs as separate processes on scratch folders and compares what they
// produce. Unedited levels are saved, built and baked, and their files must match the shipped ones
// byte for byte, which is why files are read here in binary. The first level is edited inside this
// process, written beside the other designs and built with them. The order matters: designs before
// the build, the build before the bake, the bake before comparison and validation.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RoundTripTest : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        // The process id keeps test runs going on at the same time out of each other's folders.
        // Ids are reused, so anything left under the same name is removed first.
        dir = fs::temp_directory_path() / ("tanglet-editor-roundtrip-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "designs");
    }
    void TearDown() override {
        // After a failure the folder stays, with the designs, the built assets and the programs'
        // logs to look into.
        if (!HasFailure()) fs::remove_all(dir);
    }
    // A program of the build, its output in a log beside the folders; its status.
    int Run(const std::string& program, const std::string& arguments) {
        const fs::path log = dir / (program + ".log");
        // Output is appended, so runs of the same program share one log, and error output goes
        // into it as well.
        const std::string command = std::string(TANGLET_BIN_DIR) + "/" + program + " " + arguments + " --data-dir " +
                                    (dir / "data").string() + " >> " + log.string() + " 2>&1";
        fs::create_directories(dir / "data");
        const int status = std::system(command.c_str());
        // On failure the command and the whole log go into the test's message. The status is
        // returned too, so that a caller can stop when later steps need this one.
        if (status != 0) ADD_FAILURE() << command << "\n"
                                       << ReadFile(log);
        return status;
    }
};

// The edit, in the game's own scene and levels: edit mode on, a click on the
// chest, the surplus rope's anchor dragged; then the editor's save.
void EditAndSave(const fs::path& assets, const fs::path& data, const fs::path& design, Vector3& movedAnchor) {
    Engine::Application app;
    app.SetIsEditor(true);
    Engine::Application::SetCurrent(&app);
    app.SetPersistentDataPath(data.string());
    // Preferences and player data go to the scratch folder, so the edit starts from a fresh first
    // level and does not touch data kept elsewhere.
    Engine::PreferenceStore::Open(data);
    PlayData::ResetFilePath();
    ABTestParameters::ResetParameters();
    {
        // The runtime lives in a block of its own, so that it is destroyed before the preferences
        // are closed and the application is taken away below.
        Engine::Runtime::Options options;
        options.assetsRoot = assets;
        Engine::Runtime runtime(options);
        Engine::LogCapture log;
        Engine::Log::SetEcho(false);
        // Device and UI get the same 540 by 960 size, so that points projected by the camera can
        // be passed on as pointer positions unchanged.
        Engine::Screen::SetDevice({540, 960, 420.0f, {0, 0, 540.0f, 960.0f}});
        Engine::RenderSystem::Current().SetDrawingFrames(false);
        Engine::UI::UiSystem::Current().SetScreenSize({540.0f, 960.0f});
        Engine::Scene* scene = Engine::SceneManager::LoadScene("Main");
        ASSERT_NE(scene, nullptr);
        Engine::SceneManager::SetActiveScene(scene);
        GameManager* gm = GameManager::FindIn(*scene);
        ASSERT_NE(gm, nullptr);
        // The real scene takes its own time to reach play. The wait has a limit, so a game that
        // never gets there fails the test instead of hanging it.
        ASSERT_TRUE(runtime.RunUntil([&] { return gm->GetState() == GameManager::State::Playing; }, kFrame, 60));
        runtime.RunFrames(30, kFrame);
        LevelEditor* editor = gm->GetLevelEditor();
        ASSERT_NE(editor, nullptr) << "the scene's game manager has no level editor";
        ASSERT_NE(editor->HeaderText(), nullptr);
        EXPECT_FALSE(editor->HeaderText()->GetGameObject().ActiveInHierarchy());
        editor->SetInEditMode(true);
        EXPECT_TRUE(editor->HeaderText()->GetGameObject().ActiveInHierarchy());
        // One frame for the colliders added by edit mode to reach the physics world, since the
        // click below has to hit the chest.
        runtime.Frame(kFrame);

        Engine::Camera* camera = Engine::Camera::Main();
        Engine::Transform& level = gm->CurrentLevel()->GetTransform();
        // Reads the transform's position at the moment of the call, so each point is taken right
        // before it is clicked.
        auto screen = [&](const Engine::Transform& t) {
            const Vector3 s = camera->WorldToScreenPoint(t.Position());
            return Vector2(s.x, s.y);
        };
        Engine::UI::EventSystem& events = Engine::UI::EventSystem::Current();
        const Vector2 chest = screen(*level.Find("Objects/Marionette/Chest"));
        events.PointerDown(chest);
        events.PointerUp(chest);
        ASSERT_NE(level.Find("Rope3"), nullptr) << "the click added no rope";
        const Vector3 before = level.Find("Rope1")->LocalPosition();
        const Vector2 anchor = screen(*level.Find("Rope1"));
        events.PointerDown(anchor);
        // Five moves of 8 pixels reach the 40 at which the pointer is released.
        for (int i = 1; i <= 5; ++i) events.PointerMove(anchor + Vector2(8.0f * float(i), 0.0f));
        events.PointerUp(anchor + Vector2(40.0f, 0.0f));
        // Copied out because the level goes away with the runtime. The caller compares it with the
        // anchor in the built template.
        movedAnchor = level.Find("Rope1")->LocalPosition();
        ASSERT_GT(movedAnchor.x, before.x + 0.05f) << "the anchor did not move";
        runtime.RunFrames(10, kFrame);

        std::vector<std::string> problems;
        const auto saved = Content::DesignOfLevel(*editor->LevelTemplate(), gm->CurrentLevel(), problems);
        ASSERT_TRUE(saved) << (problems.empty() ? "" : problems.front());
        EXPECT_EQ(Content::WriteLevelDesign(*saved, design), "");
    }
    Engine::Log::SetEcho(true);
    Engine::PreferenceStore::Close();
    Engine::Application::SetCurrent(nullptr);
}

TEST_F(RoundTripTest, AnEditSurvivesTheContentBuildTheBakeAndValidation) {
    const fs::path assets = TANGLET_TEST_ASSETS_DIR;
    // A hat, a balloon, a watering can: saved unedited.
    const std::vector<std::string> unedited = {"Level_003", "Level_005", "Level_006"};
    for (const std::string& level : unedited)
        ASSERT_EQ(Run("tanglet-author", "save Levels/" + level + " --assets " + assets.string() + " --out " +
                                            (dir / "designs" / level).string() + ".json"),
                  0);
    Vector3 moved{0.0f};
    EditAndSave(assets, dir / "data", dir / "designs" / "Level_001.json", moved);
    // An ASSERT inside EditAndSave only returns from that function, so the test has to stop here
    // by itself.
    if (HasFatalFailure()) return;

    const fs::path built = dir / "assets";
    ASSERT_EQ(Run("tanglet-content", "--levels " + (dir / "designs").string() + " --assets " + built.string()), 0);
    // The shipped templates are baked, so the comparison below can only match after this step.
    ASSERT_EQ(Run("tanglet-author", "bake LevelTables/Gimmick_50 --assets " + built.string()), 0);
    for (const std::string& level : unedited) {
        const std::string file = "Levels/" + level + ".json";
        EXPECT_EQ(ReadFile(built / file), ReadFile(assets / file)) << file << " does not build back to itself";
    }
    // A table with just the edited level, so validation is about the edit alone. The stream is a
    // temporary that closes at the end of the statement, so the file is complete before the next
    // program reads it.
    std::ofstream(built / "LevelTables" / "Edited.json")
        << R"({"type": "LevelTable", "_levelMetaDataList": [{"loadPath": "Levels/Level_001", "guid": "e"}]})";
    EXPECT_EQ(Run("tanglet-author", "validate Edited --orders 2 --assets " + built.string()), 0);

    Engine::Runtime::Options options;
    options.assetsRoot = built;
    // A second runtime, now on the built assets, so that the level loaded below is the new one and
    // not the shipped one.
    Engine::Runtime runtime(options);
    const auto level = Engine::Resources::Load<Engine::Template>("Levels/Level_001");
    ASSERT_TRUE(level);
    const Engine::Transform& root = level->Root()->GetTransform();
    const Engine::Transform* added = root.Find("Rope3");
    ASSERT_NE(added, nullptr);
    const auto* joint = added->GetComponent<Engine::SpringJoint>();
    ASSERT_NE(joint->ConnectedBody(), nullptr);
    EXPECT_EQ(joint->ConnectedBody()->GetGameObject().Name(), "Chest");
    // Exact again: the anchor has gone from the stage through the design, the build and the bake
    // without any rounding.
    EXPECT_EQ(root.Find("Rope1")->LocalPosition(), moved);
    const Level* edited = level->Root()->GetComponent<Level>();
    EXPECT_FALSE(edited->StartPositions().empty()) << "not baked";
    // The added rope is one to keep, so the surplus list still holds Rope1 alone, although its
    // anchor was moved.
    ASSERT_EQ(edited->SurplusRopes().size(), 1u);
    EXPECT_EQ(edited->SurplusRopes()[0]->GetGameObject().Name(), "Rope1");
}

}  // namespace
}  // namespace Tanglet::Testing
