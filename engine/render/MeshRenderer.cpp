/*
 * Hands the collector one draw item for the object each time a frame is built, choosing its mesh
 * in a fixed order: a custom mesh first, then the dynamic one, then a shared generated primitive.
 * Run-time meshes keep a CPU copy with a version number, and their GPU copy is made or updated
 * only when a frame collects them. A dynamic mesh is first pulled from its source, checked and
 * turned into a two-sided sheet. GetBounds and DrawMatrix follow the same order of choice, so they
 * agree with what is drawn.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/DynamicMeshSource.h"
#include "engine/render/RenderCollector.h"
#include "engine/render/Renderer.h"

#include <fmt/format.h>

#include <string>

namespace Engine {

TANGLET_REGISTER_COMPONENT(MeshRenderer)

namespace {

// Half the gap between a sheet's two sides, m in local space. Enough for a
// 24-bit depth buffer to keep the sides apart at stage distances, too little
// to see from the edge.
constexpr float kSheetHalfThickness = 0.001f;

// Empty when the view is drawable, else what is wrong with it.
std::string CheckView(const DynamicMeshView& view) {
    const size_t n = view.positions.size();
    // An empty view passes every check here; RefreshDynamic turns it down later because it yields
    // no indices. BuildTwoSided indexes positions, normals and uvs without range checks, so it
    // relies on this having run first.
    if (view.triangles.size() % 3 != 0)
        return fmt::format("{} triangle indices, not a multiple of 3", view.triangles.size());
    for (uint32_t i : view.triangles)
        if (i >= n) return fmt::format("triangle index {} out of range ({} positions)", i, n);
    // Normals and uvs may be left out altogether, since BuildTwoSided fills them in, but a partial
    // list is refused.
    if (!view.normals.empty() && view.normals.size() != n)
        return fmt::format("{} normals for {} positions", view.normals.size(), n);
    if (!view.uvs.empty() && view.uvs.size() != n)
        return fmt::format("{} uvs for {} positions", view.uvs.size(), n);
    return {};
}

}  // namespace

// A run-time mesh and its GPU copy on whichever renderer drew it last.
struct MeshRenderer::RuntimeMesh {
    MeshData data;
    Bounds bounds;
    // Starts ahead of `uploaded`; the two are equal only while the GPU copy matches `data`, so
    // whatever edits `data` for drawing must raise this.
    uint64_t version = 1;
    uint64_t uploaded = 0;
    std::weak_ptr<Renderer> owner;
    MeshHandle handle;

    // Dynamic meshes only: the source seen last and its counter then.
    const IDynamicMeshSource* source = nullptr;
    uint64_t sourceChange = 0;
    bool warned = false;
    std::vector<Vector3> faceNormals;  // scratch, one per source position

    // The weak owner keeps a mesh from prolonging the renderer's life; if the renderer has already
    // gone, there is nothing left to destroy the handle on.
    ~RuntimeMesh() {
        if (auto r = owner.lock(); r && handle) r->DestroyMesh(handle);
    }

    MeshHandle Upload(const std::shared_ptr<Renderer>& renderer) {
        if (!renderer) return {};
        // A handle means something only to the renderer that made it, so a new renderer gets a
        // full create even when the data has not changed.
        if (owner.lock() != renderer || !handle) {
            owner = renderer;
            handle = renderer->CreateMesh(data, true);
            uploaded = version;
        } else if (uploaded != version) {
            renderer->UpdateMesh(handle, data);
            uploaded = version;
        }
        return handle;
    }

    // Both sides of the sheet: the front as given, pushed out along its normal,
    // and a mirrored back with reversed winding, pushed the other way.
    void BuildTwoSided(const DynamicMeshView& view) {
        const size_t n = view.positions.size();
        std::span<const Vector3> normals = view.normals;
        // Without source normals, smooth ones are built by summing the face normals around each
        // vertex.
        if (normals.empty()) {
            faceNormals.assign(n, Vector3(0.0f));
            for (size_t t = 0; t + 2 < view.triangles.size(); t += 3) {
                const uint32_t a = view.triangles[t], b = view.triangles[t + 1], c = view.triangles[t + 2];
                // Unnormalised cross: larger triangles weigh more.
                const Vector3 face = glm::cross(view.positions[b] - view.positions[a], view.positions[c] - view.positions[a]);
                faceNormals[a] += face;
                faceNormals[b] += face;
                faceNormals[c] += face;
            }
            for (Vector3& v : faceNormals) {
                const float len = glm::length(v);
                // A vertex no triangle uses, or whose faces cancel out, has no direction to
                // normalise; +z avoids dividing by zero.
                v = len > 1e-12f ? v / len : Vector3(0.0f, 0.0f, 1.0f);
            }
            normals = faceNormals;
        }
        // Front vertices fill 0..n-1 and back vertices n..2n-1. A quad with 4 positions and 6
        // indices becomes 8 positions and 12 indices.
        data.positions.resize(2 * n);
        data.normals.resize(2 * n);
        data.uvs.resize(2 * n);
        for (size_t i = 0; i < n; ++i) {
            const Vector3& p = view.positions[i];
            const Vector3& nrm = normals[i];
            const Vector2 uv = view.uvs.empty() ? Vector2(0.0f) : view.uvs[i];
            data.positions[i] = p + nrm * kSheetHalfThickness;
            data.normals[i] = nrm;
            data.uvs[i] = uv;
            data.positions[n + i] = p - nrm * kSheetHalfThickness;
            data.normals[n + i] = -nrm;
            data.uvs[n + i] = uv;
        }
        const size_t t = view.triangles.size();
        data.indices.resize(2 * t);
        const auto offset = static_cast<uint32_t>(n);
        for (size_t i = 0; i + 2 < t; i += 3) {
            data.indices[i] = view.triangles[i];
            data.indices[i + 1] = view.triangles[i + 1];
            data.indices[i + 2] = view.triangles[i + 2];
            // Swapping the last two corners turns the winding round so the back faces outward:
            // with n = 4, front triangle (0, 1, 2) gives back triangle (4, 6, 5).
            data.indices[t + i] = view.triangles[i] + offset;
            data.indices[t + i + 1] = view.triangles[i + 2] + offset;
            data.indices[t + i + 2] = view.triangles[i + 1] + offset;
        }
        bounds = data.ComputeBounds();
        ++version;
    }
};

MeshRenderer::MeshRenderer() = default;
MeshRenderer::~MeshRenderer() = default;

void MeshRenderer::SetCustomMesh(const MeshData& mesh) {
    if (!_custom) _custom = std::make_unique<RuntimeMesh>();
    _custom->data = mesh;
    // Bounds are stored now because GetBounds reads them without looking at the vertices again;
    // the upload waits for the next Collect.
    _custom->bounds = mesh.ComputeBounds();
    ++_custom->version;
}

void MeshRenderer::ClearCustomMesh() { _custom.reset(); }

const MeshData* MeshRenderer::RuntimeMeshData() const {
    if (_custom) return &_custom->data;
    if (_primitive == PrimitiveType::Dynamic && _dynamic) return &_dynamic->data;
    return nullptr;
}

Matrix4x4 MeshRenderer::DrawMatrix() const {
    if (!_custom && _primitive == PrimitiveType::Dynamic) return GetTransform().LocalToWorldMatrix();
    // `size` acts first, in local space, then the transform: size 2 under a transform scale of 3
    // draws 6 times as large along that axis.
    return GetTransform().LocalToWorldMatrix() * Math::TRS(Vector3(0.0f), Math::Identity(), _size);
}

Bounds MeshRenderer::GetBounds() const {
    // Also the fallback for a dynamic mesh not refreshed yet, whose zero bounds put it at the
    // object's position.
    const Bounds* local = &PrimitiveBounds(_primitive);
    if (_custom) {
        local = &_custom->bounds;
    } else if (_primitive == PrimitiveType::Dynamic && _dynamic) {
        local = &_dynamic->bounds;
    }
    return TransformBounds(*local, DrawMatrix());
}

bool MeshRenderer::RefreshDynamic() {
    if (!_dynamic) _dynamic = std::make_unique<RuntimeMesh>();
    RuntimeMesh& d = *_dynamic;
    IDynamicMeshSource* source = GetGameObject().GetComponent<IDynamicMeshSource>();
    if (!source) {
        if (!d.warned)
            Log::Warning(
                "MeshRenderer on \"{}\": primitive Dynamic needs a dynamic mesh source (such as Cloth) on "
                "the same object; nothing drawn",
                GetGameObject().Name());
        d.warned = true;
        d.source = nullptr;
        return false;
    }
    const uint64_t change = source->RefreshDynamicMesh();
    // The pointer is compared as well as the counter, since a replaced source could happen to
    // report the same count.
    if (source != d.source || change != d.sourceChange) {
        const DynamicMeshView view = source->DynamicMesh();
        const std::string problem = CheckView(view);
        // Recorded before the problem is handled, so a bad mesh is not fetched and checked again
        // until its source changes.
        d.source = source;
        d.sourceChange = change;
        if (!problem.empty()) {
            if (!d.warned) Log::Error("MeshRenderer on \"{}\": dynamic mesh not drawn: {}", GetGameObject().Name(), problem);
            d.warned = true;
            // Emptying the data makes later calls with the same change count return false at the
            // end, instead of drawing the last good sheet.
            d.data = MeshData{};
            d.bounds = Bounds{};
            return false;
        }
        d.warned = false;
        d.BuildTwoSided(view);
    }
    return !d.data.indices.empty();
}

void MeshRenderer::Collect(RenderCollector& collector) {
    // With no renderer the handle stays empty but the item is still added, so a frame built for
    // inspection lists it.
    MeshHandle mesh;
    if (_custom) {
        mesh = _custom->Upload(collector.GetRenderer());
    } else if (_primitive == PrimitiveType::Dynamic) {
        if (!RefreshDynamic()) return;
        mesh = _dynamic->Upload(collector.GetRenderer());
    } else {
        mesh = collector.PrimitiveMesh(_primitive);
    }
    collector.AddItem(mesh, ActiveMaterial(), DrawMatrix(), GetGameObject().Layer(), CastsShadows());
}

}  // namespace Engine
