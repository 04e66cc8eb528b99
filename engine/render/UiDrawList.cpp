/*
 * Gathers 2D geometry into one vertex array and one index array, cut into commands by texture and
 * clip. SetState just stores the state; Current() opens a command when geometry arrives, so unused
 * state changes leave no empty commands.
 */
#include "engine/render/UiDrawList.h"

namespace Engine {

void UiDrawList::Clear() {
    _vertices.clear();
    _indices.clear();
    _commands.clear();
    _texture = {};
    _clip = {};
}

void UiDrawList::SetState(TextureHandle texture, const Rect& clip) {
    _texture = texture;
    _clip = clip;
}

UiDrawCommand& UiDrawList::Current() {
    // Compared with the last command alone, which keeps the drawing order: textures A, B, A make
    // three commands.
    if (_commands.empty() || _commands.back().texture != _texture || !(_commands.back().clipRect == _clip)) {
        UiDrawCommand c;
        c.texture = _texture;
        c.clipRect = _clip;
        c.firstIndex = static_cast<uint32_t>(_indices.size());
        _commands.push_back(c);
    }
    return _commands.back();
}

void UiDrawList::AddQuad(const Rect& r, const Vector2& uv0, const Vector2& uv1, const Color& color) {
    // The reference stays valid below because _commands does not grow again before the next
    // Current() call.
    UiDrawCommand& cmd = Current();
    const uint32_t base = static_cast<uint32_t>(_vertices.size());
    const Rgba8 c = ToRgba8(color);
    _vertices.push_back({{r.x, r.y}, {uv0.x, uv0.y}, c});
    _vertices.push_back({{r.x + r.width, r.y}, {uv1.x, uv0.y}, c});
    _vertices.push_back({{r.x + r.width, r.y + r.height}, {uv1.x, uv1.y}, c});
    _vertices.push_back({{r.x, r.y + r.height}, {uv0.x, uv1.y}, c});
    // Two triangles share the diagonal from corner 0 to corner 2; base 8 gives 8, 9, 10 and 8, 10,
    // 11.
    _indices.insert(_indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    cmd.indexCount += 6;
}

void UiDrawList::AddTriangles(const UiVertex* vertices, size_t vertexCount, const uint32_t* indices,
                              size_t indexCount) {
    UiDrawCommand& cmd = Current();
    const uint32_t base = static_cast<uint32_t>(_vertices.size());
    _vertices.insert(_vertices.end(), vertices, vertices + vertexCount);
    for (size_t i = 0; i < indexCount; ++i) _indices.push_back(base + indices[i]);
    cmd.indexCount += static_cast<uint32_t>(indexCount);
}

uint32_t UiDrawList::AddVertices(const UiVertex* vertices, size_t count) {
    // Opens no command. The base holds until Clear(), so commands with different textures can
    // index the same vertices.
    const uint32_t base = static_cast<uint32_t>(_vertices.size());
    _vertices.insert(_vertices.end(), vertices, vertices + count);
    return base;
}

void UiDrawList::AddIndices(const uint32_t* indices, size_t count, uint32_t base) {
    UiDrawCommand& cmd = Current();
    for (size_t i = 0; i < count; ++i) _indices.push_back(base + indices[i]);
    cmd.indexCount += static_cast<uint32_t>(count);
}

}  // namespace Engine
