// MeshRenderer with the Dynamic primitive: the two-sided mesh it builds from
// its object's mesh source, when it rebuilds, bad sources, and a real cloth
// sheet loaded from a template, simulated and read back from a headless render.

#include "ComponentFixture.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/Log.h"
#include "engine/core/ResourceCache.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/physics/Cloth.h"
#include "engine/core/DynamicMeshSource.h"
#include "engine/render/Screen.h"
#include "tests/engine/core/TempFolder.h"

#include <vector>

namespace Engine::Testing {

// A mesh source whose data the test sets by hand.
class HandMadeSheet : public Component, public IDynamicMeshSource {
    // Stands in for a real source such as cloth. The test edits the fields, and the renderer on
    // the same object reads them through the interface.
    TANGLET_COMPONENT(HandMadeSheet)
public:
    // A square of side 1 hanging down from y = 0, in the order top left, top right, bottom left,
    // bottom right.
    std::vector<Vector3> positions{{0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {1, -1, 0}};
    std::vector<uint32_t> triangles{0, 2, 1, 1, 2, 3};  // front faces +z
    // Left empty, the renderer works the normals out from the triangles; otherwise there must be
    // one per position.
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs{{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    // Edits to the fields above go unnoticed until this number changes, so a test has to set it
    // after changing data.
    uint64_t change = 1;
    int reads = 0;  // DynamicMesh calls: one per rebuild

    uint64_t RefreshDynamicMesh() override { return change; }
    // The interface declares this const, so the read counter is raised through a cast.
    DynamicMeshView DynamicMesh() const override {
        ++const_cast<HandMadeSheet*>(this)->reads;
        return {positions, triangles, normals, uvs};
    }
};
TANGLET_REGISTER_COMPONENT(HandMadeSheet)

namespace {

class DynamicMeshTest : public ComponentTest {
protected:
    // Points sheet at the newest source, so a test that destroys its object must call this again
    // before using the pointer.
    MeshRenderer& AddSheet(Vector3 position = {}) {
        MeshRenderer& r = AddMesh("Sheet", PrimitiveType::Dynamic, position);
        sheet = &r.GetGameObject().AddComponent<HandMadeSheet>();
        return r;
    }
    HandMadeSheet* sheet = nullptr;
};

TEST_F(DynamicMeshTest, BuildsBothSidesOfTheSourceWithNormalsGivenOrSmoothed) {
    struct Case {
        const char* name;
        std::vector<Vector3> normals;
        Vector3 expectedFront;
    };
    // 0.36 + 0.64 = 1, so this is a unit vector leaning away from +z. Given normals can thus be
    // told from smoothed ones, which would be (0, 0, 1).
    const Vector3 tilted = Math::Normalized({0.0f, 0.6f, 0.8f});
    const std::vector<Case> cases = {
        {"smoothed from the winding", {}, {0, 0, 1}},
        {"given", std::vector<Vector3>(4, tilted), tilted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshRenderer& r = AddSheet();
        sheet->normals = c.normals;
        // Building the frame is what makes the renderer read the source, so the mesh is inspected
        // after it.
        const RenderFrame frame = Build();
        ASSERT_EQ(frame.items.size(), 1u);
        const MeshData* mesh = r.RuntimeMeshData();
        ASSERT_NE(mesh, nullptr);
        // Four source vertices are stored once per side, which gives 8, and two triangles per side
        // give 4 * 3 = 12 indices. Vertices 0 to 3 are the front and 4 to 7 the matching back.
        ASSERT_EQ(mesh->positions.size(), 8u);
        ASSERT_EQ(mesh->indices.size(), 12u);
        EXPECT_EQ(mesh->Validate(), "");
        for (size_t i = 0; i < 4; ++i) {
            const Vector3& source = sheet->positions[i];
            EXPECT_NEAR(glm::distance(mesh->normals[i], c.expectedFront), 0.0f, 1e-5f);
            EXPECT_NEAR(glm::distance(mesh->normals[4 + i], -c.expectedFront), 0.0f, 1e-5f);
            // The sides sit apart along the normal, so neither hides the other's depth.
            EXPECT_GT(glm::dot(mesh->positions[i] - source, c.expectedFront), 0.0f);
            EXPECT_LT(glm::dot(mesh->positions[4 + i] - source, c.expectedFront), 0.0f);
            // The gap between the sides has to stay too small to see, under 0.01 from the source.
            EXPECT_LT(glm::distance(mesh->positions[i], source), 0.01f);
            EXPECT_EQ(mesh->uvs[4 + i], sheet->uvs[i]);
        }
        // Every back triangle winds toward its own (flipped) normal.
        for (size_t t = 6; t < 12; t += 3) {
            const Vector3& a = mesh->positions[mesh->indices[t]];
            // The sheet lies in the xy plane, so the sign of z in the cross product tells which
            // way the triangle faces. Indices 6 to 11 are the back side.
            const Vector3 face = glm::cross(mesh->positions[mesh->indices[t + 1]] - a, mesh->positions[mesh->indices[t + 2]] - a);
            EXPECT_LT(face.z, 0.0f);
        }
        // Removed at once, so the next pass again finds exactly one item in its frame.
        Object::DestroyImmediate(&r.GetGameObject());
    }
}

TEST_F(DynamicMeshTest, BoundsComeFromTheVerticesAtTheTransformWithoutSize) {
    MeshRenderer& r = AddSheet({2, 3, 4});
    r.SetSize({5, 5, 5});  // does not stretch a source's shape
    Build();
    // The source spans x 0..1 and y -1..0. Moved by (2, 3, 4) that is 2..3 and 2..3, so the centre
    // is 2.5 and the extents 0.5 on both axes. With the size applied the extents would be 2.5.
    const Bounds b = r.GetBounds();
    EXPECT_NEAR(b.center.x, 2.5f, 1e-4f);
    EXPECT_NEAR(b.center.y, 2.5f, 1e-4f);
    EXPECT_NEAR(b.extents.x, 0.5f, 1e-4f);
    EXPECT_NEAR(b.extents.y, 0.5f, 1e-4f);
    EXPECT_LT(b.extents.z, 0.01f);
    EXPECT_EQ(r.DrawMatrix(), r.GetTransform().LocalToWorldMatrix());
}

TEST_F(DynamicMeshTest, RebuildsOnlyWhenTheCounterMoves) {
    MeshRenderer& r = AddSheet();
    Build();
    Build();
    // Two frames with the same counter read the source once.
    EXPECT_EQ(sheet->reads, 1);
    // Pulls the bottom right corner down by 1, so the new lowest y of -2 proves the bounds follow
    // the rebuilt mesh.
    sheet->positions[3] = {1, -2, 0};
    sheet->change = 2;
    Build();
    EXPECT_EQ(sheet->reads, 2);
    EXPECT_NEAR(r.GetBounds().Min().y, -2.0f, 0.01f);
}

TEST_F(DynamicMeshTest, BadOrMissingSourcesDrawNothingAndSaySoOnce) {
    struct Case {
        const char* name;
        std::vector<uint32_t> triangles;
        std::vector<Vector3> normals;
        const char* message;
    };
    // Each case breaks one rule for a source with 4 positions: indices must be 0 to 3, their count
    // must divide by 3, and normals must be absent or number 4.
    const std::vector<Case> cases = {
        {"index out of range", {0, 2, 9}, {}, "triangle index 9 out of range"},
        {"partial triangle", {0, 2, 1, 1}, {}, "not a multiple of 3"},
        {"normals short", {0, 2, 1}, {{0, 0, 1}}, "1 normals for 4 positions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        MeshRenderer& r = AddSheet();
        sheet->triangles = c.triangles;
        sheet->normals = c.normals;
        EXPECT_TRUE(Build().items.empty());
        // Moving the counter makes the renderer look at the same bad data again. It must refuse
        // again without logging a second error.
        sheet->change = 2;
        EXPECT_TRUE(Build().items.empty());
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.message));
        EXPECT_TRUE(log.Contains("\"Sheet\""));
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        // Fixed data draws again at the next change.
        sheet->triangles = {0, 2, 1};
        sheet->normals.clear();
        // The corrected data is noticed only because the counter moves once more.
        sheet->change = 3;
        EXPECT_EQ(Build().items.size(), 1u);
        Object::DestroyImmediate(&r.GetGameObject());
    }

    LogCapture log;
    MeshRenderer& alone = AddMesh("Lonely", PrimitiveType::Dynamic, {});
    // Having no source at all is a warning rather than an error, and it is also given once over
    // two frames.
    EXPECT_TRUE(Build().items.empty());
    EXPECT_TRUE(Build().items.empty());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"Lonely\""));
    // A source added later is picked up by the next frame, so the renderer does not give up after
    // its warning.
    alone.GetGameObject().AddComponent<HandMadeSheet>();
    EXPECT_EQ(Build().items.size(), 1u);
}

// A 1 m red flag pinned along its top edge, drawn the way a content author writes it.
const char* kFlag = R"({"root": {
  "id": 1, "name": "Flag",
  "components": [
    {"type": "Cloth", "id": 2, "size": [1, 1], "resolutionX": 10, "resolutionY": 10, "mass": 0.3},
    {"type": "MeshRenderer", "id": 3, "primitive": "Dynamic", "sharedMaterial": "Materials/Flag"}]}})";

// Runs the whole path from files to pixels: a template with a cloth and a renderer is loaded,
// simulated frame by frame, and drawn to a picture.
class ClothRenderTest : public ComponentTest {
protected:
    EngineTest::TempFolder files;
    void SetUp() override {
        // The asset root has to be set before any load, because the template and its material are
        // found by paths relative to it.
        runtime.Assets().SetRoot(files.Root());
        files.Write("Materials/Flag.json", R"({"type": "Material", "shader": "ToonLit", "color": [0.9, 0.1, 0.1, 1]})");
        files.Write("Materials/Floor.json",
                    R"({"type": "Material", "shader": "ToonLit", "color": [0.8, 0.8, 0.8, 1], "passes": {"OUTLINE": false}})");
        files.Write("Templates/Flag.json", kFlag);
        Screen::SetDevice({270, 480, 100, {0, 0, 270, 480}});
    }
    // Each call makes a separate object from the template, so tests can destroy one and place
    // another.
    GameObject& Flag(Vector3 position, Quaternion rotation) {
        auto flag = Resources::Load<Template>("Templates/Flag");
        EXPECT_TRUE(flag);
        return *Instantiate(*flag, position, rotation);
    }
    // A frame is 0.02 s, so 5 frames are 0.1 s of simulation and 60 are 1.2 s.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) runtime.Frame(1.0f / 50.0f);
    }
    static Color At(const Bitmap& image, const Camera& cam, Vector3 world) {
        const Vector3 s = cam.WorldToScreenPoint(world);
        const float sx = static_cast<float>(image.Width()) / cam.PixelRect().width;
        const float sy = static_cast<float>(image.Height()) / cam.PixelRect().height;
        return image.GetColor(static_cast<int>(s.x * sx), static_cast<int>(s.y * sy));
    }
    // The red limit is far below the material's 0.9 so that the side turned away from the light
    // still counts. The dark green background used below fails on both red and green.
    static bool IsFlagRed(const Color& c) { return c.r > 0.35f && c.g < 0.25f && c.b < 0.25f; }
};

TEST_F(ClothRenderTest, DrawnMeshFollowsTheFallingSheet) {
    AddCamera("Main Camera", {0, 0, -4});
    // Starts level: the free rows fall and swing under the pinned top edge.
    GameObject& flag = Flag({0, 1, 0}, Math::Euler(90, 0, 0));
    auto* renderer = flag.GetComponent<MeshRenderer>();
    auto* cloth = flag.GetComponent<Cloth>();
    ASSERT_TRUE(renderer && cloth);
    // The renderer knows the cloth only as a mesh source, so looking up the interface on the
    // object must lead to this component.
    ASSERT_EQ(flag.GetComponent<IDynamicMeshSource>(), cloth);

    RenderSystem& rs = RenderSystem::Current();
    std::vector<float> lowest;  // world y of the drawn sheet's lowest point, m
    MeshHandle first;
    for (int step = 0; step < 4; ++step) {
        // Four steps of 0.1 s follow the sheet through the first 0.4 s of its fall.
        Frames(5);
        ASSERT_EQ(rs.LastFrame().items.size(), 1u);
        const DrawItem& item = rs.LastFrame().items[0];
        ASSERT_TRUE(item.mesh);
        if (step == 0) first = item.mesh;
        // The handle is compared with the one from the first step, so a mesh created anew on a
        // rebuild would fail here.
        EXPECT_EQ(item.mesh, first) << "the GPU mesh is updated, not remade";
        // The renderer's bounds are in the mesh's own space; the item's world matrix brings them
        // to where the sheet is drawn.
        const Bounds drawn = TransformBounds(rs.GetRenderer()->MeshBounds(item.mesh), item.world);
        // The GPU copy is the sheet as simulated now.
        const std::vector<Vector3> nodes = cloth->Vertices();
        // Starts from a real node. Starting from zero would pull the origin into the bounds even
        // when the sheet does not reach it.
        Bounds simulated = Bounds::FromMinMax(nodes[0], nodes[0]);
        for (const Vector3& v : nodes) simulated.Encapsulate(v);
        simulated = TransformBounds(simulated, item.world);
        // The two drawn sides sit slightly off the simulated sheet, and the tolerance leaves room
        // for that gap.
        EXPECT_NEAR(drawn.Min().y, simulated.Min().y, 0.01f);
        EXPECT_NEAR(drawn.Max().y, simulated.Max().y, 0.01f);
        lowest.push_back(drawn.Min().y);
    }
    // The lowest point must sink at each step. It starts at y = 1 with the level sheet and has to
    // be below 0.6 after 0.4 s.
    for (size_t i = 1; i < lowest.size(); ++i) EXPECT_LT(lowest[i], lowest[i - 1]);
    EXPECT_LT(lowest.back(), 0.6f);
}

TEST_F(ClothRenderTest, HangingSheetShowsItsColourFromEitherSideAndCastsAShadow) {
    struct Case {
        const char* name;
        Vector3 camera;
    };
    const Case cases[] = {{"behind (-z)", {0, 0, -3}}, {"front (+z)", {0, 0, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera& camera = AddCamera("Main Camera", c.camera);
        // The direction from the camera back to the origin is its negated position, so both
        // cameras look at the sheet, each from its own side.
        camera.GetTransform().SetRotation(Math::LookRotation(-c.camera));
        camera.SetBackgroundColor({0.1f, 0.3f, 0.1f, 1});
        GameObject& flag = Flag({0, 0.5f, 0}, Math::Identity());
        Frames(60);
        const Bitmap image = RenderSystem::Current().CaptureScreen();
        ASSERT_FALSE(image.Empty());
        EXPECT_TRUE(IsFlagRed(At(image, camera, {0, 0, 0})));
        EXPECT_TRUE(IsFlagRed(At(image, camera, {0.3f, 0.2f, 0})));
        // The sheet is 1 m wide around x = 0, so it ends near 0.5, and 0.9 must show background.
        EXPECT_FALSE(IsFlagRed(At(image, camera, {0.9f, 0, 0}))) << "beside the sheet";
        // Sheet and camera both go, so the next case is not drawn with a leftover of this one.
        Object::DestroyImmediate(&flag);
        Object::DestroyImmediate(&camera.GetGameObject());
    }

    // On a floor, the sheet's shadow falls along the light (default direction 0.4, -0.7, 0.6).
    Camera& camera = AddCamera("Main Camera", {0, 0, -3});
    MeshRenderer& floor = AddMesh("Floor", PrimitiveType::Plane, {0, -1, 0});
    floor.SetSharedMaterial(Resources::Load<Material>("Materials/Floor"));
    Flag({0, 0.5f, 0}, Math::Identity());
    Frames(60);
    const Bitmap image = RenderSystem::Current().CaptureScreen();
    // A light ray through the sheet at (0, 0, 0) reaches the floor at y = -1 after 1 / 0.7 = 1.43
    // steps, at x = 0.4 * 1.43 = 0.57 and z = 0.6 * 1.43 = 0.86.
    const Color shaded = At(image, camera, {0.57f, -1, 0.86f});
    // Same floor and same depth, but the ray that arrives here crosses the sheet's plane at x =
    // -0.8 - 0.57 = -1.37, well past its edge, so the point is lit.
    const Color open = At(image, camera, {-0.8f, -1, 0.86f});
    // Comparing the two points of one picture avoids relying on absolute brightness; the shaded
    // one must be at least 15% darker.
    EXPECT_LT(shaded.r + shaded.g + shaded.b, 0.85f * (open.r + open.g + open.b));
}

}  // namespace
}  // namespace Engine::Testing
