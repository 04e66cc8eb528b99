/*
 * Checks generated shapes and the operations on mesh data purely in memory, with no window or
 * renderer. A table of primitives goes through one loop that validates each mesh, measures it and
 * tests which way its triangles face. The remaining tests damage a good quad to read the message
 * Validate returns, where an empty string means the mesh is sound, and compare recalculated
 * normals and transformed bounds with known results.
 */
#include "engine/render/MeshData.h"
#include "engine/render/Primitives.h"

#include <gtest/gtest.h>

#include <functional>

namespace Engine {
namespace {

// One row of the table below. The mesh is made by a function, so it is built inside the loop under
// the row's trace name, and extents are half sizes, as in Bounds.
struct PrimitiveCase {
    const char* name;
    std::function<MeshData()> make;
    Vector3 extents;
    bool closed;  // convex solid: every face points away from the centre
};

TEST(Primitives, HaveTheUsualSizesUnitNormalsAndOutwardWinding) {
    const PrimitiveCase cases[] = {
        {"box", [] { return Primitives::Box(); }, {0.5f, 0.5f, 0.5f}, true},
        {"sphere", [] { return Primitives::Sphere(); }, {0.5f, 0.5f, 0.5f}, true},
        {"capsule", [] { return Primitives::Capsule(); }, {0.5f, 1.0f, 0.5f}, true},
        {"cylinder", [] { return Primitives::Cylinder(); }, {0.5f, 1.0f, 0.5f}, true},
        {"quad", [] { return Primitives::Quad(); }, {0.5f, 0.5f, 0.0f}, false},
        {"plane", [] { return Primitives::Plane(); }, {5.0f, 0.0f, 5.0f}, false},
    };
    for (const PrimitiveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshData m = c.make();
        EXPECT_EQ(m.Validate(), "");
        // Asserted, because a mesh without triangles would pass the loops below without checking
        // anything.
        ASSERT_GT(m.TriangleCount(), 0u);
        const Bounds b = m.ComputeBounds();
        EXPECT_NEAR(glm::length(b.center), 0.0f, 1e-5f);
        EXPECT_NEAR(b.extents.x, c.extents.x, 1e-4f);
        EXPECT_NEAR(b.extents.y, c.extents.y, 1e-4f);
        EXPECT_NEAR(b.extents.z, c.extents.z, 1e-4f);
        for (const Vector3& n : m.normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
        for (const Vector2& uv : m.uvs) {
            EXPECT_GE(uv.x, -1e-5f);
            EXPECT_LE(uv.x, 1 + 1e-5f);
        }
        size_t inward = 0;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const Vector3 a = m.positions[m.indices[i]], bb = m.positions[m.indices[i + 1]],
                          cc = m.positions[m.indices[i + 2]];
            const Vector3 n = glm::cross(bb - a, cc - a);
            // The solids are centred on the origin, so the middle of a face, seen as a vector,
            // points outward. For a flat shape that vector lies in the surface and its dot product
            // would be 0, so the stored normal serves instead.
            const Vector3 reference = c.closed ? (a + bb + cc) / 3.0f : m.normals[m.indices[i]];
            // Zero counts as a failure too, which also catches triangles without area.
            if (glm::dot(n, reference) <= 0) ++inward;
        }
        EXPECT_EQ(inward, 0u);
    }
}

TEST(Primitives, QuadAndPlaneFaceTheirDocumentedWays) {
    for (const Vector3& n : Primitives::Quad().normals) EXPECT_EQ(n, Vector3(0, 0, -1));
    for (const Vector3& n : Primitives::Plane().normals) EXPECT_EQ(n, Vector3(0, 1, 0));
    // The grid's vertex order is what cloth relies on to write positions.
    const MeshData grid = Primitives::Grid(2.0f, 1.0f, 4, 2);
    // 4 x 2 cells need 5 x 3 vertices. They run left to right in rows from the bottom, so the
    // index is row x 5 + column: 5 starts the second row and 14 = 2 x 5 + 4 is the top right
    // corner.
    ASSERT_EQ(grid.positions.size(), 15u);
    EXPECT_EQ(grid.positions[0], Vector3(-1.0f, -0.5f, 0));
    EXPECT_EQ(grid.positions[4], Vector3(1.0f, -0.5f, 0));
    EXPECT_EQ(grid.positions[5], Vector3(-1.0f, 0.0f, 0));
    EXPECT_EQ(grid.positions[14], Vector3(1.0f, 0.5f, 0));
    EXPECT_EQ(grid.uvs[14], Vector2(1, 1));
}

TEST(MeshData, ValidateNamesWhatIsWrong) {
    MeshData m = Primitives::Quad();
    // Three indices are added, not one, so the count stays divisible by three and the range of 99
    // is the only thing wrong.
    m.indices.push_back(99);
    m.indices.push_back(0);
    m.indices.push_back(1);
    EXPECT_NE(m.Validate().find("index 99"), std::string::npos);
    m = Primitives::Quad();
    m.uvs.pop_back();
    EXPECT_NE(m.Validate().find("uvs"), std::string::npos);
    m = Primitives::Quad();
    m.indices.pop_back();
    EXPECT_NE(m.Validate().find("whole number of triangles"), std::string::npos);
}

TEST(MeshData, RecalculatedNormalsOfASphereMatchItsGeneratedOnes) {
    MeshData m = Primitives::Sphere(16, 12);
    const std::vector<Vector3> generated = m.normals;
    m.RecalculateNormals();
    // A vertex that no triangle uses has no face to take a normal from, so it is left out of the
    // comparison.
    std::vector<bool> used(m.positions.size(), false);
    for (uint32_t i : m.indices) used[i] = true;
    // The dot product of two unit normals is the cosine of the angle between them. The lowest
    // value is kept, and the limit of 0.7 allows about 45 degrees.
    float worst = 1.0f;
    for (size_t i = 0; i < generated.size(); ++i)
        if (used[i]) worst = std::min(worst, glm::dot(generated[i], m.normals[i]));
    // Seam and pole vertices only see one side of their neighbourhood.
    EXPECT_GT(worst, 0.7f);
}

TEST(MeshData, TransformBoundsCoversTheRotatedBox) {
    const Bounds local{{0, 0, 0}, {1, 1, 1}};
    const Bounds b = TransformBounds(local, Math::TRS({2, 0, 0}, Math::Euler(0, 45, 0), {1, 2, 1}));
    EXPECT_NEAR(b.center.x, 2.0f, 1e-5f);
    // Scaling gives half sizes (1, 2, 1). Turned by 45 degrees about y, x and z each reach 1 x cos
    // 45 + 1 x sin 45 = 1.414, while y keeps its 2.
    EXPECT_NEAR(b.extents.x, std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(b.extents.y, 2.0f, 1e-5f);
    EXPECT_NEAR(b.extents.z, std::sqrt(2.0f), 1e-5f);
}

}  // namespace
}  // namespace Engine
