// Drawing one frame: culling, the shadow map, each camera, lines, particles,
// the overlay; then read-back and presentation. Index:
// [SECTION] Frame
// [SECTION] Shadow map
// [SECTION] Cameras
// [SECTION] Lines, particles and the overlay
// [SECTION] Read-back and presentation

#include "engine/core/Log.h"
#include "engine/render/gl/GlRenderer.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

namespace Engine::Gl {

namespace {

// Layers outside 0 to 31 are in no mask, and the range check keeps the shift defined for a 32-bit
// value. With mask 5 (binary 101), layers 0 and 2 pass and layer 1 does not.
bool InMask(uint32_t mask, int layer) { return layer >= 0 && layer < 32 && (mask >> layer) & 1u; }
// A camera draws what its culling mask takes from its own scene.
bool Sees(const CameraView& camera, int layer, uint32_t scene) {
    // Scene 0 on either side matches any scene, while two different nonzero scenes never mix. The
    // layer must pass as well.
    return InMask(camera.cullingMask, layer) && (camera.scene == 0 || scene == 0 || camera.scene == scene);
}

void SetMatrix(Program& p, std::string_view name, const Matrix4x4& m) {
    glUniformMatrix4fv(p.Uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}
void SetColor(Program& p, std::string_view name, const Color& c) { glUniform4f(p.Uniform(name), c.r, c.g, c.b, c.a); }

// Light space: x right, y up, z along the light's travel (left-handed).
Matrix4x4 LightView(const Vector3& direction) {
    const Vector3 dir = Math::Normalized(direction);
    // lookAtLH needs an up vector that is not parallel to the direction, or its cross product
    // shrinks to zero. Within about 8 degrees of vertical (0.99 and above), z takes over from y.
    const Vector3 up = std::abs(dir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    // The eye stays at the origin because a directional light has no position; the box fitted in
    // RenderShadowMap decides what is covered.
    return glm::lookAtLH(Vector3(0.0f), dir, up);
}

}  // namespace

// [SECTION] Frame ------------------------------------------------------------

void GlRenderer::Render(const RenderFrame& frame) {
    _stats = {};
    // One entry per item under the same index, worked out once and shared by the shadow fit, the
    // culling and the transparent sort. An item whose mesh is not found gets empty bounds to keep
    // the indices aligned; those passes skip it through FindMesh.
    _itemBounds.resize(frame.items.size());
    for (size_t i = 0; i < frame.items.size(); ++i) {
        const GpuMesh* mesh = FindMesh(frame.items[i].mesh);
        _itemBounds[i] = mesh ? TransformBounds(mesh->bounds, frame.items[i].world) : Bounds{};
    }
    // A known starting state for the passes below. glClear obeys both the scissor and the depth
    // mask, so leftovers from earlier drawing would spoil the shadow map's clear.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);

    _shadowValid = false;
    // Scenes drawn over each other in the same place (My Room over the game)
    // must not shadow each other: each scene gets its own map, made before
    // the first of its cameras draws. One scene needs one map.
    const bool shadows = frame.light.shadows && frame.light.shadowStrength > 0.0f;
    // Needed because _shadowScene may still hold the scene of the previous frame. It is set even
    // when RenderShadowMap returns without a map, so the same scene is not tried again for its
    // next camera.
    bool mapMade = false;

    bool screenTouched = false;
    for (const CameraView& camera : frame.cameras) {
        // Only the latest scene's map is kept: cameras of scenes 1, 1, 2 cost two maps, but 1, 2,
        // 1 cost three.
        if (shadows && (!mapMade || camera.scene != _shadowScene)) {
            RenderShadowMap(frame, camera.scene);
            mapMade = true;
        }
        RenderCamera(frame, camera);
        screenTouched |= !camera.target;
    }
    for (const UiDrawList* list : frame.ui) {
        if (!list || list->Commands().empty()) continue;
        DrawOverlay(*list);
        screenTouched = true;
    }
    // Cameras with a render texture draw straight into its framebuffer, so a frame made of those
    // alone leaves nothing to resolve.
    if (screenTouched) ResolveScreen();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// [SECTION] Shadow map -------------------------------------------------------

void GlRenderer::RenderShadowMap(const RenderFrame& frame, uint32_t scene) {
    // Becomes true only at the very end, so the early return below leaves the toon pass without
    // shadows instead of with an outdated map.
    _shadowValid = false;
    _shadowScene = scene;
    auto inScene = [scene](uint32_t itemScene) { return scene == 0 || itemScene == 0 || itemScene == scene; };
    // Fit the light's box to the lit surfaces some camera can see, then
    // stretch it toward the light so that casters out of view still cast.
    const Matrix4x4 lightView = LightView(frame.light.direction);
    // Starts inverted, with the minimum above the maximum, so the first corner replaces both. If
    // it is still inverted after the loop, no receiver was found.
    Vector3 receiverMin(std::numeric_limits<float>::max()), receiverMax(-std::numeric_limits<float>::max());
    std::vector<std::array<Plane, 6>>& frusta = _scratchFrusta;
    std::vector<const CameraView*>& views = _scratchViews;
    frusta.clear();
    views.clear();
    for (const CameraView& camera : frame.cameras) {
        if (!inScene(camera.scene)) continue;
        CameraParameters p = camera.parameters;
        // The same fallback as in PrepareCamera, so the box is fitted to the view the camera will
        // really draw.
        if (p.pixelRect.width <= 0 || p.pixelRect.height <= 0) {
            const Vector2Int size = camera.target ? RenderTextureSize(camera.target) : _screenSize;
            p.pixelRect = {0, 0, static_cast<float>(size.x), static_cast<float>(size.y)};
        }
        frusta.push_back(FrustumPlanes(CameraMath::ProjectionMatrix(p) * CameraMath::ViewMatrix(p)));
        // frusta[c] and views[c] describe the same camera; the visibility test below relies on
        // that pairing.
        views.push_back(&camera);
    }
    auto expand = [&](const Bounds& b, Vector3& mn, Vector3& mx) {
        // The three bits of corner choose the signs of x, y and z: corner 5 (binary 101) is +x,
        // -y, +z. All eight are tested because, once turned into light space, the extremes can lie
        // at any corner.
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 c = b.center + b.extents * Vector3(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1, corner & 4 ? 1 : -1);
            const Vector3 l = Vector3(lightView * Vector4(c, 1.0f));
            mn = glm::min(mn, l);
            mx = glm::max(mx, l);
        }
    };
    bool anyCaster = false;
    for (size_t i = 0; i < frame.items.size(); ++i) {
        const DrawItem& item = frame.items[i];
        if (!inScene(item.scene) || !FindMesh(item.mesh)) continue;
        bool seen = false;
        for (size_t c = 0; c < frusta.size() && !seen; ++c)
            seen = Sees(*views[c], item.layer, item.scene) && BoundsVisible(frusta[c], _itemBounds[i]);
        // Only the toon pass samples the map, so other shaders do not widen the box and cost it
        // resolution.
        if (seen && item.material.shader == ShaderKind::ToonLit) expand(_itemBounds[i], receiverMin, receiverMax);
        // Counted whether or not a camera sees the item, since a caster out of view can still
        // throw its shadow into view.
        anyCaster |= item.castShadows && item.material.shadowCasterPass;
    }
    if (!anyCaster || receiverMin.x > receiverMax.x) return;
    // Smaller z is nearer the light, and this only ever moves that way. With receivers from z 10
    // to 30, a caster starting at z 4 gives 4, while one starting at z 12 leaves it at 10.
    float nearZ = receiverMin.z;
    for (size_t i = 0; i < frame.items.size(); ++i) {
        const DrawItem& item = frame.items[i];
        if (!item.castShadows || !item.material.shadowCasterPass || !inScene(item.scene) || !FindMesh(item.mesh)) continue;
        Vector3 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
        expand(_itemBounds[i], mn, mx);
        // Light travels along z here, so a caster outside the receivers' x and y range cannot
        // shadow them. Counting it could stretch the depth range and lose precision for nothing.
        if (mx.x < receiverMin.x || mn.x > receiverMax.x || mx.y < receiverMin.y || mn.y > receiverMax.y) continue;
        nearZ = std::min(nearZ, mn.z);
    }
    // One percent of margin on each side, but at least 0.01 units: a perfectly flat receiver would
    // otherwise give a box of zero thickness and a division by zero in the projection.
    const Vector3 pad = glm::max((receiverMax - receiverMin) * 0.01f, Vector3(0.01f));
    const Matrix4x4 lightProjection =
        glm::orthoLH_NO(receiverMin.x - pad.x, receiverMax.x + pad.x, receiverMin.y - pad.y, receiverMax.y + pad.y,
                        nearZ - 1.0f, receiverMax.z + pad.z);
    _lightViewProjection = lightProjection * lightView;
    EnsureShadowMap();
    // LightView only rotates, so lengths in light space are world lengths: a box 20 units across
    // on a 2048 texel map gives about 0.0098 units per texel. DrawToon scales its normal offset by
    // this.
    _shadowTexelWorld = std::max(receiverMax.x - receiverMin.x, receiverMax.y - receiverMin.y) /
                        static_cast<float>(_shadowResolution);

    glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
    glViewport(0, 0, _shadowResolution, _shadowResolution);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);  // back faces into the map: lit fronts stay clear of acne
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths slightly away from the light, and further on surfaces steep to it,
    // so that a surface is less likely to shadow itself.
    glPolygonOffset(1.5f, 4.0f);
    glUseProgram(_shadow.id);
    SetMatrix(_shadow, "uLightViewProjection", _lightViewProjection);
    // There is no box test here: casters outside the fitted box are clipped by the GPU but still
    // count in the statistics.
    for (const DrawItem& item : frame.items) {
        if (!item.castShadows || !item.material.shadowCasterPass || !inScene(item.scene)) continue;
        const GpuMesh* mesh = FindMesh(item.mesh);
        if (!mesh) continue;
        SetMatrix(_shadow, "uModel", item.world);
        glBindVertexArray(mesh->vao);
        glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        ++_stats.drawCalls;
        ++_stats.shadowCasters;
        _stats.triangles += mesh->indexCount / 3;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glCullFace(GL_BACK);
    _shadowValid = true;
}

// [SECTION] Cameras ----------------------------------------------------------

// A camera's chapters in order: work out its pass once, bind and clear its
// viewport, sort what it sees by shader, then draw opaque meshes (toon with
// outlines, unlit), opaque lines, transparent meshes back to front, fading
// lines and particles.
void GlRenderer::RenderCamera(const RenderFrame& frame, const CameraView& camera) {
    CameraPass pass;
    if (!PrepareCamera(camera, pass)) return;
    // Clearing and drawing rely on the pass being complete, which is why a false from
    // PrepareCamera ends the camera before any GL state for it is set.
    BeginCamera(pass);
    CollectVisible(frame, pass);

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    DrawToon(frame, pass);
    DrawOutlines(frame, pass);
    DrawUnlit(frame, pass, _unlitItems);
    // From here on both faces are drawn, so transparent meshes show their far sides too. The next
    // camera turns culling on again for its opaque meshes.
    glDisable(GL_CULL_FACE);
    DrawLines(frame, pass, false);
    DrawTransparent(frame, pass);
    // Fading lines blend over everything opaque and do not hide what lies behind them.
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage builds up: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 =
    // 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawLines(frame, pass, true);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    DrawParticles(frame, pass);
    // BeginCamera switched this on. Left on, it would cut the next scene's shadow map down to this
    // camera's viewport.
    glDisable(GL_SCISSOR_TEST);
}

bool GlRenderer::PrepareCamera(const CameraView& camera, CameraPass& pass) {
    pass.camera = &camera;
    // Comes before the framebuffer and size members are read below, so that they describe the
    // current screen targets.
    if (!camera.target) EnsureScreenTargets();
    // Defaults for the screen: the multisampled framebuffer when there is one, and the ratio of
    // rendered to logical pixels. A render texture replaces both with its own framebuffer and a
    // scale of 1.
    pass.fbo = _msaaFbo ? _msaaFbo : _screenFbo;
    pass.scale = {static_cast<float>(_renderSize.x) / static_cast<float>(_screenSize.x),
                  static_cast<float>(_renderSize.y) / static_cast<float>(_screenSize.y)};
    Vector2Int logicalSize = _screenSize;
    if (camera.target) {
        const GpuTarget* target = FindTarget(camera.target);
        if (!target) {
            Log::Warning("Renderer: a camera's target render texture no longer exists; camera skipped");
            return false;
        }
        pass.fbo = target->fbo;
        pass.scale = {1.0f, 1.0f};
        logicalSize = {target->width, target->height};
    }
    pass.parameters = camera.parameters;
    // Refers to the pass's own copy, so filling in an empty rectangle leaves the frame's camera as
    // it was. The rectangle stays in logical pixels; only the GL viewport below is scaled.
    Rect& r = pass.parameters.pixelRect;
    if (r.width <= 0 || r.height <= 0) r = {0, 0, static_cast<float>(logicalSize.x), static_cast<float>(logicalSize.y)};
    // Both edges are rounded, not the size, so that viewports side by side
    // neither overlap nor leave a gap at a fractional render scale.
    pass.x = static_cast<GLint>(std::lround(r.x * pass.scale.x));
    pass.y = static_cast<GLint>(std::lround(r.y * pass.scale.y));
    // At scale 0.5, views covering 0 to 101 and 101 to 202 become 0 to 51 and 51 to 101: widths 51
    // and 50 that meet exactly.
    pass.width = static_cast<GLsizei>(std::lround((r.x + r.width) * pass.scale.x)) - pass.x;
    pass.height = static_cast<GLsizei>(std::lround((r.y + r.height) * pass.scale.y)) - pass.y;
    if (pass.width <= 0 || pass.height <= 0) return false;
    pass.view = CameraMath::ViewMatrix(pass.parameters);
    pass.viewProjection = CameraMath::ProjectionMatrix(pass.parameters) * pass.view;
    pass.frustum = FrustumPlanes(pass.viewProjection);
    return true;
}

void GlRenderer::BeginCamera(const CameraPass& pass) {
    glBindFramebuffer(GL_FRAMEBUFFER, pass.fbo);
    glViewport(pass.x, pass.y, pass.width, pass.height);
    // glClear ignores the viewport but obeys the scissor; without it, one camera's clear would
    // wipe the views beside it.
    glEnable(GL_SCISSOR_TEST);
    glScissor(pass.x, pass.y, pass.width, pass.height);
    glDepthMask(GL_TRUE);
    const CameraView& camera = *pass.camera;
    // With a clear mode other than these two, the camera draws on top of the colour and depth
    // already there.
    if (camera.clear == CameraClear::ColorAndDepth) {
        glClearColor(camera.clearColor.r, camera.clearColor.g, camera.clearColor.b, camera.clearColor.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (camera.clear == CameraClear::DepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
}

// Sorts what the camera sees into three lists of indices that fit both frame.items and
// _itemBounds. The lists are members reused by each camera, so they are valid only until the next
// call. The FindMesh test here is what allows DrawMesh to use its mesh without checking.
void GlRenderer::CollectVisible(const RenderFrame& frame, const CameraPass& pass) {
    _toonItems.clear();
    _unlitItems.clear();
    _transparentItems.clear();
    for (uint32_t i = 0; i < frame.items.size(); ++i) {
        const DrawItem& item = frame.items[i];
        if (!Sees(*pass.camera, item.layer, item.scene) || !FindMesh(item.mesh)) continue;
        if (!BoundsVisible(pass.frustum, _itemBounds[i])) {
            // Counted per camera, so an item outside two views adds two. Items left out by layer,
            // scene or a missing mesh are not counted.
            ++_stats.culledItems;
            continue;
        }
        switch (item.material.shader) {
            case ShaderKind::ToonLit: _toonItems.push_back(i); break;
            case ShaderKind::UnlitColor: _unlitItems.push_back(i); break;
            case ShaderKind::UnlitTransparent: _transparentItems.push_back(i); break;
        }
    }
}

// Expects p to be the program in use and the item to come from the lists of CollectVisible, which
// hold only items with a mesh.
void GlRenderer::DrawMesh(Program& p, const DrawItem& item) {
    const GpuMesh* mesh = FindMesh(item.mesh);
    SetMatrix(p, "uModel", item.world);
    glUniformMatrix3fv(p.Uniform("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(NormalMatrix(item.world)));
    glBindVertexArray(mesh->vao);
    glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ++_stats.drawCalls;
    _stats.triangles += mesh->indexCount / 3;
}

void GlRenderer::BindMainTexture(Program& p, const DrawMaterial& m) {
    SetColor(p, "uColor", m.color);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureId(m.mainTexture, _whiteTexture));
}

void GlRenderer::DrawToon(const RenderFrame& frame, const CameraPass& pass) {
    if (_toonItems.empty()) return;
    const DirectionalLight& light = frame.light;
    glUseProgram(_toon.id);
    SetMatrix(_toon, "uViewProjection", pass.viewProjection);
    SetMatrix(_toon, "uLightViewProjection", _lightViewProjection);
    // One and a half shadow texels in world units, so the offset grows as the map gets coarser.
    glUniform1f(_toon.Uniform("uNormalOffset"), _shadowTexelWorld * 1.5f);
    glUniform1f(_toon.Uniform("uShadowTexel"), 1.0f / static_cast<float>(std::max(_shadowResolution, 1)));
    // Strength 0 is how shadows are switched off, both when there is no valid map and, in the
    // loop, for a material that does not receive them; the same program serves all cases.
    const float shadowStrength = _shadowValid ? std::clamp(light.shadowStrength, 0.0f, 1.0f) : 0.0f;
    const GLint shadowStrengthUniform = _toon.Uniform("uShadowStrength");
    const Vector3 dir = Math::Normalized(light.direction);
    glUniform3f(_toon.Uniform("uLightDirection"), dir.x, dir.y, dir.z);
    glUniform3f(_toon.Uniform("uLightColor"), light.color.r * light.intensity, light.color.g * light.intensity,
                light.color.b * light.intensity);
    glUniform3f(_toon.Uniform("uAmbient"), light.ambient.r, light.ambient.g, light.ambient.b);
    const Vector3& eye = pass.parameters.position;
    glUniform3f(_toon.Uniform("uCameraPosition"), eye.x, eye.y, eye.z);
    glUniform1i(_toon.Uniform("uMainTexture"), 0);
    glUniform1i(_toon.Uniform("uShadowMap"), 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, _shadowValid ? _shadowTexture : 0);
    for (uint32_t i : _toonItems) {
        const DrawMaterial& m = frame.items[i].material;
        // Set for each item because a uniform keeps its value: a material without shadows would
        // otherwise pass its 0 on to the next.
        glUniform1f(shadowStrengthUniform, m.receiveShadows ? shadowStrength : 0.0f);
        BindMainTexture(_toon, m);
        DrawMesh(_toon, frame.items[i]);
    }
    // BindMainTexture left unit 0 active, so unit 1 must be selected again. Unbinding keeps the
    // map from staying attached for sampling while another scene's shadows are rendered into it.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// The back faces of a hull pushed out by a few pixels, over the toon meshes.
void GlRenderer::DrawOutlines(const RenderFrame& frame, const CameraPass& pass) {
    if (_toonItems.empty()) return;
    glUseProgram(_outline.id);
    SetMatrix(_outline, "uViewProjection", pass.viewProjection);
    glUniform2f(_outline.Uniform("uViewportSize"), static_cast<float>(pass.width), static_cast<float>(pass.height));
    // With front faces dropped, the hull shows only where it sticks out past the mesh; the depth
    // written by DrawToon hides the rest, which is why outlines come second.
    glCullFace(GL_FRONT);
    for (uint32_t i : _toonItems) {
        const DrawMaterial& m = frame.items[i].material;
        if (!m.outlinePass || m.outlineWidth <= 0.0f) continue;
        // The width is given in logical pixels, while uViewportSize is in rendered ones: an
        // outline of 2 at a render scale of 0.5 is passed as 1.
        glUniform1f(_outline.Uniform("uOutlineWidth"), m.outlineWidth * pass.scale.y);
        SetColor(_outline, "uColor", m.outlineColor);
        DrawMesh(_outline, frame.items[i]);
    }
    glCullFace(GL_BACK);
}

// Serves the opaque and the transparent list alike; blending, depth writes and culling are left as
// the caller set them.
void GlRenderer::DrawUnlit(const RenderFrame& frame, const CameraPass& pass, const std::vector<uint32_t>& items) {
    if (items.empty()) return;
    glUseProgram(_unlit.id);
    SetMatrix(_unlit, "uViewProjection", pass.viewProjection);
    glUniform1i(_unlit.Uniform("uMainTexture"), 0);
    for (uint32_t i : items) {
        BindMainTexture(_unlit, frame.items[i].material);
        DrawMesh(_unlit, frame.items[i]);
    }
}

void GlRenderer::DrawTransparent(const RenderFrame& frame, const CameraPass& pass) {
    if (_transparentItems.empty()) return;
    // Back to front by view depth of each item's centre.
    std::sort(_transparentItems.begin(), _transparentItems.end(), [&](uint32_t a, uint32_t b) {
        // A larger view z is farther away, so descending order draws the farthest first. std::sort
        // is not stable, so items at equal depth have no fixed order.
        return (pass.view * Vector4(_itemBounds[a].center, 1.0f)).z > (pass.view * Vector4(_itemBounds[b].center, 1.0f)).z;
    });
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces are still tested against opaque depth but write none, so they do not
    // cut holes in each other.
    glDepthMask(GL_FALSE);
    DrawUnlit(frame, pass, _transparentItems);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// [SECTION] Lines, particles and the overlay ---------------------------------

void GlRenderer::DrawColored(const std::vector<ColoredVertex>& vertices, const std::vector<uint32_t>& indices,
                             const Matrix4x4& viewProjection, GLuint texture) {
    if (indices.empty()) return;
    glUseProgram(_colored.id);
    SetMatrix(_colored, "uViewProjection", viewProjection);
    glUniform1i(_colored.Uniform("uMainTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Must be bound before the index upload: the element buffer binding belongs to the vertex
    // array, so the upload would otherwise overwrite the indices of whatever mesh was drawn last.
    glBindVertexArray(_coloredVao);
    glBindBuffer(GL_ARRAY_BUFFER, _coloredVbo);
    // Each call replaces the buffer's whole contents, so several particle batches can go through
    // the same buffer in one frame.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(ColoredVertex)), vertices.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
    ++_stats.drawCalls;
    _stats.triangles += static_cast<int>(indices.size() / 3);
}

// Builds camera-facing ribbons, with two vertices per point and two triangles per segment, and
// gathers the matching strips into one draw call. RenderCamera calls it once for opaque and once
// for fading strips, since they need different blend and depth state.
void GlRenderer::DrawLines(const RenderFrame& frame, const CameraPass& pass, bool transparent) {
    const CameraView& camera = *pass.camera;
    std::vector<ColoredVertex>& v = _scratchVertices;
    std::vector<uint32_t>& indices = _scratchColoredIndices;
    v.clear();
    indices.clear();
    const Vector3 eye = camera.parameters.position;
    const Vector3 forward = camera.parameters.rotation * Vector3(0, 0, 1);
    for (const LineStrip& strip : frame.lines) {
        if (strip.transparent != transparent) continue;
        if (!Sees(camera, strip.layer, strip.scene) || strip.pointCount < 2) continue;
        if (strip.firstPoint + strip.pointCount > frame.linePoints.size()) continue;
        const Vector3* p = &frame.linePoints[strip.firstPoint];
        const Rgba8 color = ToRgba8(strip.color);
        const uint32_t base = static_cast<uint32_t>(v.size());
        for (uint32_t i = 0; i < strip.pointCount; ++i) {
            // The direction spans both neighbours to smooth the joints, and the ends use their
            // single neighbour. With four points, i = 0 takes p[1] - p[0], i = 2 takes p[3] - p[1]
            // and i = 3 takes p[3] - p[2].
            const Vector3 tangent = p[std::min(i + 1, strip.pointCount - 1)] - p[i == 0 ? 0 : i - 1];
            // Perpendicular to both the path and the line to the eye, so the ribbon turns its
            // width toward the camera at each point.
            Vector3 side = glm::cross(tangent, eye - p[i]);
            const float len = glm::length(side);
            // A segment pointing at the eye has no facing side; any perpendicular will do.
            side = len > 1e-9f ? side / len : Math::Normalized(glm::cross(forward, Vector3(0, 1, 0)));
            side *= strip.width * 0.5f;
            v.push_back({p[i] - side, {0, 0}, color});
            v.push_back({p[i] + side, {0, 1}, color});
        }
        for (uint32_t i = 0; i + 1 < strip.pointCount; ++i) {
            // Points i and i + 1 own vertices a to a + 3. The first segment with base 0 gives
            // triangles 0, 1, 3 and 0, 3, 2, which share a diagonal.
            const uint32_t a = base + i * 2;
            indices.insert(indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
        }
    }
    DrawColored(v, indices, pass.viewProjection, _whiteTexture);
}

// Draws each particle as a square facing the camera, built from the camera's right and up axes.
// Batches go out one at a time in frame order because texture and blend mode can differ between
// them; neither batches nor particles are sorted by depth.
void GlRenderer::DrawParticles(const RenderFrame& frame, const CameraPass& pass) {
    const CameraView& camera = *pass.camera;
    const Vector3 right = camera.parameters.rotation * Vector3(1, 0, 0);
    const Vector3 up = camera.parameters.rotation * Vector3(0, 1, 0);
    std::vector<uint32_t>& indices = _scratchColoredIndices;
    bool blending = false;
    for (const ParticleBatch& batch : frame.particleBatches) {
        if (!Sees(camera, batch.layer, batch.scene)) continue;
        if (batch.firstParticle + batch.particleCount > frame.particles.size()) continue;
        std::vector<ColoredVertex>& v = _scratchVertices;
        v.clear();
        indices.clear();
        for (uint32_t k = 0; k < batch.particleCount; ++k) {
            const Particle& p = frame.particles[batch.firstParticle + k];
            // size is the full side length, so a particle of size 2 reaches 1 unit from its centre
            // each way.
            const Vector3 rx = right * (p.size * 0.5f), uy = up * (p.size * 0.5f);
            const Rgba8 c = ToRgba8(p.color);
            const uint32_t base = static_cast<uint32_t>(v.size());
            v.push_back({p.position - rx - uy, {0, 0}, c});
            v.push_back({p.position + rx - uy, {1, 0}, c});
            v.push_back({p.position + rx + uy, {1, 1}, c});
            v.push_back({p.position - rx + uy, {0, 1}, c});
            indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        // Switched on by the first batch that gets this far, so a camera that sees no particles
        // changes no state; the test after the loop undoes it.
        if (!blending) {
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
            blending = true;
        }
        // Additive colour is summed onto the target, so the drawing order does not matter within
        // such a batch, and the target's alpha stays as it was.
        if (batch.additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        DrawColored(v, indices, pass.viewProjection, TextureId(batch.texture, _dotTexture));
    }
    if (blending) {
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
}

void GlRenderer::DrawOverlay(const UiDrawList& list) {
    EnsureScreenTargets();
    glBindFramebuffer(GL_FRAMEBUFFER, _msaaFbo ? _msaaFbo : _screenFbo);
    glViewport(0, 0, _renderSize.x, _renderSize.y);
    // Commands paint over the scene and each other in list order, so depth must not reject them.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(_colored.id);
    // The projection spans the logical screen while the viewport spans the render size, so
    // vertices in screen pixels fit any render scale: on a screen 1920 wide rendered at 960, x =
    // 960 is still the middle.
    const Matrix4x4 projection = glm::ortho(0.0f, static_cast<float>(_screenSize.x), 0.0f,
                                            static_cast<float>(_screenSize.y), -1.0f, 1.0f);
    SetMatrix(_colored, "uViewProjection", projection);
    glUniform1i(_colored.Uniform("uMainTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(_uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, _uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.Vertices().size() * sizeof(UiVertex)),
                 list.Vertices().data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.Indices().size() * sizeof(uint32_t)),
                 list.Indices().data(), GL_STREAM_DRAW);
    const float sx = static_cast<float>(_renderSize.x) / static_cast<float>(_screenSize.x);
    const float sy = static_cast<float>(_renderSize.y) / static_cast<float>(_screenSize.y);
    for (const UiDrawCommand& cmd : list.Commands()) {
        if (cmd.indexCount == 0) continue;
        if (cmd.clipRect.width > 0 && cmd.clipRect.height > 0) {
            glEnable(GL_SCISSOR_TEST);
            // glScissor takes rendered pixels. Edges round outward so that a partly covered pixel
            // is kept: x = 3 with width 4 at scale 0.5 spans 1.5 to 3.5 and becomes 1 to 4.
            const GLint x0 = static_cast<GLint>(std::floor(cmd.clipRect.x * sx));
            const GLint y0 = static_cast<GLint>(std::floor(cmd.clipRect.y * sy));
            const GLint x1 = static_cast<GLint>(std::ceil((cmd.clipRect.x + cmd.clipRect.width) * sx));
            const GLint y1 = static_cast<GLint>(std::ceil((cmd.clipRect.y + cmd.clipRect.height) * sy));
            glScissor(x0, y0, x1 - x0, y1 - y0);
        } else {
            // The command before this one may have left its clip switched on.
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, TextureId(cmd.texture, _whiteTexture));
        // The last argument is a byte offset into the bound index buffer: firstIndex 6 starts at
        // byte 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(cmd.firstIndex) * sizeof(uint32_t)));
        ++_stats.drawCalls;
        _stats.triangles += static_cast<int>(cmd.indexCount / 3);
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

// Averages the multisampled image into _screenFbo, the framebuffer that ReadTarget, ReadPixels and
// Present read. Without multisampling the cameras and the overlay have drawn there directly.
void GlRenderer::ResolveScreen() {
    // Stale targets have not been drawn into at their present size.
    if (_screenTargetsStale || !_msaaFbo) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _screenFbo);
    // A multisample resolve cannot scale, so both rectangles are the same. Only colour is copied;
    // the resolved image gets no depth.
    glBlitFramebuffer(0, 0, _renderSize.x, _renderSize.y, 0, 0, _renderSize.x, _renderSize.y, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// [SECTION] Read-back and presentation ---------------------------------------

Bitmap GlRenderer::ReadTarget(RenderTextureHandle h) {
    // An empty handle means the screen, which comes back at the render size, not the logical
    // screen size.
    if (!h) EnsureScreenTargets();
    GLuint fbo = _screenFbo;
    Vector2Int size = _renderSize;
    if (h) {
        const GpuTarget* t = FindTarget(h);
        if (!t) {
            Log::Error("Renderer: cannot read a render texture that no longer exists (id {})", h.id);
            return {};
        }
        fbo = t->fbo;
        size = {t->width, t->height};
    }
    Bitmap image(size.x, size.y);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL delivers the bottom row first, the same order as the engine's bitmaps, so no flip is
    // needed. The call waits for the GPU to finish drawing.
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, image.Pixels().data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return image;
}

// Copies from the target chosen by SetActiveTarget, or the screen when there is none. The
// rectangle is cut to the source, then to the destination, and GL writes what is left in place.
bool GlRenderer::ReadPixels(const Rect& source, Bitmap& destination, int destX, int destY) {
    if (destination.Empty()) {
        Log::Error("Renderer: ReadPixels needs pixels to copy into");
        return false;
    }
    if (!_activeTarget) EnsureScreenTargets();
    GLuint fbo = _screenFbo;
    Vector2Int size = _renderSize;
    if (_activeTarget) {
        const GpuTarget* t = FindTarget(_activeTarget);
        if (!t) {
            Log::Error("Renderer: the active render target no longer exists");
            return false;
        }
        fbo = t->fbo;
        size = {t->width, t->height};
    }
    // Clamp the source to the target; the destination offset follows the clamp.
    int x0 = static_cast<int>(source.x), y0 = static_cast<int>(source.y);
    int x1 = x0 + static_cast<int>(source.width), y1 = y0 + static_cast<int>(source.height);
    // Columns cut off on the left move the destination along: source x = -10 with destX = 5 reads
    // from column 0 and writes from column 15.
    const int shiftX = std::max(0, -x0), shiftY = std::max(0, -y0);
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, size.x);
    y1 = std::min(y1, size.y);
    // Then to the destination.
    int dx = destX + shiftX, dy = destY + shiftY;
    // A negative offset eats into the source instead: dx = -5 moves x0 five columns right and
    // starts writing at column 0.
    if (dx < 0) {
        x0 -= dx;
        dx = 0;
    }
    if (dy < 0) {
        y0 -= dy;
        dy = 0;
    }
    // Only Width() - dx columns are left to fill: a destination 64 wide with dx = 50 takes at most
    // 14.
    x1 = std::min(x1, x0 + destination.Width() - dx);
    y1 = std::min(y1, y0 + destination.Height() - dy);
    // Having nothing to copy is not an error, so a rectangle fully outside either side succeeds
    // and leaves the pixels alone.
    if (x1 <= x0 || y1 <= y0) return true;
    // Straight into the destination's rows: no staging block of the size
    // of the read (a goal image is a good part of the screen).
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Makes GL step a full destination row between the rows it writes, leaving the pixels beside
    // the rectangle untouched. It is reset to 0 below because it is context state, and ReadTarget
    // expects tightly packed rows.
    glPixelStorei(GL_PACK_ROW_LENGTH, destination.Width());
    // The first pixel to write: dx = 2 and dy = 3 in a bitmap 10 wide is pixel 32.
    Rgba8* first = destination.Pixels().data() + static_cast<size_t>(dy) * static_cast<size_t>(destination.Width()) +
                   static_cast<size_t>(dx);
    glReadPixels(x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, first);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return true;
}

void GlRenderer::Present(int drawableWidth, int drawableHeight) {
    if (drawableWidth <= 0 || drawableHeight <= 0) return;
    EnsureScreenTargets();
    // The smaller ratio fits the whole image and leaves bars on the other axis. A 1280 x 720 image
    // in a 1600 x 1200 window gives 1.25, so 1600 x 900 with y = 150.
    const float fit = std::min(static_cast<float>(drawableWidth) / static_cast<float>(_renderSize.x),
                               static_cast<float>(drawableHeight) / static_cast<float>(_renderSize.y));
    const int w = static_cast<int>(std::lround(_renderSize.x * fit));
    const int h = static_cast<int>(std::lround(_renderSize.y * fit));
    const int x = (drawableWidth - w) / 2, y = (drawableHeight - h) / 2;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Both the clear and the blit obey the scissor, so a leftover one would cut the picture.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Moves only the read side; the draw side stays on the window's framebuffer bound above.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _screenFbo);
    // An unscaled copy uses nearest filtering and stays exact; any other size is smoothed.
    glBlitFramebuffer(0, 0, _renderSize.x, _renderSize.y, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT,
                      w == _renderSize.x && h == _renderSize.y ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

}  // namespace Engine::Gl
