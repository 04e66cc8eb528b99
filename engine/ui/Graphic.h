#pragma once
// Graphic: the base of everything a canvas draws (images, raw images, text).
// It owns a colour and a raycast-target switch; a control's colour tint is a
// separate multiplier, so tinting never overwrites the stored colour.
// Drawing turns the element's local geometry into screen-pixel triangles in
// the canvas's UiDrawList.

#include "engine/core/Math.h"
#include "engine/core/Registration.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/UiDrawList.h"

#include <cstddef>
#include <cstdint>

namespace Engine {
class Font;
}

namespace Engine::UI {

class Canvas;
class RectTransform;

// What a graphic needs while a canvas draws it.
struct GraphicDrawContext {
    UiDrawList& list;
    float groupAlpha = 1.0f;  // product of the canvas groups above
    Font* font = nullptr;     // null without a renderer
};

class Graphic : public Component {
public:
    template <class Self> static void DeclareFields(FieldList<Self>& f) {
        f("color", &Graphic::_color);
        f("raycastTarget", &Graphic::_raycastTarget);
    }

    const Color& GetColor() const { return _color; }
    void SetColor(const Color& c) { _color = c; }
    float Alpha() const { return _color.a; }
    void SetAlpha(float a) { _color.a = a; }
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool on) { _raycastTarget = on; }

    // The tint that controls lay over the colour; moves there over duration
    // seconds of unscaled time (0: at once).
    void CrossFadeColor(const Color& target, float duration);
    const Color& TintColor() const { return _tint; }
    // Colour and tint times the group alpha: what the vertices get.
    Color FinalColor(float groupAlpha) const;

    RectTransform& GetRectTransform() const;
    // The root canvas that draws this graphic; null outside any canvas.
    Canvas* GetCanvas() const;

    // Whether the pointer at this screen point hits the graphic (inside its
    // rectangle); the canvas has laid it out before asking.
    virtual bool Raycast(Vector2 screenPoint) const;
    // Appends the graphic's triangles, screen pixels.
    virtual void Draw(GraphicDrawContext& ctx) = 0;

    void Awake() override;
    void Update() override;

protected:
    // Transforms local positions (the RectTransform's space) to the screen and appends them.
    void Emit(GraphicDrawContext& ctx, TextureHandle texture, const Vector2* positions, const Vector2* uvs,
              size_t vertexCount, const uint32_t* indices, size_t indexCount, const Color& color) const;
    void EmitQuad(GraphicDrawContext& ctx, TextureHandle texture, const Rect& local, Vector2 uv0, Vector2 uv1,
                  const Color& color) const;

private:
    Color _color = Color::White();
    bool _raycastTarget = true;

    Color _tint = Color::White();
    Color _tintFrom = Color::White();
    Color _tintTo = Color::White();
    float _tintElapsed = 0;   // seconds
    float _tintDuration = 0;  // seconds; 0: no fade running
};

}  // namespace Engine::UI
