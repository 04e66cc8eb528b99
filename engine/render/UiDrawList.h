#pragma once
// 2D draw data for the overlay: textured, coloured triangles in screen
// pixels (origin bottom-left), batched into commands that share a texture
// and a clip rectangle. Sprites, text and the developer overlay all end here.

#include "engine/render/Bitmap.h"
#include "engine/render/RenderTypes.h"

#include <vector>

namespace Engine {

struct UiVertex {
    Vector2 position;  // screen pixels
    Vector2 uv;
    Rgba8 color;  // multiplies the texture
};

struct UiDrawCommand {
    TextureHandle texture;  // none: plain white
    Rect clipRect;          // screen pixels; zero size means no clipping
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

class UiDrawList {
public:
    void Clear();
    // Starts a new command when the texture or clip differs from the last.
    void SetState(TextureHandle texture, const Rect& clip = {});
    // Axis-aligned quad: rect in pixels, uv rectangle (u0, v0) bottom-left to (u1, v1) top-right.
    void AddQuad(const Rect& rect, const Vector2& uv0, const Vector2& uv1, const Color& color);
    void AddQuad(const Rect& rect, const Color& color) { AddQuad(rect, {0, 0}, {1, 1}, color); }
    // Raw triangles; indices are relative to the vertices given here.
    void AddTriangles(const UiVertex* vertices, size_t vertexCount, const uint32_t* indices, size_t indexCount);
    // Vertices shared by several commands: AddVertices returns the base that
    // AddIndices adds to the indices given to the current command.
    uint32_t AddVertices(const UiVertex* vertices, size_t count);
    void AddIndices(const uint32_t* indices, size_t count, uint32_t base);

    const std::vector<UiVertex>& Vertices() const { return _vertices; }
    const std::vector<uint32_t>& Indices() const { return _indices; }
    const std::vector<UiDrawCommand>& Commands() const { return _commands; }

private:
    UiDrawCommand& Current();

    std::vector<UiVertex> _vertices;
    std::vector<uint32_t> _indices;
    std::vector<UiDrawCommand> _commands;
    TextureHandle _texture;
    Rect _clip;
};

}  // namespace Engine
