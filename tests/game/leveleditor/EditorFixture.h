#pragma once
// The game scene's fixture with a level editor wired to the game manager, as
// the scene "Main" carries it, inside the authoring environment.

#include "tests/game/GameFixture.h"

#include "game/leveleditor/LevelEditor.h"

#include <memory>

namespace Engine::UI {
class Text;
}

namespace Tanglet::Testing {

class EditorTest : public GameTest {
protected:
    LevelEditor* editor = nullptr;
    Engine::UI::Text* header = nullptr;
    std::shared_ptr<Engine::Template> ropeTemplate;

    void SetUp() override;
};

}  // namespace Tanglet::Testing
