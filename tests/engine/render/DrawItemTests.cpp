// Frames built from components, without a GL context: which draw items,
// with which layer, material and shadow switches.

#include "ComponentFixture.h"

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/render/Light.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Screen.h"

namespace Engine {
namespace {

class DrawItemTest : public Testing::ComponentTest {};

// Building a frame does not apply the culling mask. The box sits on a layer the camera leaves out
// and still gets an item; the mask and the layers travel side by side in the frame for the drawing
// step to compare.
TEST_F(DrawItemTest, ItemsFollowEnabledRenderersAndCarryTheirLayer) {
    Camera& cam = AddCamera("Main Camera", {0, 0, -5});
    cam.SetCullingMask(Layers::Mask({"Default", "Stage"}));
    MeshRenderer& box = AddMesh("Box", PrimitiveType::Box, {0, 0, 0}, Vector3(1), nullptr, Layers::NameToLayer("Puppet"));
    MeshRenderer& wall = AddMesh("Wall", PrimitiveType::Quad, {0, 0, 3}, {4, 4, 1}, nullptr, Layers::NameToLayer("Stage"));
    MeshRenderer& hidden = AddMesh("Hidden", PrimitiveType::Sphere, {0, 0, 0});
    MeshRenderer& off = AddMesh("Off", PrimitiveType::Sphere, {0, 0, 0});
    // Two separate ways to drop out of a frame: an inactive object here, and a disabled renderer
    // on an active object below.
    hidden.GetGameObject().SetActive(false);
    off.SetEnabled(false);

    RenderFrame frame = Build();
    ASSERT_EQ(frame.cameras.size(), 1u);
    // Default is bit 0 and Stage is bit 11, so the mask is 1 + 2048 = 2049.
    EXPECT_EQ(frame.cameras[0].cullingMask, (1u << 0) | (1u << 11));
    ASSERT_EQ(frame.items.size(), 2u);
    EXPECT_EQ(frame.items[0].layer, 9);
    EXPECT_EQ(frame.items[1].layer, 11);
    EXPECT_EQ(frame.items[1].world, wall.DrawMatrix());
    (void)box;

    // Re-enabling brings it back; destroying takes it away for good.
    off.SetEnabled(true);
    EXPECT_EQ(Build().items.size(), 3u);
    Object::Destroy(&off.GetGameObject());
    // The frame after Destroy gives the removal time to take effect before items are counted. The
    // sphere on the inactive object stays out throughout, so the count falls from 3 back to 2.
    runtime.Frame(0.02f);
    EXPECT_EQ(Build().items.size(), 2u);
}

TEST_F(DrawItemTest, InstanceMaterialIsACopyThatOnlyItsRendererUses) {
    auto shared = MakeMaterial({0.2f, 0.4f, 1.0f, 1});
    shared->SetName("Blue");
    MeshRenderer& a = AddMesh("A", PrimitiveType::Box, {0, 0, 0}, Vector3(1), shared);
    MeshRenderer& b = AddMesh("B", PrimitiveType::Box, {2, 0, 0}, Vector3(1), shared);
    EXPECT_FALSE(a.HasMaterialInstance());

    // Asking for the material through GetMaterial is what makes the private copy. Code that means
    // to change every user of a material has to go through the shared one instead.
    Material& instance = a.GetMaterial();
    EXPECT_EQ(&instance, &a.GetMaterial()) << "made once, then kept";
    EXPECT_NE(&instance, shared.get());
    EXPECT_EQ(instance.Name(), "Blue (Instance)");
    instance.SetColor(Color::Red());
    // Both materials change after the copy was made. The first item must keep the instance's red,
    // while the second follows the shared material to green.
    shared->SetColor(Color::Green());

    RenderFrame frame = Build();
    ASSERT_EQ(frame.items.size(), 2u);
    EXPECT_EQ(frame.items[0].material.color, Color::Red()) << "the instance no longer follows the shared one";
    EXPECT_EQ(frame.items[1].material.color, Color::Green());
    EXPECT_EQ(b.ActiveMaterial().GetColor(), Color::Green());

    // A new shared material replaces the instance.
    a.SetSharedMaterial(MakeMaterial(Color::White()));
    EXPECT_FALSE(a.HasMaterialInstance());
    EXPECT_EQ(Build().items[0].material.color, Color::White());
}

// Two switches are carried separately: one belongs to the renderer, the other is a pass of the
// material. The first two boxes share a material, so turning casting off on one renderer must
// leave the other, and the pass flag, as they were.
TEST_F(DrawItemTest, ShadowSwitchesReachTheDrawItems) {
    auto casting = MakeMaterial(Color::White());
    auto noCaster = MakeMaterial(Color::White());
    noCaster->SetShaderPassEnabled("SHADOWCASTER", false);
    MeshRenderer& on = AddMesh("On", PrimitiveType::Box, {}, Vector3(1), casting);
    MeshRenderer& off = AddMesh("Off", PrimitiveType::Box, {}, Vector3(1), casting);
    AddMesh("NoPass", PrimitiveType::Box, {}, Vector3(1), noCaster);
    off.SetShadowCastingMode(ShadowCastingMode::Off);
    (void)on;

    RenderFrame frame = Build();
    ASSERT_EQ(frame.items.size(), 3u);
    EXPECT_TRUE(frame.items[0].castShadows && frame.items[0].material.shadowCasterPass);
    EXPECT_FALSE(frame.items[1].castShadows);
    EXPECT_TRUE(frame.items[1].material.shadowCasterPass);
    EXPECT_FALSE(frame.items[2].material.shadowCasterPass);
    // The pass was switched off under an upper case name and is asked for in lower case, so the
    // lookup must ignore case.
    EXPECT_FALSE(noCaster->GetShaderPassEnabled("shadowcaster"));

    // The capture has to exist before the call that logs. An unknown pass name gives a warning
    // that quotes the name.
    LogCapture log;
    casting->SetShaderPassEnabled("NOSUCHPASS", false);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "NOSUCHPASS"));
}

TEST_F(DrawItemTest, LightComesFromTheFirstEnabledLight) {
    // With no light component the frame falls back to a default directional light.
    EXPECT_EQ(Build().light.direction, DirectionalLight{}.direction);
    auto* go = new GameObject("Sun");
    go->GetTransform().SetRotation(Math::Euler(90, 0, 0));  // pointing straight down
    Light& light = go->AddComponent<Light>();
    light.SetIntensity(0.5f);
    light.SetShadows(false);
    const RenderFrame frame = Build();
    // A pitch of 90 degrees turns the forward axis +z onto -y, so the light's direction comes from
    // its transform's forward.
    EXPECT_NEAR(frame.light.direction.y, -1.0f, 1e-5f);
    EXPECT_EQ(frame.light.intensity, 0.5f);
    EXPECT_FALSE(frame.light.shadows);
}

TEST_F(DrawItemTest, CamerasGoInDepthOrderAndMainIsFoundByNameOrMark) {
    Camera& late = AddCamera("Overlay", {0, 0, 0});
    // The cameras are created in the order 5, -1, 0 and must come back as -1, 0, 5, so creation
    // order cannot explain the result.
    late.SetDepth(5);
    Camera& goal = AddCamera("Goal", {0, 0, 0});
    goal.SetDepth(-1);
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& main = AddCamera("Main Camera", {0, 0, 0});

    const auto cams = Camera::AllCameras();
    ASSERT_EQ(cams.size(), 3u);
    EXPECT_EQ(cams[0], &goal);
    EXPECT_EQ(cams[1], &main);
    EXPECT_EQ(cams[2], &late);
    EXPECT_EQ(Camera::Main(), &main);
    main.SetEnabled(false);
    // Disabling the main camera does not promote another one. The overlay camera takes the role
    // just once it is marked, whatever its name.
    EXPECT_EQ(Camera::Main(), nullptr);
    late.SetIsMainCamera(true);
    EXPECT_EQ(Camera::Main(), &late);
}

TEST_F(DrawItemTest, OverlaysDrawBySortOrderForOneFrameOnly) {
    // The frame holds the addresses of these lists, so they have to outlive every frame that
    // refers to them.
    UiDrawList back, front, middle;
    RenderSystem& rs = RenderSystem::Current();
    rs.SubmitOverlay(front, 10);
    rs.SubmitOverlay(back, -1);
    // Same order value as the front list but submitted later. Ties keep the order of submission,
    // so it comes last in spite of its name.
    rs.SubmitOverlay(middle, 10);
    RenderFrame frame = Build();
    ASSERT_EQ(frame.ui.size(), 3u);
    EXPECT_EQ(frame.ui[0], &back);
    EXPECT_EQ(frame.ui[1], &front);
    EXPECT_EQ(frame.ui[2], &middle);
    runtime.Frame(0.02f);  // the render step consumes them
    EXPECT_TRUE(Build().ui.empty());
}

TEST_F(DrawItemTest, ScreenStartsAsThePhoneAndScalesItsSafeArea) {
    EXPECT_EQ(Screen::Width(), 1080);
    EXPECT_EQ(Screen::Height(), 1920);
    Screen::SetDevice({1080, 2400, 400, {0, 80, 1080, 2200}});
    Screen::SetResolution(540, 1200);
    EXPECT_EQ(Screen::Width(), 540);
    EXPECT_EQ(Screen::Dpi(), 400.0f);
    // Halving 1080 x 2400 to 540 x 1200 halves the safe area too: 80 becomes 40 and 2200 becomes
    // 1100. The dots per inch stay at the device's 400.
    EXPECT_EQ(Screen::SafeArea(), (Rect{0, 40, 540, 1100}));
    LogCapture log;
    // A zero width is refused with an error, and the resolution set before stays in force.
    Screen::SetResolution(0, 100);
    EXPECT_EQ(Screen::Width(), 540);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "SetResolution"));
}

TEST_F(DrawItemTest, PipelineAssetValuesAreMadeValid) {
    struct Case {
        int msaa;
        float scale;
        int wantMsaa;
        float wantScale;
    };
    // Sample counts 3 and 8 fall back to 1, while 2 and 4 pass through. Scales 0 and 2 become 1,
    // and 0.5 is kept.
    for (const Case& c : {Case{4, 1.0f, 4, 1.0f}, Case{3, 0.5f, 1, 0.5f}, Case{2, 0.0f, 2, 1.0f}, Case{8, 2.0f, 1, 1.0f}}) {
        auto asset = std::make_shared<RenderPipelineAsset>(1024, c.msaa, c.scale);
        QualitySettings::SetRenderPipeline(asset);
        // Values are corrected when the settings are read for rendering, not when they are stored,
        // so the asset still reports the 3 or 8 it was given.
        const RenderPipelineSettings s = RenderSystem::Current().CurrentPipelineSettings();
        EXPECT_EQ(s.msaaSamples, c.wantMsaa) << c.msaa;
        EXPECT_EQ(s.renderScale, c.wantScale) << c.scale;
        EXPECT_EQ(s.shadowMapResolution, 1024);
        EXPECT_EQ(asset->MsaaSampleCount(), c.msaa) << "the asset keeps what it was given";
    }
}

}  // namespace
}  // namespace Engine
