#pragma once
// The in-game interface of the scene "Main": one overlay canvas (reference
// 1080 x 1920) with the cutting surface, both result panels, the in-game
// bar inside a safe-area panel (goal thumbnail, level number, gem counter,
// retry) and the tutorial hand on top.

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <vector>

namespace Tanglet::Content {

// What the game manager and the entry component are wired to.
struct Interface {
    Engine::GameObject* canvasObject = nullptr;
    Engine::Component* canvas = nullptr;
    Engine::UI::CanvasScaler* scaler = nullptr;
    Engine::Component* userInput = nullptr;  // null while the type is not built in
    Engine::UI::CanvasGroup* uiGroup = nullptr;
    Engine::UI::CanvasGroup* resultGroup = nullptr;
    Engine::UI::CanvasGroup* resultGroupNoMyRoom = nullptr;
    std::vector<Engine::UI::Button*> nextButtons;
    Engine::UI::Button* myRoomButton = nullptr;
    Engine::GameObject* myRoomBadge = nullptr;
    Engine::UI::RectTransform* retryButton = nullptr;
    Engine::UI::RawImage* goalImage = nullptr;
    Engine::UI::Text* levelText = nullptr;
    Engine::Component* gemDisplay = nullptr;
    Engine::GameObject* hand = nullptr;
};

// Builds the canvas under parent; the atlas must have been written first.
Interface BuildInterface(Engine::GameObject* parent);

}  // namespace Tanglet::Content
