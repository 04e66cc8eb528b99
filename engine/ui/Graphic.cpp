/*
 * Does the shared work of canvas elements: keeps a RectTransform on the object, fades a tint over
 * the stored colour, tests pointer hits and turns local geometry into vertices. With a positive
 * duration CrossFadeColor only records the fade; Update then moves the tint until it reaches the
 * target. Drawing code takes its colour from FinalColor and passes a shape to EmitQuad or Emit,
 * which append to the context's list.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ComponentLookup.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

void Graphic::Awake() {
    if (!GetGameObject().GetComponent<RectTransform>()) GetGameObject().AddComponent<RectTransform>();
}

RectTransform& Graphic::GetRectTransform() const {
    RectTransform* r = Detail::FindExact<RectTransform>(GetGameObject());
    // Added on demand, so the returned reference is valid even if Awake has not run yet.
    if (!r) r = &GetGameObject().AddComponent<RectTransform>();
    return *r;
}

Canvas* Graphic::GetCanvas() const {
    // The walk continues to the top and the last canvas found wins, so the outermost canvas is
    // returned, not the nearest.
    Canvas* root = nullptr;
    for (const Transform* t = &GetTransform(); t; t = t->Parent())
        if (Canvas* c = Detail::FindExact<Canvas>(t->GetGameObject())) root = c;
    return root;
}

void Graphic::CrossFadeColor(const Color& target, float duration) {
    if (duration <= 0.0f) {
        // Setting the duration to 0 below also ends a running fade, because Update then returns
        // early.
        _tint = _tintFrom = _tintTo = target;
        _tintDuration = 0;
        return;
    }
    // Starts from the tint shown now, so interrupting a fade causes no jump.
    _tintFrom = _tint;
    _tintTo = target;
    _tintElapsed = 0;
    _tintDuration = duration;
}

void Graphic::Update() {
    if (_tintDuration <= 0.0f) return;
    _tintElapsed += Time::UnscaledDeltaTime();
    // The end value is assigned exactly, which keeps the Lerp factor below 1: 0.15 s into a 0.2 s
    // fade it is 0.75.
    if (_tintElapsed >= _tintDuration) {
        _tint = _tintTo;
        _tintDuration = 0;
    } else {
        _tint = Lerp(_tintFrom, _tintTo, _tintElapsed / _tintDuration);
    }
}

Color Graphic::FinalColor(float groupAlpha) const {
    Color c = _color * _tint;
    c.a *= groupAlpha;
    return c;
}

bool Graphic::Raycast(Vector2 screenPoint) const {
    Vector2 local;
    // The test runs in local space, so a rotated or scaled element is still checked against a
    // plain rectangle.
    return RectTransformUtility::ScreenPointToLocalPoint(GetTransform(), screenPoint, local) &&
           GetRectTransform().GetRect().Contains(local);
}

void Graphic::Emit(GraphicDrawContext& ctx, TextureHandle texture, const Vector2* positions, const Vector2* uvs,
                   size_t vertexCount, const uint32_t* indices, size_t indexCount, const Color& color) const {
    if (vertexCount == 0 || indexCount == 0) return;
    const Matrix4x4& m = GetTransform().LocalToWorldMatrix();
    const Rgba8 rgba = ToRgba8(color);
    ctx.list.SetState(texture);
    // Small fixed batches keep this free of allocations.
    constexpr size_t kBatch = 64;
    UiVertex vertices[kBatch];
    if (vertexCount <= kBatch) {
        for (size_t i = 0; i < vertexCount; ++i) {
            const Vector4 p = m * Vector4(positions[i], 0.0f, 1.0f);
            vertices[i] = {{p.x, p.y}, uvs[i], rgba};
        }
        ctx.list.AddTriangles(vertices, vertexCount, indices, indexCount);
        return;
    }
    // More than 64 vertices do not fit the stack batch, so this path allocates.
    std::vector<UiVertex> many(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i) {
        const Vector4 p = m * Vector4(positions[i], 0.0f, 1.0f);
        many[i] = {{p.x, p.y}, uvs[i], rgba};
    }
    ctx.list.AddTriangles(many.data(), vertexCount, indices, indexCount);
}

void Graphic::EmitQuad(GraphicDrawContext& ctx, TextureHandle texture, const Rect& local, Vector2 uv0, Vector2 uv1,
                       const Color& color) const {
    if (local.width <= 0.0f || local.height <= 0.0f) return;
    const Vector2 positions[4] = {{local.x, local.y},
                                  {local.x, local.y + local.height},
                                  {local.x + local.width, local.y + local.height},
                                  {local.x + local.width, local.y}};
    const Vector2 uvs[4] = {{uv0.x, uv0.y}, {uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y}};
    // Two triangles share the diagonal from corner 0 to corner 2; positions and uvs must keep the
    // same corner order.
    static constexpr uint32_t kIndices[6] = {0, 1, 2, 0, 2, 3};
    Emit(ctx, texture, positions, uvs, 4, kIndices, 6, color);
}

}  // namespace Engine::UI
