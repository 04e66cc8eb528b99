/*
 * Builds primitive meshes from three generators that append vertices and indices: Lathe for round
 * walls, Disc for cylinder caps and Face for flat grids. The public functions raise counts that
 * are too small, choose the shapes and finish with OrientTriangles, directly or through Grid. The
 * generators therefore need correct normals but not a consistent winding. Vertex order survives
 * that last pass; only indices change.
 */
#include "engine/render/Primitives.h"

#include <algorithm>
#include <cmath>

namespace Engine::Primitives {

namespace {

constexpr float Pi = 3.14159265358979f;

// Flip every triangle whose winding disagrees with its vertex normals, and
// drop triangles without area (the poles of a lathe).
void OrientTriangles(MeshData& m) {
    std::vector<uint32_t> kept;
    kept.reserve(m.indices.size());
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        // The cross product's length is twice the triangle's area, and its direction shows which
        // side the winding faces.
        const Vector3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        // This compares the squared length, so triangles go when the cross product is shorter than
        // 1e-7. Their vertices stay, which keeps the other indices valid.
        if (glm::dot(n, n) < 1e-14f) continue;
        const Vector3 avg = m.normals[a] + m.normals[b] + m.normals[c];
        if (glm::dot(n, avg) < 0.0f) std::swap(b, c);
        kept.insert(kept.end(), {a, b, c});
    }
    m.indices = std::move(kept);
}

// One ring of a lathe: its radius and height, the normal split into outward and y parts, and the
// texture v shared by the whole ring.
struct ProfilePoint {
    float radius, y, normalRadial, normalY, v;
};

// Turns a profile (radius, height) about the y axis; the seam is duplicated
// so that u runs 0..1.
void Lathe(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
    // Starting from the current vertex count lets several shapes share one mesh.
    const uint32_t base = static_cast<uint32_t>(m.positions.size());
    // Each ring has one vertex more than it has segments, 25 for 24, because the first position is
    // repeated with u = 1.
    const uint32_t stride = static_cast<uint32_t>(segments + 1);
    for (const ProfilePoint& p : profile) {
        for (int j = 0; j <= segments; ++j) {
            const float phi = 2.0f * Pi * static_cast<float>(j) / static_cast<float>(segments);
            const float c = std::cos(phi), s = std::sin(phi);
            m.positions.push_back({p.radius * c, p.y, p.radius * s});
            m.normals.push_back(glm::normalize(Vector3{p.normalRadial * c, p.normalY, p.normalRadial * s}));
            m.uvs.push_back({static_cast<float>(j) / static_cast<float>(segments), p.v});
        }
    }
    for (uint32_t i = 0; i + 1 < profile.size(); ++i) {
        for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
            // a and b are neighbours on ring i, d and c the ones under them on ring i + 1; the
            // quad is split along a-c.
            const uint32_t a = base + i * stride + j, b = a + 1, c = a + stride + 1, d = a + stride;
            m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
        }
    }
}

// A fan of radius 0.5 around a centre vertex. It has its own rim vertices because their normals
// point along y, while the wall's point outward; sharing them would smooth the edge.
void Disc(MeshData& m, float y, float normalY, int segments) {
    const uint32_t center = static_cast<uint32_t>(m.positions.size());
    m.positions.push_back({0, y, 0});
    m.normals.push_back({0, normalY, 0});
    m.uvs.push_back({0.5f, 0.5f});
    for (int j = 0; j <= segments; ++j) {
        const float phi = 2.0f * Pi * static_cast<float>(j) / static_cast<float>(segments);
        m.positions.push_back({0.5f * std::cos(phi), y, 0.5f * std::sin(phi)});
        m.normals.push_back({0, normalY, 0});
        m.uvs.push_back({0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)});
    }
    for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j)
        m.indices.insert(m.indices.end(), {center, center + 1 + j, center + 2 + j});
}

// Rectangle spanned by u and v around centre, with normal cross(u, v).
void Face(MeshData& m, Vector3 center, Vector3 u, Vector3 v, int cols, int rows, Vector2 uvScale) {
    const uint32_t base = static_cast<uint32_t>(m.positions.size());
    const Vector3 n = glm::normalize(glm::cross(u, v));
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= cols; ++c) {
            const float s = static_cast<float>(c) / static_cast<float>(cols);
            const float t = static_cast<float>(r) / static_cast<float>(rows);
            m.positions.push_back(center + u * (s - 0.5f) + v * (t - 0.5f));
            m.normals.push_back(n);
            // Only the sign of uvScale matters: a negative part mirrors that axis, and its size
            // does not scale the uvs.
            m.uvs.push_back({uvScale.x < 0 ? 1.0f - s : s, uvScale.y < 0 ? 1.0f - t : t});
        }
    }
    const uint32_t stride = static_cast<uint32_t>(cols + 1);
    for (uint32_t r = 0; r < static_cast<uint32_t>(rows); ++r)
        for (uint32_t c = 0; c < static_cast<uint32_t>(cols); ++c) {
            const uint32_t a = base + r * stride + c;
            m.indices.insert(m.indices.end(), {a, a + 1, a + stride + 1, a, a + stride + 1, a + stride});
        }
}

}  // namespace

// Six separate faces give 24 vertices, so each corner has three normals and the edges stay sharp.
// The order of u and v in each call makes cross(u, v) point outward.
MeshData Box() {
    MeshData m;
    const Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    Face(m, x * 0.5f, y, z, 1, 1, {1, 1});
    Face(m, -x * 0.5f, z, y, 1, 1, {1, 1});
    Face(m, y * 0.5f, z, x, 1, 1, {1, 1});
    Face(m, -y * 0.5f, x, z, 1, 1, {1, 1});
    Face(m, z * 0.5f, x, y, 1, 1, {-1, 1});
    // This must stay the last face, since the loop below rewrites the uvs of the last four
    // vertices.
    Face(m, -z * 0.5f, y, x, 1, 1, {1, 1});
    // The -z face is the one the default camera sees: give it upright uvs.
    for (size_t i = m.positions.size() - 4; i < m.positions.size(); ++i)
        m.uvs[i] = {m.positions[i].x + 0.5f, m.positions[i].y + 0.5f};
    OrientTriangles(m);
    return m;
}

MeshData Sphere(int segments, int rings) {
    segments = std::max(segments, 3);
    // Two rings are the least that put a circle between the poles; with one, everything would
    // collapse onto the axis.
    rings = std::max(rings, 2);
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= rings; ++i) {
        // Theta runs from the top pole to the bottom one. With 16 rings, i = 8 gives the equator:
        // radius 0.5, y 0.
        const float theta = Pi * static_cast<float>(i) / static_cast<float>(rings);
        profile.push_back({0.5f * std::sin(theta), 0.5f * std::cos(theta), std::sin(theta), std::cos(theta),
                           1.0f - static_cast<float>(i) / static_cast<float>(rings)});
    }
    MeshData m;
    Lathe(m, profile, segments);
    OrientTriangles(m);
    return m;
}

MeshData Capsule(int segments, int capRings) {
    segments = std::max(segments, 3);
    capRings = std::max(capRings, 1);
    std::vector<ProfilePoint> profile;
    auto add = [&](float theta, float offset) {
        const float y = 0.5f * std::cos(theta) + offset;
        // v follows height, not angle, so the texture is not squeezed into the caps: y = 0.5 gives
        // v = 0.75.
        profile.push_back({0.5f * std::sin(theta), y, std::sin(theta), std::cos(theta), (y + 1.0f) * 0.5f});
    };
    // The upper cap ends at y = 0.5 and the lower begins at -0.5, both with radius 0.5. Lathe
    // joins these two rings, and that strip is the straight wall.
    for (int i = 0; i <= capRings; ++i) add(0.5f * Pi * static_cast<float>(i) / static_cast<float>(capRings), 0.5f);
    for (int i = 0; i <= capRings; ++i)
        add(0.5f * Pi + 0.5f * Pi * static_cast<float>(i) / static_cast<float>(capRings), -0.5f);
    MeshData m;
    Lathe(m, profile, segments);
    OrientTriangles(m);
    return m;
}

MeshData Cylinder(int segments) {
    segments = std::max(segments, 3);
    MeshData m;
    Lathe(m, {{0.5f, 1.0f, 1, 0, 1.0f}, {0.5f, -1.0f, 1, 0, 0.0f}}, segments);
    Disc(m, 1.0f, 1.0f, segments);
    Disc(m, -1.0f, -1.0f, segments);
    OrientTriangles(m);
    return m;
}

MeshData Quad() { return Grid(1.0f, 1.0f, 1, 1); }

MeshData Plane(int divisions) {
    divisions = std::max(divisions, 1);
    MeshData m;
    Face(m, Vector3(0.0f), {0, 0, 10}, {10, 0, 0}, divisions, divisions, {1, 1});
    // Face ran its first axis along z, so the uvs are set again from position: u follows x and v
    // follows z, with -5 giving 0 and 5 giving 1.
    for (size_t i = 0; i < m.positions.size(); ++i)
        m.uvs[i] = {m.positions[i].x / 10.0f + 0.5f, m.positions[i].z / 10.0f + 0.5f};
    OrientTriangles(m);
    return m;
}

MeshData Grid(float width, float height, int columns, int rows) {
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    MeshData m;
    // Vertex (column c, row r) sits at index r * (columns + 1) + c, rows
    // running bottom to top; the face looks at -z, so turn the normals round.
    Face(m, Vector3(0.0f), {width, 0, 0}, {0, height, 0}, columns, rows, {1, 1});
    // This has to precede OrientTriangles, which then swaps each triangle's winding to match.
    // Vertex numbers stay: with 4 columns, (2, 1) remains 1 * 5 + 2 = 7.
    for (Vector3& n : m.normals) n = {0, 0, -1};
    OrientTriangles(m);
    return m;
}

}  // namespace Engine::Primitives
