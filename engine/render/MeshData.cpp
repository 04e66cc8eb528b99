/*
 * Geometry helpers for CPU meshes: bounds of the positions, normals rebuilt from the triangles, a
 * consistency check that reports the first problem it meets, and the moving of a box through a
 * matrix.
 */
#include "engine/render/MeshData.h"

#include <fmt/format.h>

#include <cmath>

namespace Engine {

Bounds MeshData::ComputeBounds() const {
    if (positions.empty()) return {};
    // Starting from a real position rather than zero keeps the origin out of the box when the mesh
    // lies away from it.
    Vector3 mn = positions[0], mx = positions[0];
    for (const Vector3& p : positions) {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    return Bounds::FromMinMax(mn, mx);
}

void MeshData::RecalculateNormals() {
    normals.assign(positions.size(), Vector3(0.0f));
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // A triangle with a bad index is skipped whole, so it adds to no normal.
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // Unnormalised cross product: larger triangles weigh more.
        const Vector3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vector3& n : normals) {
        const float len = glm::length(n);
        // Positions without a usable triangle have a zero sum, which cannot be normalised, so they
        // point up.
        n = len > 0.0f ? n / len : Vector3(0, 1, 0);
    }
}

std::string MeshData::Validate() const {
    if (normals.size() != positions.size())
        return fmt::format("{} normals for {} positions", normals.size(), positions.size());
    if (uvs.size() != positions.size())
        return fmt::format("{} uvs for {} positions", uvs.size(), positions.size());
    if (indices.size() % 3 != 0) return fmt::format("{} indices is not a whole number of triangles", indices.size());
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= positions.size())
            return fmt::format("index {} at {} is past the {} positions", indices[i], i, positions.size());
    return {};
}

Bounds TransformBounds(const Bounds& local, const Matrix4x4& world) {
    const Vector3 center = Vector3(world * Vector4(local.center, 1.0f));
    Vector3 extents(0.0f);
    // Absolute values stop signs from cancelling: a quarter turn about z takes extents (2, 1, 0)
    // to (1, 2, 0).
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 3; ++k) extents[axis] += std::abs(world[k][axis]) * local.extents[k];
    return {center, extents};
}

}  // namespace Engine
