#pragma once
// A component whose shape changes at run time (a cloth sheet) offers its
// mesh through this interface; a MeshRenderer with the Dynamic primitive on
// the same object draws it. The renderer asks RefreshDynamicMesh once per
// frame and copies the data to the GPU only when the returned counter differs
// from the one it saw last, so a sheet at rest costs no upload.
//
// The surface is one-sided data: the renderer makes both sides visible and
// lit. Winding as in MeshData: cross(b - a, c - a) is the front side.

#include "engine/core/Math.h"

#include <cstdint>
#include <span>

namespace Engine {

struct DynamicMeshView {
    std::span<const Vector3> positions;   // object-local, m before the transform's scale
    std::span<const uint32_t> triangles;  // three indices per triangle
    std::span<const Vector3> normals;     // empty, or one per position (empty: the renderer smooths them)
    std::span<const Vector2> uvs;         // empty, or one per position (empty: all zero)
};

class IDynamicMeshSource {
public:
    virtual ~IDynamicMeshSource() = default;
    // Brings the data up to date and returns its change counter: equal to the
    // last value means nothing moved since.
    virtual uint64_t RefreshDynamicMesh() = 0;
    // The data as of the last refresh; valid until the next refresh or until
    // the component goes.
    virtual DynamicMeshView DynamicMesh() const = 0;
};

}  // namespace Engine
