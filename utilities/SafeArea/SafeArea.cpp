#include "engine/core/FieldTraits.h"
#include "utilities/SafeArea/SafeArea.h"

#include "engine/core/Application.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"

namespace Tanglet {

TANGLET_REGISTER_COMPONENT(SafeArea)

void SafeArea::Awake() { _rectTransform = GetComponent<Engine::UI::RectTransform>(); }

void SafeArea::AnchorsFor(const Engine::Rect& safeArea, float displayWidth, float displayHeight,
                          Engine::Vector2& anchorMin, Engine::Vector2& anchorMax) {
    const float inverseWidth = 1.0f / displayWidth;
    const float inverseHeight = 1.0f / displayHeight;
    anchorMin = {safeArea.x * inverseWidth, safeArea.y * inverseHeight};
    anchorMax = {(safeArea.x + safeArea.width) * inverseWidth, (safeArea.y + safeArea.height) * inverseHeight};
}

void SafeArea::Update() {
    if (Engine::Application::Current().IsEditor() || !_rectTransform) return;
    const Engine::Rect safe = Engine::Screen::SafeArea();
    if (safe == _lastSafeArea) return;
    _lastSafeArea = safe;
    // The safe area comes in the screen's present pixels, which follow the
    // render resolution; the display size must be in the same pixels or the
    // panel would shrink whenever the resolution is lowered.
    const float width = static_cast<float>(Engine::Screen::Width());
    const float height = static_cast<float>(Engine::Screen::Height());
    Engine::Vector2 anchorMin, anchorMax;
    AnchorsFor(safe, width, height, anchorMin, anchorMax);
    _rectTransform->SetAnchorMin(anchorMin);
    _rectTransform->SetAnchorMax(anchorMax);
}

}  // namespace Tanglet
