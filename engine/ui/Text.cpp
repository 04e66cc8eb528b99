/*
 * Draws a string into its rectangle's screen box, with its own font if set and the context's
 * otherwise. Without a font, text or visible colour it adds nothing to the draw list.
 */
#include "engine/ui/Text.h"

#include "engine/core/FieldTraits.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Engine::UI {

TANGLET_REGISTER_COMPONENT(Text)

void Text::Draw(GraphicDrawContext& ctx) {
    Font* font = _font ? _font : ctx.font;
    if (!font || _text.empty()) return;
    const Color color = FinalColor(ctx.groupAlpha);
    if (color.a <= 0.0f) return;
    // The screen box around the world corners; the vertical world scale turns canvas units into pixels.
    const auto corners = GetRectTransform().GetWorldCorners();
    // All four corners count, since a rotated rectangle's extremes can lie at any of them.
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vector3& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    // A font size of 14 under a world scale of 2 is drawn at 28 pixels.
    const float scale = glm::length(GetTransform().TransformVector({0.0f, 1.0f, 0.0f}));
    TextStyle style;
    style.size = _fontSize * scale;
    style.color = color;
    style.alignment = _alignment;
    style.wrap = _wrap;
    if (style.size <= 0.0f) return;
    font->Draw(ctx.list, _text, {minX, minY, maxX - minX, maxY - minY}, style);
}

}  // namespace Engine::UI
