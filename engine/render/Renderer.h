#pragma once
// The render server. It owns every GPU resource behind small handles and
// draws a RenderFrame: a shadow map for the light, each camera into its
// target, the overlay on the screen target, then presentation scaled up to
// the window. Needs a current OpenGL ES 3.0 context (the platform window
// makes one, windowed or headless). Single-threaded; the main thread only.

#include "engine/render/Bitmap.h"
#include "engine/render/MeshData.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderTypes.h"

#include <memory>
#include <string>

namespace Engine {

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int culledItems = 0;  // draw items outside every camera that could see them
    int shadowCasters = 0;
};

// What the renderer holds on the GPU now: a run that keeps playing must
// keep these flat, or something made per level is never let go.
struct RenderResourceCounts {
    int meshes = 0;
    int textures = 0;  // 2D textures, not counting render textures' colours
    int renderTextures = 0;
    friend bool operator==(const RenderResourceCounts&, const RenderResourceCounts&) = default;
};

class Renderer {
public:
    // Null, with a logged error, when the current context cannot run it.
    // The screen size is the resolution that cameras and the overlay use.
    static std::unique_ptr<Renderer> Create(int screenWidth, int screenHeight);
    virtual ~Renderer() = default;

    // Screen resolution in pixels; the target is this times the render scale.
    virtual void SetScreenSize(int width, int height) = 0;
    virtual Vector2Int ScreenSize() const = 0;
    // The screen target's size in pixels (screen size x render scale, rounded up).
    virtual Vector2Int RenderSize() const = 0;
    virtual void SetPipelineSettings(const RenderPipelineSettings& settings) = 0;
    virtual const RenderPipelineSettings& PipelineSettings() const = 0;

    // Meshes. A dynamic mesh expects UpdateMesh every frame (cloth).
    virtual MeshHandle CreateMesh(const MeshData& data, bool dynamic = false) = 0;
    // False (logged) when the data is inconsistent or the handle is stale.
    virtual bool UpdateMesh(MeshHandle mesh, const MeshData& data) = 0;
    virtual Bounds MeshBounds(MeshHandle mesh) const = 0;
    virtual void DestroyMesh(MeshHandle mesh) = 0;

    // 2D RGBA8 textures. The renderer keeps no copy of the pixels (the GPU
    // already holds one, and a texture's owner keeps its own where it edits
    // or reads them): UpdateTexture uploads the owner's edited pixels.
    virtual TextureHandle CreateTexture(const std::string& name, const Bitmap& pixels, bool smooth = true) = 0;
    // Uploads pixels over the texture's own from (x, y): the whole texture, or
    // a part (a glyph into an atlas). False (logged) for a stale handle, a
    // render texture's colour or pixels that reach outside the texture.
    virtual bool UpdateTexture(TextureHandle texture, const Bitmap& pixels, int x = 0, int y = 0) = 0;
    virtual Vector2Int TextureSize(TextureHandle texture) const = 0;  // 0 x 0 for a stale handle
    // A white texture whose alpha alone is given (a glyph atlas), all
    // transparent at first, and coverage (one byte a pixel, rows from the
    // bottom) written over its alpha from (x, y). The GL renderer keeps two
    // bytes a pixel for it rather than four; this fallback keeps RGBA.
    virtual TextureHandle CreateAlphaTexture(const std::string& name, int width, int height, bool smooth = true);
    virtual bool UpdateAlphaTexture(TextureHandle texture, const uint8_t* coverage, int width, int height, int x, int y);
    virtual const std::string& TextureName(TextureHandle texture) const = 0;
    virtual void SetTextureName(TextureHandle texture, const std::string& name) = 0;
    virtual void DestroyTexture(TextureHandle texture) = 0;

    // Render textures: colour (RGBA8) plus depth (16 or 24 bits).
    virtual RenderTextureHandle CreateRenderTexture(int width, int height, int depthBits = 24) = 0;
    virtual Vector2Int RenderTextureSize(RenderTextureHandle target) const = 0;
    virtual void DestroyRenderTexture(RenderTextureHandle target) = 0;
    // Colour of a render texture as a 2D texture for materials (none when stale).
    virtual TextureHandle RenderTextureColor(RenderTextureHandle target) = 0;

    // The target that ReadPixels reads from; none is the screen.
    virtual void SetActiveTarget(RenderTextureHandle target) = 0;
    virtual RenderTextureHandle ActiveTarget() const = 0;
    // Copies source (pixels, bottom-left origin, clamped to the active target
    // and to the destination) into destination at (destX, destY).
    virtual bool ReadPixels(const Rect& source, Bitmap& destination, int destX, int destY) = 0;
    // The whole of a target (none: the screen at render resolution).
    virtual Bitmap ReadTarget(RenderTextureHandle target = {}) = 0;

    // Changes whenever a mesh, texture, render texture, the screen size or the
    // pipeline settings change; kUntracked from a renderer that does not count.
    static constexpr uint64_t kUntracked = ~uint64_t(0);
    virtual uint64_t ContentVersion() const { return kUntracked; }

    virtual void Render(const RenderFrame& frame) = 0;
    // Scales the screen target to fit the drawable (window pixels), letterboxed.
    virtual void Present(int drawableWidth, int drawableHeight) = 0;
    // Blocks until the GPU has drawn everything submitted (timing, capture).
    virtual void Finish() = 0;
    // Sends what is submitted on to the GPU without waiting for it, so that
    // it is drawn while the CPU goes on (before a later read-back).
    virtual void Flush() {}
    virtual const RenderStats& LastStats() const = 0;
    virtual RenderResourceCounts LiveResources() const { return {}; }
};

}  // namespace Engine
