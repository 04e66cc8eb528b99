/*
 * Checks the built scene from two sides. The wiring test parses the JSON text itself and looks
 * components up by type name, so it needs no engine runtime. The other two construct a Runtime,
 * load the scene by name through SceneManager and inspect the live objects: one compares rig
 * positions, layer masks and camera depths, the other resolves sprite names against their atlases.
 * The tests share no state, and in the loading tests the Runtime is constructed before LoadScene
 * is called.
 */
#include "engine/core/FieldTraits.h"
// The scene "Main" as the content builder wrote it under assets/: it loads
// without a complaint, every reference the game manager and the entry
// component need is set, and the goal image's arrangement holds (the maker
// stands to the goal camera's rig as the play position to the main camera's
// rig, and each camera draws its own layers). Nothing is started: no frame runs.

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteAtlas.h"
#include "game/GoalImageMaker.h"
#include "game/Studio.h"

#include <gtest/gtest.h>

#include <fstream>

namespace Tanglet::Testing {
namespace {

using Engine::GameObject;
using Engine::Vector3;

// Adjacent string literals are joined at compile time, so the assets macro has to expand to a
// quoted literal, not to a variable.
const char* const kScene = TANGLET_TEST_ASSETS_DIR "/Scenes/Main.json";

Engine::Json ReadScene() {
    std::ifstream in(kScene);
    return Engine::Json::parse(in);
}

// Depth-first search: an object's own components are tried before its children, and the first
// match wins. The result points into the document passed in, so that document must outlive it;
// nullptr means the type occurs nowhere below this object.
const Engine::Json* FindComponent(const Engine::Json& object, const std::string& type) {
    if (object.contains("components"))
        for (const auto& c : object["components"])
            if (c.value("type", "") == type) return &c;
    if (object.contains("children"))
        for (const auto& child : object["children"])
            if (const Engine::Json* found = FindComponent(child, type)) return found;
    return nullptr;
}

TEST(MainScene, GameManagerAndEntryAreWiredToEveryPartOfTheScene) {
    const Engine::Json scene = ReadScene();
    const Engine::Json* manager = nullptr;
    const Engine::Json* entry = nullptr;
    for (const auto& root : scene["objects"]) {
        if (!manager) manager = FindComponent(root, "GameManager");
        if (!entry) entry = FindComponent(root, "Main");
    }
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(entry, nullptr);
    // References are stored as integer numbers, so a null or absent field fails here. The number
    // is not followed to its target. The contains() test comes first because the const lookup must
    // not be made with a missing key.
    for (const char* field :
         {"_canvas", "_levelContainer", "_hand", "_userInput", "_trailRenderer", "_goalImageMaker", "_retryButton",
          "_goalImage", "_uiGroup", "_resultGroup", "_resultGroupNoMyRoom", "_myRoomButtonBadge", "_studio1",
          "_studio2", "_gemDisplay", "_myRoomButton", "_levelText"})
        EXPECT_TRUE(manager->contains(field) && (*manager)[field].is_number_integer()) << field;
    // The template is named by a path string, unlike the integer references above.
    EXPECT_EQ(manager->value("_levelCompleteTemplate", ""), "Templates/LevelComplete");
    ASSERT_TRUE(manager->contains("_nextButtons"));
    EXPECT_EQ((*manager)["_nextButtons"].size(), 2u);
    for (const char* field : {"_mainCamera", "_gameManager", "_canvasScaler"})
        EXPECT_TRUE(entry->contains(field) && (*entry)[field].is_number_integer()) << field;
}

TEST(MainScene, LoadsAndKeepsTheGoalImageArrangement) {
    Engine::Runtime runtime;
    // The capture has to exist before the load, or messages logged while loading would not be
    // counted below.
    Engine::LogCapture log;
    Engine::Log::SetEcho(false);
    Engine::Scene* scene = Engine::SceneManager::LoadScene("Main");
    Engine::Log::SetEcho(true);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0u);

    // The first maker found is kept, while studios are collected in hierarchy order, which the
    // index checks below rely on: studios[0] is the play position.
    GoalImageMaker* maker = nullptr;
    std::vector<Studio*> studios;
    Engine::Camera* main = nullptr;
    for (GameObject* root : scene->GetRootGameObjects()) {
        if (!maker) maker = root->GetComponentInChildren<GoalImageMaker>(true);
        for (Studio* s : root->GetComponentsInChildren<Studio>(true)) studios.push_back(s);
        for (Engine::Camera* c : root->GetComponentsInChildren<Engine::Camera>(true))
            if (c->IsMainCamera()) main = c;
    }
    ASSERT_NE(maker, nullptr);
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(studios.size(), 2u);
    Engine::Camera* goal = maker->GoalCamera();
    ASSERT_NE(goal, nullptr);

    // Play position and standby 12 units to the side.
    EXPECT_EQ(studios[0]->GetTransform().Position(), Vector3(0.0f));
    EXPECT_EQ(studios[1]->GetTransform().Position(), Vector3(12.0f, 0.0f, 0.0f));
    // maker − goal rig = studio − main rig.
    const Engine::Transform* goalRig = goal->GetTransform().Parent();
    const Engine::Transform* mainRig = main->GetTransform().Parent();
    ASSERT_NE(goalRig, nullptr);
    ASSERT_NE(mainRig, nullptr);
    // With the play studio at the origin this comes down to maker = goal rig − main rig. Moving
    // one of the rigs alone breaks the equality.
    EXPECT_EQ(maker->GetTransform().Position() - goalRig->Position(),
              studios[0]->GetTransform().Position() - mainRig->Position());
    EXPECT_EQ(goal->GetTransform().LocalPosition(), main->GetTransform().LocalPosition());
    // The goal camera's mask must be exactly this one layer, and the main camera's mask must have
    // that bit clear, so neither camera draws the other's layers.
    const uint32_t goalLayer = Engine::Layers::Mask({"GoalImage"});
    EXPECT_EQ(goal->CullingMask(), goalLayer);
    EXPECT_EQ(main->CullingMask() & goalLayer, 0u);
    EXPECT_LT(goal->Depth(), main->Depth());
    EXPECT_EQ(goal->BackgroundColor().a, 0.0f);
    // The studios' silhouettes lie in one plane, which the maker is given.
    ASSERT_NE(studios[0]->Silhouette(), nullptr);
    EXPECT_EQ(studios[0]->Silhouette()->GetTransform().Position().z,
              studios[1]->Silhouette()->GetTransform().Position().z);
}

TEST(MainScene, EveryImageFindsItsSpriteInTheAtlas) {
    Engine::Runtime runtime;
    Engine::Scene* scene = Engine::SceneManager::LoadScene("Main");
    ASSERT_NE(scene, nullptr);
    int sprites = 0;
    for (GameObject* root : scene->GetRootGameObjects())
        for (Engine::UI::Image* image : root->GetComponentsInChildren<Engine::UI::Image>(true)) {
            // Images without a sprite name are legitimate and are not counted.
            if (image->SpriteName().empty()) continue;
            ASSERT_NE(image->Atlas(), nullptr) << image->Name();
            EXPECT_NE(image->Atlas()->FindSprite(image->SpriteName()), nullptr)
                << image->Name() << ": " << image->SpriteName();
            ++sprites;
        }
    // Keeps the test from passing on a scene where the loop found few images or none.
    EXPECT_GT(sprites, 20);
}

}  // namespace
}  // namespace Tanglet::Testing
