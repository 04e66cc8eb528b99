#pragma once
// The game scene's fixture with a level editor wired to the game manager, as
// the scene "Main" carries it, inside the authoring environment.

#include "tests/game/GameFixture.h"

#include "engine/ui/Text.h"
#include "game/leveleditor/LevelEditor.h"

namespace Tanglet::Testing {

class EditorTest : public GameTest {
protected:
    LevelEditor* editor = nullptr;
    Engine::UI::Text* header = nullptr;
    std::shared_ptr<Engine::Template> ropeTemplate;

    void SetUp() override {
        GameTest::SetUp();
        app.SetIsEditor(true);
        auto* editorObject = new GameObject("Level Editor", &gm->GetTransform());
        auto* headerObject = new GameObject("Header", &editorObject->GetTransform());
        header = &headerObject->AddComponent<Engine::UI::Text>();
        editor = &editorObject->AddComponent<LevelEditor>();
        ropeTemplate = Engine::Resources::Load<Engine::Template>("Templates/Rope");
        ASSERT_TRUE(ropeTemplate);
        editor->SetReferences(header, ropeTemplate);
        Engine::LoadContext ctx;
        ctx.ids = {{1, editor}};
        ASSERT_TRUE(gm->Type().LoadFields(gm, {{"_levelEditor", 1}}, ctx, ""));
    }
};

}  // namespace Tanglet::Testing
