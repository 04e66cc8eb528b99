/*
 * Builds interface objects in two stages: Node creates the object with its rect, then the other
 * functions add components to an object the caller passes in. Sprites all come from the single
 * atlas held by InterfaceAtlas. A button needs its face image made beforehand, and that image may
 * sit on a different object.
 */
#include "tools/content-builder/UiParts.h"

#include "engine/core/Resources.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "game/LocalizedText.h"
#include "tools/content-builder/Authoring.h"
#include "tools/content-builder/UiAtlasBuilder.h"

#include <nlohmann/json.hpp>

namespace Tanglet::Content::UiParts {

using namespace Engine;
using namespace Engine::UI;
using Image = Engine::UI::Image;

std::shared_ptr<SpriteAtlas> InterfaceAtlas() {
    // Loaded once, on the first call; a null result is kept too, so the atlas must be written
    // before anything here asks for it.
    static std::shared_ptr<SpriteAtlas> atlas = Resources::Load<SpriteAtlas>(UiSprites::kAtlas);
    return atlas;
}

GameObject* Node(const std::string& name, GameObject* parent, const Placement& p) {
    GameObject* go = NewObject(name, parent);
    go->SetLayer(5);  // "UI"
    auto& rect = go->AddComponent<RectTransform>();
    rect.SetAnchorMin(p.anchorMin);
    rect.SetAnchorMax(p.anchorMax);
    rect.SetPivot(p.pivot);
    rect.SetAnchoredPosition(p.position);
    rect.SetSizeDelta(p.size);
    return go;
}

Image& AddSprite(GameObject& go, const char* sprite, const Color& color, bool raycast) {
    auto& image = go.AddComponent<Image>();
    image.SetSprite(InterfaceAtlas(), sprite);
    image.SetColor(color);
    image.SetRaycastTarget(raycast);
    return image;
}

Text& AddLabel(GameObject& go, const std::string& english, const std::string& japanese, float size,
               const Color& color, TextAlignment alignment) {
    auto& text = go.AddComponent<Text>();
    text.SetText(english);
    text.SetFontSize(size);
    text.SetColor(color);
    text.SetAlignment(alignment);
    text.SetWrap(false);
    text.SetRaycastTarget(false);
    // Without Japanese text no LocalizedText is added, and the label keeps its English string.
    if (!japanese.empty()) {
        auto& localized = go.AddComponent<LocalizedText>();
        SetFields(localized, {{"_english", english}, {"_japanese", japanese}});
    }
    return text;
}

Button& MakeButton(GameObject& go, Image& face, const Color& disabled) {
    // AddSprite leaves raycasts off by default, so the face has to be switched on here.
    face.SetRaycastTarget(true);
    auto& button = go.AddComponent<Button>();
    button.SetTargetGraphic(&face);
    // Edits a copy of the button's colours, so fields not set below keep their existing values.
    ColorBlock colors = button.Colors();
    colors.normalColor = Color::White();
    colors.highlightedColor = Color::White();
    colors.pressedColor = Color{0.86f, 0.8f, 0.83f, 1.0f};
    colors.disabledColor = disabled;
    colors.fadeDuration = 0.08f;
    button.SetColors(colors);
    return button;
}

}  // namespace Tanglet::Content::UiParts
