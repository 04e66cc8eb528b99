#pragma once
// Building blocks for what the stand-in SDKs draw over the game (full-screen
// ads, the banner, the mediation debugger, dialogs): overlay canvases laid
// out in units of a 1080-wide portrait screen, and elements placed by anchor
// fractions of their parent. Everything is plain engine UI, so it draws in
// the window, shows in headless screenshots and takes pointer presses.

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/render/Font.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <string>

namespace Sdk::Ui {

// Canvas units per screen width.
inline constexpr float kReferenceWidth = 1080.0f;

// A root object with an overlay canvas drawn above lower sorting orders.
Engine::GameObject& MakeOverlayCanvas(const char* name, int sortingOrder);

// Objects are made in the parent's scene; with `detached`, outside any scene
// and without lifecycle callbacks, for building templates.

// A child rectangle spanning the anchor box (fractions of the parent),
// grown by `inset` canvas units on every side when positive and shrunk when negative.
Engine::UI::RectTransform& MakeRect(Engine::Transform& parent, const char* name, Engine::Vector2 anchorMin,
                                    Engine::Vector2 anchorMax, float inset = 0, bool detached = false);
// A fixed-size rectangle centred on an anchor point of the parent.
Engine::UI::RectTransform& MakeBox(Engine::Transform& parent, const char* name, Engine::Vector2 anchor,
                                   Engine::Vector2 size, Engine::Vector2 offset = {0, 0}, bool detached = false);

Engine::UI::Image& AddImage(Engine::UI::RectTransform& rect, const Engine::Color& color, bool raycastTarget = true);
Engine::UI::Text& AddText(Engine::UI::RectTransform& rect, std::string text, float fontSize, const Engine::Color& color,
                          Engine::TextAlignment alignment = Engine::TextAlignment::MiddleCenter);
// An image that clicks, with a centred caption.
Engine::UI::Button& AddButton(Engine::UI::RectTransform& rect, const Engine::Color& color, std::string caption,
                              float fontSize, const Engine::Color& captionColor);

// The rectangle's screen rectangle (pixels, origin bottom-left) as last laid out.
Engine::Rect ScreenRect(Engine::UI::RectTransform& rect);

}  // namespace Sdk::Ui
