#pragma once
// Triangle meshes on the CPU side. Winding: for every triangle (a, b, c),
// cross(b - a, c - a) points out of the surface.

#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

struct MeshData {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;   // one per position, unit length
    std::vector<Vector2> uvs;       // one per position
    std::vector<uint32_t> indices;  // three per triangle

    size_t TriangleCount() const { return indices.size() / 3; }
    // Local bounds of the positions (zero bounds when empty).
    Bounds ComputeBounds() const;
    // Smooth normals from the triangles, area weighted.
    void RecalculateNormals();
    // Empty when consistent, else what is wrong (sizes, index range).
    std::string Validate() const;
};

// World axis-aligned bounds of local bounds under a matrix.
Bounds TransformBounds(const Bounds& local, const Matrix4x4& world);

}  // namespace Engine
