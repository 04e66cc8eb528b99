// The game's furniture tables and the scene "MyRoom" as the content builder
// wrote them.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"
#include "engine/core/Resources.h"
#include "engine/ui/SpriteAtlas.h"
#include "game/myroom/FurnitureButton.h"
#include "game/myroom/FurnitureTable.h"
#include "game/myroom/MyRoomManager.h"

#include <gtest/gtest.h>

#include <set>

namespace Tanglet::Testing {
namespace {

// Loads the built furniture tables, the room scene and the sprite atlas through a runtime rooted
// at the test assets, and checks that they fit together. The link between them is the piece's
// name: it finds the object in the scene and, behind a prefix, the sprite in the atlas. A renamed
// piece in one place therefore shows up here as a missing object or sprite.
std::vector<std::string> FurnitureNames(const std::vector<FurnitureData>& list) {
    std::vector<std::string> names;
    for (const FurnitureData& d : list) names.push_back(d.name);
    return names;
}

class MyRoomContent : public ::testing::Test {
protected:
    // The lambda is called on the spot to fill the options, since a member initializer takes a
    // single expression. The runtime is declared before the log, so it is built first and
    // destroyed last.
    Engine::Runtime runtime{[] {
        Engine::Runtime::Options o;
        o.assetsRoot = TANGLET_TEST_ASSETS_DIR;
        return o;
    }()};
    Engine::LogCapture log;
};

TEST_F(MyRoomContent, VersionsOneAndTwoExistAndAMissingVersionIsNone) {
    auto v1 = FurnitureTable::Load(1);
    auto v2 = FurnitureTable::Load(2);
    ASSERT_TRUE(v1);
    ASSERT_TRUE(v2);
    EXPECT_FALSE(FurnitureTable::Load(7));
    EXPECT_GE(v1->List().size(), 12u);
    EXPECT_TRUE(v1->Problems().empty());
    EXPECT_TRUE(v2->Problems().empty());
    // The same pieces, in another order.
    std::set<std::string> n1, n2;
    for (const auto& d : v1->List()) n1.insert(d.name);
    for (const auto& d : v2->List()) n2.insert(d.name);
    // Sets drop order and repetition, so this compares which names occur; the vectors in the next
    // check keep the order.
    EXPECT_EQ(n1, n2);
    EXPECT_NE(FurnitureNames(v1->List()), FurnitureNames(v2->List()));
    // Prices rise along version 1; two first clears (100 gems) buy the first.
    for (size_t i = 1; i < v1->List().size(); ++i) EXPECT_GT(v1->List()[i].cost, v1->List()[i - 1].cost);
    // One clear brings 50 gems, so a price above 50 and up to 100 takes exactly two.
    EXPECT_GT(v1->List()[0].cost, 50);
    EXPECT_LE(v1->List()[0].cost, 100);
}

TEST_F(MyRoomContent, TheSceneHasEveryPieceOfBothTablesHiddenUntilBought) {
    Engine::RenderSystem::Current().SetDrawingFrames(false);
    Engine::Scene* scene = Engine::SceneManager::LoadScene("MyRoom");
    ASSERT_TRUE(scene);
    ASSERT_FALSE(scene->GetRootGameObjects().empty());
    // The manager has to sit on the scene's first root object, or this lookup finds nothing.
    MyRoomManager* room = scene->GetRootGameObjects().front()->GetComponent<MyRoomManager>();
    ASSERT_TRUE(room);
    EXPECT_EQ(room->FurnitureButtons().size(), 3u);
    ASSERT_TRUE(room->Camera());
    EXPECT_TRUE(room->Camera()->Camera());
    auto atlas = Engine::Resources::Load<Engine::UI::SpriteAtlas>("UI/FurnitureAtlas");
    ASSERT_TRUE(atlas);
    // Both versions share one scene and one atlas, so each table is checked against the same
    // objects.
    for (int version : {1, 2}) {
        auto table = FurnitureTable::Load(version);
        ASSERT_TRUE(table);
        for (const FurnitureData& piece : table->List()) {
            Engine::GameObject* object = room->FindFurniture(piece.name);
            ASSERT_TRUE(object) << piece.name;
            // Initialize has not been called with a record here, so this is the state stored in
            // the scene.
            EXPECT_FALSE(object->ActiveSelf()) << piece.name;
            EXPECT_TRUE(atlas->FindSprite(FurnitureButton::kSpritePrefix + piece.name)) << piece.name;
        }
    }
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
}

}  // namespace
}  // namespace Tanglet::Testing
