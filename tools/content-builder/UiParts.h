#pragma once
// The interface builders' shared pieces: rect-transform nodes on the "UI"
// layer, sprites from the interface atlas, localised labels and buttons that
// tint their face. The in-game interface and My Room are built from these, so
// a change of look reaches both.

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <memory>
#include <string>

namespace Engine::UI {
class SpriteAtlas;
}

namespace Tanglet::Content::UiParts {

// The interface atlas (written by the atlas builder first); null when missing.
std::shared_ptr<Engine::UI::SpriteAtlas> InterfaceAtlas();

// Where a node sits in its parent (reference pixels).
struct Placement {
    Engine::Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    Engine::Vector2 position{0.0f};
    Engine::Vector2 size{100.0f, 100.0f};
};

inline Placement At(Engine::Vector2 anchor, Engine::Vector2 position, Engine::Vector2 size,
                    Engine::Vector2 pivot = {0.5f, 0.5f}) {
    return {anchor, anchor, pivot, position, size};
}
inline Placement Stretch() { return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}; }

Engine::GameObject* Node(const std::string& name, Engine::GameObject* parent, const Placement& p);

// A sprite of the interface atlas on `go`.
Engine::UI::Image& AddSprite(Engine::GameObject& go, const char* sprite,
                             const Engine::Color& color = Engine::Color::White(), bool raycast = false);

// A single-line label; with `japanese` it follows the language setting.
Engine::UI::Text& AddLabel(Engine::GameObject& go, const std::string& english, const std::string& japanese,
                           float size, const Engine::Color& color,
                           Engine::TextAlignment alignment = Engine::TextAlignment::MiddleCenter);

// A button tinting `face`, which becomes its raycast target.
Engine::UI::Button& MakeButton(Engine::GameObject& go, Engine::UI::Image& face, const Engine::Color& disabled);

}  // namespace Tanglet::Content::UiParts
