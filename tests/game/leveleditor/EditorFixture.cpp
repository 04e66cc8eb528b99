// The level editor wired into the game tests' scene (see EditorFixture.h).

#include "engine/core/FieldTraits.h"
#include "tests/game/leveleditor/EditorFixture.h"

#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/ui/Text.h"

namespace Tanglet::Testing {

// Hangs an editor object with its header under the game manager, with the authoring environment
// switched on before any test starts the game.
void EditorTest::SetUp() {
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
    // The field is set the way a scene file would set it: 1 is an id local to this call, which the
    // context resolves to the editor.
    ctx.ids = {{1, editor}};
    ASSERT_TRUE(gm->Type().LoadFields(gm, {{"_levelEditor", 1}}, ctx, ""));
}

}  // namespace Tanglet::Testing
