// Components drawn headless through the render system and read back.

#include "ColorChecks.h"
#include "ComponentFixture.h"

#include <filesystem>
#include <functional>

#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"

namespace Engine {
namespace {

using Testing::IsRed;
// Green is left open because the wall's own colour has 0.4 of it. The grey background fails on
// red.
bool IsBlue(const Color& c) { return c.b > 0.5f && c.r < 0.4f; }

// A red box on the "Puppet" layer in front of a blue wall on "Stage".
class ComponentRenderTest : public Testing::ComponentTest {
protected:
    // The view is a red box in front of a wall, with the camera at z = -5 looking along +z. The
    // tests tell from the colour at a projected point what was drawn there.
    void SetUp() override {
        Screen::SetDevice({270, 480, 100, {0, 0, 270, 480}});
        camera = &AddCamera("Main Camera", {0, 0, -5});
        camera->SetBackgroundColor({0.5f, 0.5f, 0.5f, 1});
        auto wallMaterial = MakeMaterial({0.2f, 0.4f, 1.0f, 1});
        wallMaterial->SetShaderPassEnabled("OUTLINE", false);
        // The wall is 10 units from the camera, where a 60 degree view is about 11.5 units high.
        // At 20 by 20 it fills the picture, so blue is what shows wherever the box is not.
        AddMesh("Wall", PrimitiveType::Quad, {0, 0, 5}, {20, 20, 1}, wallMaterial, Layers::NameToLayer("Stage"));
        box = &AddMesh("Box", PrimitiveType::Box, boxPosition, Vector3(1), MakeMaterial({1, 0.1f, 0.1f, 1}),
                       Layers::NameToLayer("Puppet"));
    }
    // Finds the pixel that shows a world point. The camera answers in screen pixels, while the
    // image can be smaller under a render scale: an image 135 wide for a 270 wide rectangle gives
    // a factor of 0.5. The point has to be inside the view.
    static Color At(const Bitmap& image, const Camera& cam, Vector3 world) {
        const Vector3 s = cam.WorldToScreenPoint(world);
        const float sx = static_cast<float>(image.Width()) / cam.PixelRect().width;
        const float sy = static_cast<float>(image.Height()) / cam.PixelRect().height;
        return image.GetColor(static_cast<int>(s.x * sx), static_cast<int>(s.y * sy));
    }

    // Both point at components of objects made in SetUp; the fixture does not delete them.
    Camera* camera = nullptr;
    MeshRenderer* box = nullptr;
    // The box sits right of and below the centre, so a mirrored picture would put it in the wrong
    // place.
    Vector3 boxPosition{0.8f, -0.5f, 3};
};

// With frame drawing off, frames still advance but no renderer is created. Asking for a capture is
// what brings one up, and it draws the scene as it stands.
TEST_F(ComponentRenderTest, FramesOffSimulatesWithoutTheGpuAndCaptureStillDraws) {
    RenderSystem& rs = RenderSystem::Current();
    rs.SetDrawingFrames(false);
    runtime.RunFrames(3, 1.0f / 60.0f);
    EXPECT_FALSE(rs.HasRenderer());
    EXPECT_TRUE(camera->Enabled());
    Bitmap image = rs.CaptureScreen();
    EXPECT_TRUE(IsRed(At(image, *camera, boxPosition)));
}

TEST_F(ComponentRenderTest, BoxLandsWhereTheCameraSaysAndTheMaskHidesLayers) {
    runtime.Frame(1.0f / 60.0f);
    RenderSystem& rs = RenderSystem::Current();
    ASSERT_TRUE(rs.HasRenderer());
    Bitmap image = rs.CaptureScreen();
    ASSERT_EQ(image.Width(), 270);
    EXPECT_TRUE(IsRed(At(image, *camera, boxPosition)));
    // The box reaches 0.5 from its centre, so this point is on the face toward the camera, just
    // inside its upper right corner. It checks the size as well as the position.
    EXPECT_TRUE(IsRed(At(image, *camera, boxPosition + Vector3(0.4f, 0.4f, -0.5f))));
    EXPECT_TRUE(IsBlue(At(image, *camera, {-2, 2, 5})));

    // Leaving Puppet out of the mask removes the box, and the wall behind it shows at the same
    // pixel.
    camera->SetCullingMask(Layers::Mask({"Stage"}));
    runtime.Frame(1.0f / 60.0f);
    image = rs.CaptureScreen();
    EXPECT_TRUE(IsBlue(At(image, *camera, boxPosition))) << "the box's layer is not drawn";

    // Render scale halves the target; the camera still maps in screen pixels.
    QualitySettings::SetRenderPipeline(std::make_shared<RenderPipelineAsset>(1024, 1, 0.5f));
    runtime.Frame(1.0f / 60.0f);
    image = rs.CaptureScreen();
    // 270 * 0.5 = 135. The colour check that follows still works because At scales screen pixels
    // to the image size.
    EXPECT_EQ(image.Width(), 135);
    EXPECT_TRUE(IsBlue(At(image, *camera, {-2, 2, 5})));
}

// Applied to the room's box, whose colour is (0.1, 1, 0.1); the blue wall and the red box both
// fail it.
bool IsGreen(const Color& c) { return c.g > 0.5f && c.r < 0.3f && c.b < 0.3f; }

TEST_F(ComponentRenderTest, ACameraDrawsOnlyItsOwnScenesRenderers) {
    // A scene loaded on top (My Room) with a main camera and a box of its own
    // where the game's camera looks.
    Scene& game = *runtime.ActiveScene();
    Scene& room = runtime.AddScene("MyRoom");
    // New objects go into the active scene, so the room is made active before its box and camera
    // are added, and the game's scene is put back afterwards.
    runtime.SetActiveScene(&room);
    // Well away from the game's box, so each camera can be checked at both positions.
    const Vector3 roomBox{-0.8f, 0.8f, 3};
    AddMesh("RoomBox", PrimitiveType::Box, roomBox, Vector3(1), MakeMaterial({0.1f, 1, 0.1f, 1}));
    auto target = std::make_shared<RenderTexture>(270, 480, 16);
    Camera& roomCamera = AddCamera("Main Camera", {0, 0, -5});
    // Gives the room's picture a place of its own, apart from the screen that the game's camera
    // draws to.
    roomCamera.SetTargetTexture(target);
    roomCamera.SetBackgroundColor({0, 0, 0, 1});
    runtime.SetActiveScene(&game);
    // Both cameras have the same name. Main looks in the active scene, while MainIn looks in the
    // scene it is given.
    EXPECT_EQ(Camera::Main(), camera) << "the other scene's main camera does not take over";
    EXPECT_EQ(Camera::MainIn(&room), &roomCamera);

    const RenderFrame frame = Build();
    ASSERT_EQ(frame.cameras.size(), 2u);
    EXPECT_EQ(frame.cameras[0].scene, game.Id());
    EXPECT_EQ(frame.cameras[1].scene, room.Id());

    runtime.Frame(1.0f / 60.0f);
    Bitmap screen = RenderSystem::Current().CaptureScreen();
    // The two cameras share position and field of view. If renderers were not kept apart by scene,
    // each box would appear at the same pixels in both pictures.
    EXPECT_TRUE(IsBlue(At(screen, *camera, roomBox))) << "the room's box is not drawn into the game's camera";
    EXPECT_TRUE(IsRed(At(screen, *camera, boxPosition)));

    // ReadPixels copies from the active render texture, so the target is made active for the read
    // and released right after it.
    RenderTexture::SetActive(target.get());
    Texture2D roomView(270, 480);
    ASSERT_TRUE(roomView.ReadPixels({0, 0, 270, 480}, 0, 0));
    RenderTexture::SetActive(nullptr);
    // The texture has the size of the camera's target, so no scaling is needed here, unlike in At.
    const auto pixel = [&](Vector3 world) {
        const Vector3 s = roomCamera.WorldToScreenPoint(world);
        return roomView.GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    };
    EXPECT_TRUE(IsGreen(pixel(roomBox)));
    EXPECT_FALSE(IsRed(pixel(boxPosition))) << "the game's box is not drawn into the room's camera";
}

// An idle scene is not drawn again, and the first frame after any change is.
TEST_F(ComponentRenderTest, UnchangedFramesArePresentedAgainAndTheFirstChangeIsDrawn) {
    RenderSystem& rs = RenderSystem::Current();
    const float dt = 1.0f / 60.0f;
    runtime.Frame(dt);
    ASSERT_TRUE(rs.HasRenderer());
    // The first frame has nothing to reuse and is drawn. Counting starts after it, so the three
    // idle frames must add nothing here and three to the reused count.
    const int drawn = rs.FramesRendered();
    runtime.RunFrames(3, dt);
    EXPECT_EQ(rs.FramesRendered(), drawn);
    EXPECT_EQ(rs.FramesReused(), 3);
    EXPECT_TRUE(IsRed(At(rs.CaptureScreen(), *camera, boxPosition)));

    struct Change {
        const char* name;
        std::function<void()> make;
        std::function<bool(const Bitmap&)> shows;
    };
    // (0.8, -0.5, 3) becomes (-0.8, 0.5, 3), far enough that the old and new places do not
    // overlap.
    const Vector3 moved = boxPosition + Vector3(-1.6f, 1.0f, 0.0f);
    // The changes build on each other, so their order matters: the second and third look for the
    // box where the first one put it.
    const Change changes[] = {
        {"the box moves", [&] { box->GetTransform().SetPosition(moved); },
         [&](const Bitmap& image) { return IsRed(At(image, *camera, moved)) && !IsRed(At(image, *camera, boxPosition)); }},
        {"its colour changes", [&] { box->GetMaterial().SetColor({0.1f, 0.9f, 0.1f, 1}); },
         [&](const Bitmap& image) { return At(image, *camera, moved).g > 0.5f; }},
        {"the box goes", [&] { box->SetEnabled(false); },
         [&](const Bitmap& image) { return IsBlue(At(image, *camera, moved)); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // Read for each change, so captures taken earlier do not disturb the comparison.
        const int before = rs.FramesRendered();
        change.make();
        runtime.Frame(dt);
        EXPECT_EQ(rs.FramesRendered(), before + 1);
        EXPECT_TRUE(change.shows(rs.CaptureScreen()));
        runtime.Frame(dt);
        // The capture just above lies between the two counts as well, so it must not count as a
        // rendered frame either.
        EXPECT_EQ(rs.FramesRendered(), before + 1) << "drawn again without a change";
    }
}

TEST_F(ComponentRenderTest, ReadPixelsCopiesFromACamerasRenderTexture) {
    auto target = std::make_shared<RenderTexture>(200, 300, 16);
    auto* go = new GameObject("Goal Camera");
    go->GetTransform().SetPosition({0, 0, -5});
    Camera& goal = go->AddComponent<Camera>();
    goal.SetTargetTexture(target);
    goal.SetBackgroundColor({0, 1, 0, 1});
    goal.SetCullingMask(Layers::Mask({"Puppet"}));
    // Both cameras are disabled, so the explicit Render call is what fills the target.
    goal.SetEnabled(false);
    camera->SetEnabled(false);

    goal.Render();
    RenderTexture::SetActive(target.get());
    const Vector3 centre = goal.WorldToScreenPoint(boxPosition);
    // 40 x 40 pixels around the box's centre; the rectangle starts 30 px left
    // of the target's edge at the far corner to check the clamp.
    Texture2D copy(40, 40);
    // Starting 20 pixels left of and below the centre puts the box's centre at (20, 20) in the
    // copy.
    ASSERT_TRUE(copy.ReadPixels({centre.x - 20, centre.y - 20, 40, 40}, 0, 0));
    EXPECT_TRUE(IsRed(copy.GetPixel(20, 20)));
    Texture2D corner(60, 60);
    // The target's pixel (0, 0) lands at (30, 30) in the copy. So (10, 10) would come from (-20,
    // -20) and stays untouched, while (40, 40) comes from (10, 10), which is background.
    ASSERT_TRUE(corner.ReadPixels({-30, -30, 60, 60}, 0, 0));
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(corner.GetPixel(10, 10), Color::Clear()) << "outside the target: left as it was";
    const Color background = corner.GetPixel(40, 40);
    EXPECT_GT(background.g, 0.9f);
    EXPECT_LT(background.r, 0.1f) << "the goal camera's clear colour, not the wall";
}

TEST_F(ComponentRenderTest, TexturedMaterialsUploadAgainAfterApply) {
    auto texture = std::make_shared<Texture2D>(4, 4);
    texture->SetName("Goal");
    std::vector<Color> pixels(16, Color::Green());
    ASSERT_TRUE(texture->SetPixels(pixels));
    texture->Apply();
    auto material = MakeMaterial(Color::White(), ShaderKind::UnlitTransparent);
    material->SetMainTexture(texture);
    // At z = 4 the quad is just in front of the wall, so its texture is what shows at that point.
    AddMesh("Silhouette", PrimitiveType::Quad, {-1.5f, 1.5f, 4}, {1.5f, 1.5f, 1}, material);

    runtime.Frame(1.0f / 60.0f);
    const Vector3 at{-1.5f, 1.5f, 4};
    Color c = At(RenderSystem::Current().CaptureScreen(), *camera, at);
    EXPECT_GT(c.g, 0.8f);
    EXPECT_LT(c.r, 0.2f);

    // Going from green to magenta lowers green and raises red, so either channel tells which
    // version was drawn.
    std::fill(pixels.begin(), pixels.end(), Color{1, 0, 1, 1});
    texture->SetPixels(pixels);
    // SetPixels changes the texture's own pixels; until Apply, a drawn frame must keep showing the
    // earlier upload.
    runtime.Frame(1.0f / 60.0f);
    c = At(RenderSystem::Current().CaptureScreen(), *camera, at);
    EXPECT_GT(c.g, 0.8f) << "not uploaded before Apply";
    texture->Apply();
    runtime.Frame(1.0f / 60.0f);
    c = At(RenderSystem::Current().CaptureScreen(), *camera, at);
    EXPECT_GT(c.r, 0.8f);
    EXPECT_LT(c.g, 0.2f);
}

TEST_F(ComponentRenderTest, APngsPixelsLeaveTheCpuOnceUploadedAndComeBackWhenRead) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("tanglet_png_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".png");
    Bitmap png(4, 2, {0, 255, 0, 255});
    // One odd pixel in the top right corner shows later whether the pixels came back complete and
    // in the right order.
    png.SetPixel(3, 1, {255, 0, 255, 255});
    ASSERT_TRUE(png.WritePng(file.string()));
    std::shared_ptr<Texture2D> texture = Texture2D::LoadPng(file);
    ASSERT_TRUE(texture);
    auto material = MakeMaterial(Color::White(), ShaderKind::UnlitTransparent);
    material->SetMainTexture(texture);
    AddMesh("Sprite", PrimitiveType::Quad, {-1.5f, 1.5f, 4}, {1.5f, 1.5f, 1}, material);
    // No frame has run yet, so nothing is uploaded and the pixels must still be in memory.
    EXPECT_TRUE(texture->HoldsPixels());

    runtime.Frame(1.0f / 60.0f);
    EXPECT_FALSE(texture->HoldsPixels()) << "the GPU has them";
    EXPECT_EQ(texture->Width(), 4);
    // The texture held no pixels a moment ago, so GetImage has to bring them back by itself. The
    // width above is known without them.
    EXPECT_EQ(texture->GetImage().GetPixel(3, 1), (Rgba8{255, 0, 255, 255}));

    // Edited pixels are the only copy: they stay, and go up after Apply.
    texture->SetPixel(0, 0, Color::Red());
    texture->Apply();
    runtime.Frame(1.0f / 60.0f);
    EXPECT_TRUE(texture->HoldsPixels());
    EXPECT_EQ(texture->GetImage().GetPixel(0, 0), (Rgba8{255, 0, 0, 255}));
    // The edit was made on the restored picture, so the pixel it did not touch still has its
    // colour from the file.
    EXPECT_EQ(texture->GetImage().GetPixel(3, 1), (Rgba8{255, 0, 255, 255}));
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace Engine
