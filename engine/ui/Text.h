#pragma once
// Text: a UTF-8 string laid out in the rectangle with the UI system's font
// (Latin faces first, CJK behind them). The font size is in canvas units, so
// text grows with the canvas scale. Text is laid out axis-aligned on the
// screen: a rotated element's text does not turn.

#include "engine/render/Font.h"
#include "engine/ui/Graphic.h"

#include <string>

namespace Engine::UI {

class Text : public Graphic {
    TANGLET_COMPONENT(Text)
public:
    template <class Self> static void DeclareFields(FieldList<Self>& f) {
        Graphic::DeclareFields(f);
        f("text", &Text::_text);
        f("fontSize", &Text::_fontSize);
        f("alignment", &Text::_alignment);
        f("wrap", &Text::_wrap);
    }

    const std::string& GetText() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size) { _fontSize = size; }
    TextAlignment Alignment() const { return _alignment; }
    void SetAlignment(TextAlignment a) { _alignment = a; }
    bool Wrap() const { return _wrap; }
    void SetWrap(bool wrap) { _wrap = wrap; }
    // A font for this text only (borrowed); null: the UI system's default.
    void SetFont(Font* font) { _font = font; }

    void Draw(GraphicDrawContext& ctx) override;

private:
    std::string _text;
    float _fontSize = 14.0f;
    TextAlignment _alignment = TextAlignment::UpperLeft;
    bool _wrap = true;
    Font* _font = nullptr;
};

}  // namespace Engine::UI
