/*
 * Draws a small scene with known geometry on a headless renderer, reads the picture back and
 * compares pixels with what should stand at chosen world points. Scene builds a fresh frame from
 * the fixture's box and quad, a test changes that frame or the pipeline settings before Render,
 * and ReadTarget must come after it. ScreenColor joins the two sides by turning a world point into
 * an image pixel. Lit surfaces are mostly checked against thresholds or another spot of the same
 * picture, because their exact value depends on shading. GoogleTest makes a new fixture for each
 * test, so destroyed meshes and changed settings do not carry over.
 */
#include "ColorChecks.h"
#include "HeadlessContext.h"

#include "engine/core/Log.h"
#include "engine/render/Primitives.h"

#include <cmath>

namespace Engine {
namespace {

// The weights add up to 1, so a grey keeps its own level and white gives 1. The wall's base colour
// (0.2, 0.4, 1.0) gives 0.06 + 0.236 + 0.11 = 0.406.
float Luma(const Color& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }
using Testing::IsRed;
// All three channels must be low, so the red box fails on r and the lit blue wall fails on b.
// Near-black outline or line pixels pass.
bool IsDark(const Color& c) { return c.r < 0.3f && c.g < 0.3f && c.b < 0.3f; }

// A red box in front of a blue wall, lit from the upper left and front, so
// that its shadow falls down and to the right of it on the wall.
class BoxSceneTest : public Testing::HeadlessRenderTest {
protected:
    // The base SetUp comes first because it creates the renderer that makes both meshes.
    void SetUp() override {
        HeadlessRenderTest::SetUp();
        box = renderer->CreateMesh(Primitives::Box());
        quad = renderer->CreateMesh(Primitives::Quad());
    }

    // Screen sets the camera's rectangle and with it the aspect ratio. It is given in screen
    // pixels even when the renderer draws at a reduced scale. Tests rely on the item order:
    // items[0] is the wall and items[1] is the box.
    RenderFrame Scene(Vector2Int screen) {
        RenderFrame frame;
        CameraView cam;
        cam.parameters.position = {0, 0, -5};
        cam.parameters.fieldOfView = 60;
        cam.parameters.pixelRect = {0, 0, static_cast<float>(screen.x), static_cast<float>(screen.y)};
        cam.clearColor = {0.5f, 0.5f, 0.5f, 1};
        frame.cameras.push_back(cam);
        // Before normalizing, the direction moves 0.5 right and 0.5 down for 1 unit of depth. The
        // box centre at z 3 therefore throws its shadow onto the wall at z 5 shifted by (1, -1).
        frame.light.direction = Math::Normalized({0.5f, -0.5f, 1.0f});
        DrawMaterial wall;
        wall.color = {0.2f, 0.4f, 1.0f, 1};
        wall.outlinePass = false;
        frame.items.push_back({quad, wall, Math::TRS({0, 0, 5}, Math::Identity(), {20, 20, 1}), 0, false});
        DrawMaterial red;
        red.color = {1, 0.1f, 0.1f, 1};
        frame.items.push_back({box, red, Math::TRS(boxPosition, Math::Identity(), Vector3(1)), 0, true});
        return frame;
    }
    // WorldToScreenPoint answers in pixels of the camera's rectangle, while the image may be
    // smaller. With a 135 pixel wide image and a 270 wide rectangle sx is 0.5, so screen x 100
    // reads image column 50. The rectangle must have a size, since its width and height are
    // divisors, and it must start at 0, 0, because its offset is not subtracted.
    Color ScreenColor(const Bitmap& image, const CameraParameters& camera, Vector3 world) {
        const Vector3 s = CameraMath::WorldToScreenPoint(camera, world);
        const float sx = static_cast<float>(image.Width()) / camera.pixelRect.width;
        const float sy = static_cast<float>(image.Height()) / camera.pixelRect.height;
        return image.GetColor(static_cast<int>(s.x * sx), static_cast<int>(s.y * sy));
    }

    MeshHandle box, quad;
    Vector3 boxPosition{0, 0, 3};
};

TEST_F(BoxSceneTest, BoxShadowAndOutlineLandWhereTheCameraMathSays) {
    const RenderFrame frame = Scene(renderer->ScreenSize());
    renderer->Render(frame);
    const Bitmap image = renderer->ReadTarget();
    ASSERT_EQ(image.Width(), 270);
    ASSERT_EQ(image.Height(), 480);
    const CameraParameters& cam = frame.cameras[0].parameters;

    // The box centre is inside the solid, but it projects into the front face, so the pixel shows
    // red.
    EXPECT_TRUE(IsRed(ScreenColor(image, cam, boxPosition)));
    // Just inside the front face's corners is still box.
    EXPECT_TRUE(IsRed(ScreenColor(image, cam, boxPosition + Vector3(0.4f, 0.4f, -0.5f))));
    EXPECT_TRUE(IsRed(ScreenColor(image, cam, boxPosition + Vector3(-0.4f, -0.4f, -0.5f))));

    // The shadow: light travels (+1, -1, +2) per unit, so the wall 2 m behind
    // the box is dark about 1 m right and 1 m below it, lit on the other side.
    const Color shadowed = ScreenColor(image, cam, {1.2f, -1.2f, 5});
    // Followed back along the light to z 3, the shadow probe (1.2, -1.2) arrives at (0.2, -0.2),
    // inside the box. This mirrored probe arrives at (-2.2, 2.2), well outside it.
    const Color lit = ScreenColor(image, cam, {-1.2f, 1.2f, 5});
    EXPECT_GT(lit.b, 0.6f);
    // The limit is relative, because the absolute brightness of the wall depends on the shading. A
    // shadow has to take at least a tenth of the lit luma.
    EXPECT_LT(Luma(shadowed), Luma(lit) * 0.9f) << "shadow " << shadowed.b << " lit " << lit.b;
    // A second lit spot far from the first shows that the wall is evenly lit, so the darker probe
    // cannot be explained by a brightness gradient across it.
    const Color farWall = ScreenColor(image, cam, {-3, -3, 5});
    EXPECT_NEAR(Luma(farWall), Luma(lit), 0.05f);

    // The outline: dark pixels just outside the front face's right edge, wall further out.
    const Vector3 edge = CameraMath::WorldToScreenPoint(cam, boxPosition + Vector3(0.5f, 0, -0.5f));
    // The row at y 0 stays clear of the shadow. The back face at z 3.5 is 1.5 from the wall, so
    // its top edge at 0.5 drops by 0.75 and the shadow starts at -0.25.
    const int y = static_cast<int>(edge.y);
    // Rounding up gives the first column wholly outside the face: an edge at 162.4 starts the
    // search at 163.
    const int x = static_cast<int>(std::ceil(edge.x));
    EXPECT_TRUE(IsRed(image.GetColor(x - 3, y)));
    int darkPixels = 0;
    // Two dark pixels out of four are enough, which leaves room for antialiasing and for an
    // outline that starts slightly off the computed edge.
    for (int dx = 0; dx < 4; ++dx) darkPixels += IsDark(image.GetColor(x + dx, y)) ? 1 : 0;
    EXPECT_GE(darkPixels, 2);
    EXPECT_FALSE(IsDark(image.GetColor(x + 8, y)));
}

// The box still casts here and only the wall's material opts out, so this covers the receiving
// side separately from the light's own shadow switch.
TEST_F(BoxSceneTest, AWallThatReceivesNoShadowsStaysLitBehindTheBox) {
    RenderFrame frame = Scene(renderer->ScreenSize());
    frame.items[0].material.receiveShadows = false;
    renderer->Render(frame);
    const Bitmap image = renderer->ReadTarget();
    const CameraParameters& cam = frame.cameras[0].parameters;
    // Where the shadow would fall (see above), the wall is as bright as elsewhere.
    EXPECT_NEAR(Luma(ScreenColor(image, cam, {1.2f, -1.2f, 5})), Luma(ScreenColor(image, cam, {-1.2f, 1.2f, 5})), 0.02f);
    EXPECT_TRUE(IsRed(ScreenColor(image, cam, boxPosition)));
}

// Two scenes in the same place, each drawn by its own camera (My Room over
// the game): a box of the scene underneath casts nothing on the wall of the
// scene on top, while a box of the wall's own scene still does.
TEST_F(BoxSceneTest, AScenesShadowsFallOnlyOnThatScene) {
    // With the box in scene 1 the wall must stay even, and with the box in scene 2 it must darken.
    // The second round proves that the setup can produce a shadow at all, so the first cannot pass
    // just because shadows are missing.
    for (const uint32_t boxScene : {1u, 2u}) {
        RenderFrame frame = Scene(renderer->ScreenSize());
        CameraView below = frame.cameras[0];
        below.scene = 1;
        CameraView above = frame.cameras[0];
        above.scene = 2;
        // Both cameras are copies with the same position and rectangle. The box thus stands at the
        // same place relative to wall and light in both rounds, and only its scene number decides
        // whether it may cast.
        frame.cameras = {below, above};
        frame.items[0].scene = 2;  // the wall
        frame.items[1].scene = boxScene;
        renderer->Render(frame);
        const Bitmap image = renderer->ReadTarget();
        const CameraParameters& cam = frame.cameras[1].parameters;
        const float shadowed = Luma(ScreenColor(image, cam, {1.2f, -1.2f, 5}));
        const float lit = Luma(ScreenColor(image, cam, {-1.2f, 1.2f, 5}));
        if (boxScene == 2)
            EXPECT_LT(shadowed, lit * 0.9f) << "the wall's own scene casts";
        else
            EXPECT_NEAR(shadowed, lit, 0.02f) << "the other scene's box casts no shadow here";
    }
}

// This is the counterpart of the first test: it reads the same shadow probes and a pixel beside
// the same edge with both effects off, so the darkness found there comes from the effects and not
// from the geometry.
TEST_F(BoxSceneTest, WithoutShadowsOrOutlineTheWallAndSilhouetteStayPlain) {
    RenderFrame frame = Scene(renderer->ScreenSize());
    frame.light.shadows = false;
    frame.items[1].material.outlinePass = false;
    renderer->Render(frame);
    const Bitmap image = renderer->ReadTarget();
    const CameraParameters& cam = frame.cameras[0].parameters;
    EXPECT_NEAR(Luma(ScreenColor(image, cam, {1.2f, -1.2f, 5})), Luma(ScreenColor(image, cam, {-1.2f, 1.2f, 5})), 0.02f);
    const Vector3 edge = CameraMath::WorldToScreenPoint(cam, boxPosition + Vector3(0.5f, 0, -0.5f));
    EXPECT_FALSE(IsDark(image.GetColor(static_cast<int>(std::ceil(edge.x)) + 1, static_cast<int>(edge.y))));
}

TEST_F(BoxSceneTest, AnySampleCountAndRenderScaleDrawsTheSamePicture) {
    struct Case {
        int msaa;
        float scale;
        Vector2Int renderSize;
    };
    // The last case covers both adjustments: 3 samples fall back to 1, and 270 x 480 at 0.333 is
    // 89.91 x 159.84, which has to round to 90 x 160 rather than be cut to 89 x 159.
    const Case cases[] = {{1, 1.0f, {270, 480}}, {2, 1.0f, {270, 480}}, {4, 1.0f, {270, 480}}, {4, 0.5f, {135, 240}}, {3, 0.333f, {90, 160}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "msaa " << c.msaa << " scale " << c.scale);
        renderer->SetPipelineSettings({1024, c.msaa, c.scale});
        EXPECT_EQ(renderer->PipelineSettings().msaaSamples, c.msaa == 3 ? 1 : c.msaa);
        EXPECT_EQ(renderer->RenderSize(), c.renderSize);
        const RenderFrame frame = Scene(renderer->ScreenSize());
        renderer->Render(frame);
        const Bitmap image = renderer->ReadTarget();
        // The image has the reduced size, but the camera still works in screen pixels. ScreenColor
        // bridges the two, so the same world points serve in every case.
        ASSERT_EQ(image.Width(), c.renderSize.x);
        const CameraParameters& cam = frame.cameras[0].parameters;
        EXPECT_TRUE(IsRed(ScreenColor(image, cam, boxPosition)));
        // This point lies in the plane of the front face, half a unit right of its edge, so red
        // here would mean the box is drawn too large or misplaced.
        EXPECT_FALSE(IsRed(ScreenColor(image, cam, boxPosition + Vector3(1.0f, 0, -0.5f))));
        EXPECT_GT(ScreenColor(image, cam, {-1.5f, 1.5f, 5}).b, 0.6f);
    }
}

TEST_F(BoxSceneTest, CamerasDrawOnlyTheLayersInTheirMask) {
    RenderFrame frame = Scene(renderer->ScreenSize());
    frame.items[1].layer = 5;
    // The mask has one bit for each layer. This one has every bit set except bit 5, so the wall on
    // layer 0 is drawn and the box on layer 5 is not.
    frame.cameras[0].cullingMask = ~(1u << 5);
    renderer->Render(frame);
    Bitmap image = renderer->ReadTarget();
    EXPECT_FALSE(IsRed(ScreenColor(image, frame.cameras[0].parameters, boxPosition)));
    frame.cameras[0].cullingMask = 1u << 5;
    renderer->Render(frame);
    image = renderer->ReadTarget();
    EXPECT_TRUE(IsRed(ScreenColor(image, frame.cameras[0].parameters, boxPosition)));
    // The wall on layer 0 is gone: the clear colour shows around the box.
    EXPECT_NEAR(ScreenColor(image, frame.cameras[0].parameters, {-2, 2, 5}).b, 0.5f, 0.01f);
}

// Covers the life of an offscreen target: draw into it, read it whole, copy parts with clipping,
// use its colour as a texture, then destroy it.
TEST_F(BoxSceneTest, RenderTextureTargetAndReadPixelsIntoATexture) {
    const RenderTextureHandle target = renderer->CreateRenderTexture(128, 256, 16);
    ASSERT_TRUE(target);
    RenderFrame frame = Scene({128, 256});
    frame.cameras[0].target = target;
    // With an empty rectangle ScreenColor would divide by zero, so this test addresses pixels
    // directly. The box is centred in view and therefore covers pixel (64, 128) of the 128 x 256
    // target.
    frame.cameras[0].parameters.pixelRect = {};  // the whole target
    frame.cameras[0].clearColor = Color::Clear();
    frame.items.erase(frame.items.begin());  // no wall: transparent around the box
    renderer->Render(frame);

    const Bitmap whole = renderer->ReadTarget(target);
    ASSERT_EQ(whole.Width(), 128);
    EXPECT_TRUE(IsRed(whole.GetColor(64, 128)));
    EXPECT_EQ(whole.GetPixel(2, 2).a, 0);

    Bitmap copy(40, 40);
    // ReadPixels takes no target argument and reads from the active one, so this call has to come
    // first. Pixel (x, y) of the copy then comes from (44 + x, 108 + y).
    renderer->SetActiveTarget(target);
    ASSERT_TRUE(renderer->ReadPixels({44, 108, 40, 40}, copy, 0, 0));
    EXPECT_EQ(copy.GetPixel(20, 20), whole.GetPixel(64, 128));
    EXPECT_EQ(copy.GetPixel(0, 39), whole.GetPixel(44, 147));

    // A source reaching past the target's corner copies the part inside, in
    // place; one reaching past the destination's far edge stops there.
    Bitmap e(20, 20, {9, 9, 9, 9});
    // Destination pixel (x, y) asks for source (x - 5, y - 5). Pixel (2, 2) would need (-3, -3)
    // and keeps its fill, while (5, 5) gets the target's first pixel. A partly clipped copy still
    // returns true.
    ASSERT_TRUE(renderer->ReadPixels({-5, -5, 20, 20}, e, 0, 0));
    EXPECT_EQ(e.GetPixel(2, 2), (Rgba8{9, 9, 9, 9}));
    EXPECT_EQ(e.GetPixel(5, 5), whole.GetPixel(0, 0));
    EXPECT_EQ(e.GetPixel(19, 19), whole.GetPixel(14, 14));
    Bitmap past(20, 20, {9, 9, 9, 9});
    // Destination (x, y) takes source (x + 50, y + 125). The negative row offset drops the first
    // five source rows, leaving rows 0 to 14 written, and the width of 20 leaves room for ten
    // columns, 10 to 19.
    ASSERT_TRUE(renderer->ReadPixels({60, 120, 20, 20}, past, 10, -5));
    EXPECT_EQ(past.GetPixel(10, 0), whole.GetPixel(60, 125));
    EXPECT_EQ(past.GetPixel(19, 14), whole.GetPixel(69, 139));
    EXPECT_EQ(past.GetPixel(9, 0), (Rgba8{9, 9, 9, 9}));
    EXPECT_EQ(past.GetPixel(19, 15), (Rgba8{9, 9, 9, 9}));
    // The default target is made active again before this one is destroyed.
    renderer->SetActiveTarget({});

    // Its colour serves as a texture, as the goal silhouette uses it.
    EXPECT_TRUE(renderer->RenderTextureColor(target));
    renderer->DestroyRenderTexture(target);
    EXPECT_FALSE(renderer->RenderTextureColor(target));
    EXPECT_EQ(renderer->ActiveTarget(), RenderTextureHandle{});
}

// The drawn things lie at z 4, between camera and wall, and away from the box. Shadows are off so
// that none of the probes can be darkened by one.
TEST_F(BoxSceneTest, LinesParticlesAndTransparentQuadsDrawOverTheWall) {
    RenderFrame frame = Scene(renderer->ScreenSize());
    frame.light.shadows = false;
    const Vector3 line[] = {{-3, -2, 4}, {0, -2.2f, 4}, {3, -2, 4}};
    frame.AddLine(line, 0.1f, Color::Black());
    const Particle dot{{-1.5f, 1.5f, 4}, 0.6f, {1, 1, 0, 1}};
    frame.AddParticles(std::span(&dot, 1));
    DrawMaterial glass;
    glass.shader = ShaderKind::UnlitTransparent;
    glass.color = {0, 1, 0, 0.5f};
    frame.items.push_back({quad, glass, Math::TRS({1.5f, 1.5f, 4}, Math::Identity(), Vector3(1)), 0, false});
    renderer->Render(frame);
    const Bitmap image = renderer->ReadTarget();
    const CameraParameters& cam = frame.cameras[0].parameters;
    // At x -1.5 the first segment is halfway from y -2 to y -2.2, so its middle is at -2.1.
    EXPECT_TRUE(IsDark(ScreenColor(image, cam, {-1.5f, -2.1f, 4})));
    const Color yellow = ScreenColor(image, cam, {-1.5f, 1.5f, 4});
    EXPECT_GT(yellow.r, 0.8f);
    EXPECT_GT(yellow.g, 0.8f);
    EXPECT_LT(yellow.b, 0.4f);
    // Half green over the blue wall: both show through.
    const Color mixed = ScreenColor(image, cam, {1.5f, 1.5f, 4});
    // Half of pure green alone gives 0.5, and the wall's own green lifts it above that. Blue is
    // halved: a wall blue between 0.6 and 1 leaves 0.3 to 0.5.
    EXPECT_GT(mixed.g, 0.5f);
    EXPECT_GT(mixed.b, 0.3f);
    EXPECT_LT(mixed.b, 0.8f);
}

TEST_F(BoxSceneTest, ATransparentLineBlendsByItsAlphaAndAnOpaqueOneIgnoresIt) {
    RenderFrame frame = Scene(renderer->ScreenSize());
    frame.light.shadows = false;
    const Vector3 faded[] = {{-3, 1, 4}, {3, 1, 4}};
    const Vector3 solid[] = {{-3, -1, 4}, {3, -1, 4}};
    frame.AddLine(faded, 0.3f, {0, 0, 0, 0.25f}, 0, true);
    frame.AddLine(solid, 0.3f, {0, 0, 0, 0.25f}, 0, false);
    renderer->Render(frame);
    const Bitmap image = renderer->ReadTarget();
    const CameraParameters& cam = frame.cameras[0].parameters;
    // The reference is taken at y 0 between the two lines, which cover 0.15 to either side of y 1
    // and y -1, and at x -2 it also misses the box.
    const Color wall = ScreenColor(image, cam, {-2, 0, 4});
    const Color blended = ScreenColor(image, cam, {-2, 1, 4});
    // A quarter black over the wall keeps three quarters of the wall.
    EXPECT_NEAR(blended.b, 0.75f * wall.b, 0.05f);
    EXPECT_NEAR(blended.g, 0.75f * wall.g, 0.05f);
    EXPECT_TRUE(IsDark(ScreenColor(image, cam, {-2, -1, 4})));
}

// The quad spans screen x 50 to 150 and y 50 to 90, and the clip ends at x 100. At scale 0.5 the
// visible part covers image columns 25 to 49 and rows 25 to 44.
TEST_F(BoxSceneTest, OverlayQuadsAreClippedInScreenPixels) {
    RenderFrame frame = Scene(renderer->ScreenSize());
    UiDrawList ui;
    ui.SetState({}, {0, 0, 100, 480});
    ui.AddQuad({50, 50, 100, 40}, Color::Green());
    // The frame keeps only a pointer, so the draw list must stay alive until Render has run.
    frame.ui.push_back(&ui);
    renderer->SetPipelineSettings({1024, 1, 0.5f});  // clip and quads follow the render scale
    renderer->Render(frame);
    const Bitmap image = renderer->ReadTarget();
    EXPECT_EQ(image.GetPixel(35, 35), (Rgba8{0, 255, 0, 255}));  // screen (70, 70)
    EXPECT_NE(image.GetPixel(60, 35), (Rgba8{0, 255, 0, 255}));  // screen (120, 70): clipped
    EXPECT_NE(image.GetPixel(20, 15), (Rgba8{0, 255, 0, 255}));  // screen (40, 30): outside the quad
}

TEST_F(BoxSceneTest, AnAlphaTextureDrawsAsWhiteWithItsCoverage) {
    const TextureHandle atlas = renderer->CreateAlphaTexture("Glyphs", 8, 8, false);
    ASSERT_TRUE(atlas);
    EXPECT_EQ(renderer->TextureSize(atlas), (Vector2Int{8, 8}));
    const uint8_t coverage[] = {255, 255, 128, 128};  // two rows of two, bottom first
    ASSERT_TRUE(renderer->UpdateAlphaTexture(atlas, coverage, 2, 2, 4, 0));
    Log::SetEcho(false);
    // Two columns starting at 7 would end at 9 in a texture 8 wide. The echo is off only while
    // these expected refusals are provoked.
    EXPECT_FALSE(renderer->UpdateAlphaTexture(atlas, coverage, 2, 2, 7, 0));  // reaches outside
    EXPECT_FALSE(renderer->UpdateTexture(atlas, Bitmap(2, 2)));               // not an RGBA texture
    Log::SetEcho(true);

    RenderFrame frame = Scene(renderer->ScreenSize());
    frame.items.clear();
    frame.cameras[0].clearColor = Color::Black();
    UiDrawList ui;
    ui.SetState(atlas);
    // The texture's lower half over 80 x 40 pixels: texels (4..5, 0..1) land at x 40..59.
    ui.AddQuad({0, 0, 80, 40}, {0, 0}, {1, 0.5f}, Color::White());
    frame.ui.push_back(&ui);
    // At full scale one image pixel is one screen pixel. The quad shows 8 x 4 texels on 80 x 40
    // pixels, so a texel is 10 pixels wide and high, and (45, 5) and (45, 15) fall in the middle
    // of texels (4, 0) and (4, 1).
    renderer->SetPipelineSettings({1024, 1, 1.0f});
    renderer->Render(frame);
    const Bitmap image = renderer->ReadTarget();
    EXPECT_EQ(image.GetPixel(45, 5), (Rgba8{255, 255, 255, 255}));  // full coverage: white
    const Rgba8 half = image.GetPixel(45, 15);                      // half coverage over black
    EXPECT_NEAR(half.r, 128, 2);
    EXPECT_EQ(half.r, half.b);
    EXPECT_EQ(image.GetPixel(20, 5), (Rgba8{0, 0, 0, 255}));  // transparent until written
}

TEST_F(BoxSceneTest, DynamicMeshesChangeShapeAndBounds) {
    MeshData cloth = Primitives::Grid(1, 1, 4, 4);
    const MeshHandle mesh = renderer->CreateMesh(cloth, true);
    ASSERT_TRUE(mesh);
    for (Vector3& p : cloth.positions) p *= 3.0f;
    ASSERT_TRUE(renderer->UpdateMesh(mesh, cloth));
    // Extents are half sizes: the 1 x 1 sheet scaled by 3 reaches 1.5 from its centre. The bounds
    // must follow the update and not stay at 0.5.
    EXPECT_NEAR(renderer->MeshBounds(mesh).extents.x, 1.5f, 1e-5f);
    DrawMaterial unlit;
    unlit.shader = ShaderKind::UnlitColor;
    unlit.color = Color::Green();
    RenderFrame frame = Scene(renderer->ScreenSize());
    // The sheet replaces wall and box, so green at full strength can come from nothing else.
    // Without lighting the colour arrives unchanged and can be compared exactly.
    frame.items = {{mesh, unlit, Math::TRS({0, 0, 2}, Math::Identity(), Vector3(1)), 0, false}};
    renderer->Render(frame);
    const Bitmap image = renderer->ReadTarget();
    // 1.4 m off centre lies inside the grown sheet only.
    EXPECT_EQ(ScreenColor(image, frame.cameras[0].parameters, {1.4f, 0, 2}).g, 1.0f);
}

TEST_F(BoxSceneTest, StaleHandlesAndBadDataAreRefusedWithAMessage) {
    // The capture must exist before the calls whose messages are looked up in it.
    LogCapture log;
    Log::SetEcho(false);
    // The fixture's handle keeps its old value after this, so Scene further down still puts the
    // destroyed mesh into the frame.
    renderer->DestroyMesh(box);
    EXPECT_FALSE(renderer->UpdateMesh(box, Primitives::Box()));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no longer exists"));
    MeshData broken = Primitives::Box();
    broken.normals.pop_back();
    EXPECT_FALSE(renderer->CreateMesh(broken));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "normals"));
    EXPECT_FALSE(renderer->CreateRenderTexture(0, 10));
    Bitmap none;
    EXPECT_FALSE(renderer->ReadPixels({0, 0, 4, 4}, none, 0, 0));
    EXPECT_FALSE(renderer->UpdateTexture(TextureHandle{77}, Bitmap(4, 4)));
    // A frame naming the destroyed mesh still draws the rest.
    const RenderFrame frame = Scene(renderer->ScreenSize());
    renderer->Render(frame);
    // The centre pixel, where the box used to be, now shows the wall. The clear colour has blue of
    // exactly 0.5 and would not pass.
    EXPECT_GT(renderer->ReadTarget().GetColor(135, 240).b, 0.5f);
    Log::SetEcho(true);
}

TEST_F(BoxSceneTest, TexturesKeepTheirNameAndSizeUntilDestroyed) {
    Bitmap checker(2, 2);
    checker.SetPixel(0, 0, {255, 0, 0, 255});
    checker.SetPixel(1, 1, {0, 0, 255, 255});
    const TextureHandle t = renderer->CreateTexture("Level_3", checker, false);
    EXPECT_EQ(renderer->TextureName(t), "Level_3");
    renderer->SetTextureName(t, "Level_4");
    EXPECT_EQ(renderer->TextureName(t), "Level_4");
    EXPECT_EQ(renderer->TextureSize(t), (Vector2Int{2, 2}));
    // One pixel at column 1 just fits the width of 2, whereas the 2 x 2 bitmap at the same place
    // would reach column 3.
    EXPECT_TRUE(renderer->UpdateTexture(t, Bitmap(1, 1, {0, 255, 0, 255}), 1, 0));
    Log::SetEcho(false);
    EXPECT_FALSE(renderer->UpdateTexture(t, Bitmap(2, 2), 1, 0));  // reaches outside
    renderer->DestroyTexture(t);
    EXPECT_EQ(renderer->TextureSize(t), (Vector2Int{0, 0}));
    EXPECT_FALSE(renderer->UpdateTexture(t, checker));
    Log::SetEcho(true);
    EXPECT_EQ(renderer->TextureName(t), "");
}

}  // namespace
}  // namespace Engine
