#pragma once
// Private to the renderer's GL backend: the GL-backed render server.

#include "engine/render/Renderer.h"
#include "engine/render/gl/GlApi.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace Engine::Gl {

using Matrix3 = glm::mat3;

struct Program {
    GLuint id = 0;
    // std::less<> lets the map be searched with the string_view that Uniform receives, without
    // building a std::string for the lookup.
    std::map<std::string, GLint, std::less<>> locations;
    GLint Uniform(std::string_view name);
};

// The fields follow the attribute locations of the mesh shaders: 0 position, 1 normal, 2 uv, 3
// smoothNormal. Lighting uses the true normal; the outline shader reads only position and
// smoothNormal.
struct MeshVertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
    Vector3 smoothNormal;  // shared by every vertex at one position: closes outline gaps at hard edges
};

struct ColoredVertex {
    Vector3 position;
    Vector2 uv;
    Rgba8 color;
};

struct GpuMesh {
    bool alive = false;
    bool dynamic = false;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    size_t vertexCapacity = 0, indexCapacity = 0;
    Bounds bounds;
    std::vector<MeshVertex> staging;
};

struct GpuTexture {
    bool alive = false;
    bool ownedByTarget = false;  // the colour of a render texture: not uploaded from pixels
    bool whiteAlpha = false;     // luminance 255 and an alpha: two bytes a pixel
    GLuint id = 0;
    std::string name;
    int width = 0, height = 0;
    bool smooth = true;
};

struct GpuTarget {
    bool alive = false;
    GLuint fbo = 0, depth = 0;
    TextureHandle color;
    int width = 0, height = 0;
};

struct Plane {
    Vector3 normal;
    float distance;
};

// Frustum planes (pointing inwards) from a view-projection in GL clip space.
inline std::array<Plane, 6> FrustumPlanes(const Matrix4x4& m) {
    const Matrix4x4 t = glm::transpose(m);
    const std::array<Vector4, 6> raw = {t[3] + t[0], t[3] - t[0], t[3] + t[1],
                                        t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    std::array<Plane, 6> planes;
    for (size_t i = 0; i < 6; ++i) {
        const float len = glm::length(Vector3(raw[i]));
        planes[i] = {Vector3(raw[i]) / len, raw[i].w / len};
    }
    return planes;
}

// False means the box lies wholly behind at least one plane. A box outside near a corner can still
// give true, because no single plane rejects it, so use this for culling and not as an exact test.
inline bool BoundsVisible(const std::array<Plane, 6>& planes, const Bounds& b) {
    for (const Plane& p : planes) {
        // Half-size of the box along the normal: extents (1, 2, 0.5) and normal (0.6, 0.8, 0) give
        // 0.6 + 1.6 = 2.2, so the box is rejected once its centre is more than 2.2 behind the
        // plane.
        const float r = glm::dot(b.extents, glm::abs(p.normal));
        if (glm::dot(p.normal, b.center) + p.distance < -r) return false;
    }
    return true;
}

// The inverse transpose keeps normals perpendicular to surfaces under uneven scale: scale (2, 1,
// 1) becomes (0.5, 1, 1). Lengths change, so the shaders normalise the result. A world matrix with
// a zero scale has no inverse.
inline Matrix3 NormalMatrix(const Matrix4x4& world) { return glm::transpose(glm::inverse(Matrix3(world))); }

// What every pass of one camera draws with, worked out once per camera.
struct CameraPass {
    const CameraView* camera = nullptr;
    CameraParameters parameters;  // the camera's, with an empty pixel rectangle filled to its target
    GLuint fbo = 0;
    Vector2 scale{1.0f, 1.0f};  // render pixels per logical pixel of the target
    GLint x = 0, y = 0;         // the viewport, in render pixels
    GLsizei width = 0, height = 0;
    Matrix4x4 view{1.0f};
    Matrix4x4 viewProjection{1.0f};
    std::array<Plane, 6> frustum{};
};

class GlRenderer final : public Renderer {
public:
    bool Initialize(int width, int height);
    ~GlRenderer() override;

    void SetScreenSize(int width, int height) override;
    Vector2Int ScreenSize() const override { return _screenSize; }
    Vector2Int RenderSize() const override { return _renderSize; }
    void SetPipelineSettings(const RenderPipelineSettings& settings) override;
    const RenderPipelineSettings& PipelineSettings() const override { return _settings; }

    MeshHandle CreateMesh(const MeshData& data, bool dynamic) override;
    bool UpdateMesh(MeshHandle mesh, const MeshData& data) override;
    Bounds MeshBounds(MeshHandle mesh) const override;
    void DestroyMesh(MeshHandle mesh) override;

    TextureHandle CreateTexture(const std::string& name, const Bitmap& pixels, bool smooth) override;
    bool UpdateTexture(TextureHandle texture, const Bitmap& pixels, int x, int y) override;
    Vector2Int TextureSize(TextureHandle texture) const override;
    TextureHandle CreateAlphaTexture(const std::string& name, int width, int height, bool smooth) override;
    bool UpdateAlphaTexture(TextureHandle texture, const uint8_t* coverage, int width, int height, int x, int y) override;
    const std::string& TextureName(TextureHandle texture) const override;
    void SetTextureName(TextureHandle texture, const std::string& name) override;
    void DestroyTexture(TextureHandle texture) override;

    RenderTextureHandle CreateRenderTexture(int width, int height, int depthBits) override;
    Vector2Int RenderTextureSize(RenderTextureHandle target) const override;
    void DestroyRenderTexture(RenderTextureHandle target) override;
    TextureHandle RenderTextureColor(RenderTextureHandle target) override;

    void SetActiveTarget(RenderTextureHandle target) override { _activeTarget = target; }
    RenderTextureHandle ActiveTarget() const override { return _activeTarget; }
    bool ReadPixels(const Rect& source, Bitmap& destination, int destX, int destY) override;
    Bitmap ReadTarget(RenderTextureHandle target) override;

    uint64_t ContentVersion() const override { return _contentVersion; }
    void Render(const RenderFrame& frame) override;
    void Present(int drawableWidth, int drawableHeight) override;
    void Finish() override { glFinish(); }
    void Flush() override { glFlush(); }
    const RenderStats& LastStats() const override { return _stats; }
    RenderResourceCounts LiveResources() const override;

private:
    uint64_t _contentVersion = 0;
    GpuMesh* FindMesh(MeshHandle h) { return h.id && h.id <= _meshes.size() && _meshes[h.id - 1].alive ? &_meshes[h.id - 1] : nullptr; }
    const GpuMesh* FindMesh(MeshHandle h) const { return const_cast<GlRenderer*>(this)->FindMesh(h); }
    GpuTexture* FindTexture(TextureHandle h) { return h.id && h.id <= _textures.size() && _textures[h.id - 1].alive ? &_textures[h.id - 1] : nullptr; }
    const GpuTexture* FindTexture(TextureHandle h) const { return const_cast<GlRenderer*>(this)->FindTexture(h); }
    GpuTarget* FindTarget(RenderTextureHandle h) { return h.id && h.id <= _targets.size() && _targets[h.id - 1].alive ? &_targets[h.id - 1] : nullptr; }
    const GpuTarget* FindTarget(RenderTextureHandle h) const { return const_cast<GlRenderer*>(this)->FindTarget(h); }

    void FillMesh(GpuMesh& mesh, const MeshData& data);
    void UploadTexture(const GpuTexture& t, const Bitmap& pixels);
    TextureHandle StoreTexture(GpuTexture&& t);
    std::vector<uint8_t> _alphaScratch;  // luminance-alpha pairs on their way up
    // The screen target's size and samples follow the settings at once; its
    // buffers are made when something draws to or reads the screen, so a
    // run that only renders into textures (headless) never holds them.
    void RebuildScreenTargets();
    void EnsureScreenTargets();
    void EnsureShadowMap();
    GLuint TextureId(TextureHandle h, GLuint fallback);

    // The map of what the cameras of `scene` see and what that scene casts
    // (0: every scene).
    void RenderShadowMap(const RenderFrame& frame, uint32_t scene);
    void RenderCamera(const RenderFrame& frame, const CameraView& camera);
    // False when the camera draws nothing: its target is gone or its viewport is empty.
    bool PrepareCamera(const CameraView& camera, CameraPass& pass);
    void BeginCamera(const CameraPass& pass);  // binds, clips to and clears the viewport
    // Fills the toon, unlit and transparent lists with what the camera sees.
    void CollectVisible(const RenderFrame& frame, const CameraPass& pass);
    void DrawToon(const RenderFrame& frame, const CameraPass& pass);
    void DrawOutlines(const RenderFrame& frame, const CameraPass& pass);
    void DrawUnlit(const RenderFrame& frame, const CameraPass& pass, const std::vector<uint32_t>& items);
    void DrawTransparent(const RenderFrame& frame, const CameraPass& pass);
    void DrawMesh(Program& p, const DrawItem& item);
    void BindMainTexture(Program& p, const DrawMaterial& m);
    // The opaque lines, or the transparent ones.
    void DrawLines(const RenderFrame& frame, const CameraPass& pass, bool transparent);
    void DrawParticles(const RenderFrame& frame, const CameraPass& pass);
    void DrawColored(const std::vector<ColoredVertex>& vertices, const std::vector<uint32_t>& indices,
                     const Matrix4x4& viewProjection, GLuint texture);
    void DrawOverlay(const UiDrawList& list);
    void ResolveScreen();

    Vector2Int _screenSize{0, 0};
    Vector2Int _renderSize{0, 0};
    RenderPipelineSettings _settings;
    RenderStats _stats;

    // Elements must keep their places, since a handle is an index; erasing one would make later
    // handles find the wrong object.
    std::vector<GpuMesh> _meshes;
    std::vector<GpuTexture> _textures;
    std::vector<GpuTarget> _targets;
    RenderTextureHandle _activeTarget;

    Program _toon, _unlit, _outline, _shadow, _colored;
    GLuint _whiteTexture = 0, _dotTexture = 0;

    // The screen target: a single-sample colour texture that is read back and
    // presented, plus a multisampled twin drawn into when MSAA is on.
    GLuint _screenFbo = 0, _screenColor = 0, _screenDepth = 0;
    GLuint _msaaFbo = 0, _msaaColor = 0, _msaaDepth = 0;
    int _msaaSamples = 1;
    bool _screenTargetsStale = true;

    GLuint _shadowFbo = 0, _shadowTexture = 0;
    int _shadowResolution = 0;
    Matrix4x4 _lightViewProjection{1.0f};
    float _shadowTexelWorld = 0.0f;
    bool _shadowValid = false;
    uint32_t _shadowScene = 0;  // the scene the map was made for

    GLuint _coloredVao = 0, _coloredVbo = 0, _coloredIbo = 0;
    GLuint _uiVao = 0, _uiVbo = 0, _uiIbo = 0;
    // Per-frame lists kept between frames so that drawing stays off the heap.
    std::vector<ColoredVertex> _scratchVertices;
    std::vector<uint32_t> _scratchColoredIndices;
    std::vector<uint32_t> _toonItems, _unlitItems, _transparentItems;  // what the current camera sees
    std::vector<std::array<Plane, 6>> _scratchFrusta;
    std::vector<const CameraView*> _scratchViews;
    std::vector<uint32_t> _smoothOrder;   // FillMesh scratch
    std::vector<Vector3> _smoothNormals;  // FillMesh scratch
    std::vector<Bounds> _itemBounds;
};

}  // namespace Engine::Gl
