#include "engine/core/FieldTraits.h"
// The goal image on a real scene: a 540 x 960 screen, a main camera at
// (0, 0, -10) looking along +z with a 60-degree field of view, and a level
// whose only object is a 2-unit box at the origin. Hand-computed: the box's
// near face (z = -1) is 9 units from the camera, where half the screen height
// is 9 tan 30° = 5.19615 units, so a unit is 480 / 5.19615 = 92.376 pixels:
// the corners land at 270 ± 92.376 and 480 ± 92.376, giving the pixel
// rectangle x 177..363, y 387..573 (186 x 186). At the silhouette plane
// z = 2 (12 units away) a pixel is 12 tan 30° / 480 = 0.0144338 units.

#include "engine/core/HierarchyFile.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Template.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "game/ABTestParameters.h"
#include "game/GoalImageMaker.h"
#include "game/Level.h"
#include "game/MaterialSetting.h"
#include "game/Rope.h"
#include "game/Silhouette.h"
#include "tests/game/Frames.h"

#include <gtest/gtest.h>

namespace Engine {
void PrintTo(const RenderResourceCounts& c, std::ostream* os) {
    *os << c.meshes << " meshes, " << c.textures << " textures, " << c.renderTextures << " render textures";
}
}  // namespace Engine

namespace Tanglet::Testing {
namespace {

using Engine::GameObject;
using Engine::Vector3;

constexpr float kUnitsPerPixelAtSilhouette = 0.0144338f;

class GoalImageMakerTest : public ::testing::Test {
protected:
    Engine::Runtime runtime;
    Engine::LogCapture log;
    GoalImageMaker* maker = nullptr;
    Engine::UI::RawImage* thumbnail = nullptr;
    Silhouette* silhouette = nullptr;

    void SetUp() override {
        Engine::Log::SetEcho(false);
        ABTestParameters::SetMaterialSetting(std::make_shared<MaterialSetting>());
        Engine::Screen::SetDevice({540, 960, 420.0f, {0, 0, 540, 960}});

        auto* rig = new GameObject("Camera Rig");
        auto* main = new GameObject("Main Camera", &rig->GetTransform());
        main->GetTransform().SetLocalPosition({0.0f, 0.0f, -10.0f});
        auto& mainCamera = main->AddComponent<Engine::Camera>();
        mainCamera.SetFieldOfView(60.0f);
        mainCamera.SetCullingMask(~Engine::Layers::Mask({"GoalImage"}));

        auto* goal = new GameObject("Goal Camera");
        auto& goalCamera = goal->AddComponent<Engine::Camera>();
        goalCamera.SetCullingMask(Engine::Layers::Mask({"GoalImage"}));
        goalCamera.SetBackgroundColor({0, 0, 0, 0});
        goalCamera.SetDepth(-10.0f);

        auto* makerObject = new GameObject("Goal Image Maker");
        maker = &makerObject->AddComponent<GoalImageMaker>();
        Engine::Json fields = {{"_camera", 1}};
        Engine::LoadContext ctx;
        ctx.ids[1] = &goalCamera;
        ASSERT_TRUE(maker->Type().LoadFields(maker, fields, ctx, ""));

        auto* canvas = new GameObject("Canvas");
        canvas->AddComponent<Engine::UI::RectTransform>();
        canvas->AddComponent<Engine::UI::Canvas>();
        auto* image = new GameObject("Goal", &canvas->GetTransform());
        image->AddComponent<Engine::UI::RectTransform>().SetSizeDelta({200.0f, 200.0f});
        thumbnail = &image->AddComponent<Engine::UI::RawImage>();

        auto* plane = new GameObject("SilhouettePlane");
        plane->GetTransform().SetPosition({0.0f, 0.0f, 2.0f});
        auto* quad = new GameObject("Quad", &plane->GetTransform());
        auto& quadRenderer = quad->AddComponent<Engine::MeshRenderer>();
        auto* effect = new GameObject("Effect", &plane->GetTransform());
        auto& effectRenderer = effect->AddComponent<Engine::MeshRenderer>();
        silhouette = &plane->AddComponent<Silhouette>();
        Engine::LoadContext sctx;
        sctx.ids[1] = &quadRenderer;
        sctx.ids[2] = &effectRenderer;
        ASSERT_TRUE(silhouette->Type().LoadFields(silhouette, {{"_silhouetteRenderer", 1}, {"_effectRenderer", 2}},
                                                  sctx, ""));
        silhouette->Initialize();

        maker->Initialize(thumbnail, 2.0f);
    }
    void TearDown() override { Engine::Log::SetEcho(true); }

    void Frames(int n) { runtime.RunFrames(n, kFrame); }

    // A level of one box of the given size at `position`, under its objects
    // root; optionally a rope straight under the level's root.
    static std::shared_ptr<Engine::Template> BoxLevel(const std::string& name, const Vector3& position,
                                                      const Vector3& size, bool withRope = false) {
        GameObject* root = Engine::HierarchyFile::NewDetached(name, nullptr);
        GameObject* objects = Engine::HierarchyFile::NewDetached("Objects", &root->GetTransform());
        GameObject* box = Engine::HierarchyFile::NewDetached("Box", &objects->GetTransform());
        box->GetTransform().SetLocalPosition(position);
        auto& renderer = box->AddComponent<Engine::MeshRenderer>();
        renderer.SetPrimitive(Engine::PrimitiveType::Box);
        renderer.SetSize(size);
        if (withRope) {
            GameObject* rope = Engine::HierarchyFile::NewDetached("Rope", &root->GetTransform());
            rope->AddComponent<Engine::LineRenderer>();
            rope->AddComponent<Rope>();
        }
        auto& level = root->AddComponent<Level>();
        level.SetObjectsRoot(&objects->GetTransform());
        auto t = std::make_shared<Engine::Template>();
        t->SetRoot(root);
        t->SetName(name);
        return t;
    }

    // Frames until no image has been in the making for a few frames (a
    // waiting request starts the frame after the one before it ends).
    void FinishImages() {
        int idle = 0;
        for (int i = 0; i < 240 && idle < 4; ++i) {
            Frames(1);
            idle = maker->Running() ? 0 : idle + 1;
        }
        ASSERT_FALSE(maker->Running());
    }
};

TEST_F(GoalImageMakerTest, PixelRectangleOfABoxMatchesTheHandComputedOne) {
    Engine::Camera* camera = Engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    const GoalImageMaker::PixelRectangle r = GoalImageMaker::PixelRect(*camera, Vector3(-1.0f), Vector3(1.0f));
    EXPECT_EQ(r, (GoalImageMaker::PixelRectangle{177, 387, 363, 573}));
}

TEST_F(GoalImageMakerTest, GoalImageCoversTheBoxOnScreenAndOnTheSilhouettePlane) {
    maker->SetGoalImage(BoxLevel("Box", Vector3(0.0f), Vector3(2.0f)), silhouette);
    // Nothing prepared: a first image is up within the call, the settled one
    // replaces it at the end of the frame after the request.
    ASSERT_NE(maker->CurrentTexture(), nullptr);
    EXPECT_EQ(maker->CurrentTexture()->Name(), "Box");
    FinishImages();

    const auto& texture = maker->CurrentTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Name(), "Box");
    EXPECT_EQ(texture->Width(), 186);
    EXPECT_EQ(texture->Height(), 186);
    // The box fills the middle; the goal camera clears to transparent.
    EXPECT_GT(texture->GetPixel(93, 93).a, 0.9f);

    const Engine::Rect rect = maker->SilhouetteRect();
    EXPECT_NEAR(rect.x, -93 * kUnitsPerPixelAtSilhouette, 1e-4f);
    EXPECT_NEAR(rect.y, -93 * kUnitsPerPixelAtSilhouette, 1e-4f);
    EXPECT_NEAR(rect.width, 186 * kUnitsPerPixelAtSilhouette, 1e-4f);
    EXPECT_NEAR(rect.height, 186 * kUnitsPerPixelAtSilhouette, 1e-4f);

    // Shown: the thumbnail keeps the square at the image size, the
    // silhouette quad sits on the rectangle.
    EXPECT_EQ(thumbnail->GetTexture2D(), texture);
    EXPECT_EQ(thumbnail->GetRectTransform().SizeDelta(), Engine::Vector2(200.0f, 200.0f));
    Engine::MeshRenderer* quad = silhouette->SilhouetteRenderer();
    EXPECT_TRUE(quad->Enabled());
    EXPECT_NEAR(quad->GetTransform().LocalScale().x, rect.width, 1e-5f);
    EXPECT_NEAR(quad->GetTransform().LocalPosition().x, rect.x + rect.width * 0.5f, 1e-5f);
    EXPECT_EQ(quad->GetMaterial().MainTexture(), texture);
    EXPECT_FALSE(maker->GoalCamera()->Enabled());
    // The goal-pose instance is gone again.
    EXPECT_EQ(maker->GetTransform().Children().size(), 0u);
}

TEST_F(GoalImageMakerTest, ObjectsPastTheScreenEdgeAreClampedToTheTarget) {
    // A wide bar reaching past both side edges: the rectangle keeps its full
    // width, the copy takes what the target holds.
    maker->SetGoalImage(BoxLevel("Bar", Vector3(0.0f), {8.0f, 1.0f, 2.0f}), silhouette);
    FinishImages();
    const auto& texture = maker->CurrentTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_GT(texture->Width(), 540);
    EXPECT_LT(texture->Height(), texture->Width());
    // Wider than high: the thumbnail takes the image size across.
    const Engine::Vector2 size = thumbnail->GetRectTransform().SizeDelta();
    EXPECT_FLOAT_EQ(size.x, 200.0f);
    EXPECT_FLOAT_EQ(size.y, 200.0f * texture->Height() / texture->Width());
}

TEST_F(GoalImageMakerTest, CurrentAndPreparedImagesAreReusedWithoutRendering) {
    auto a = BoxLevel("A", Vector3(0.0f), Vector3(2.0f));
    auto b = BoxLevel("B", {0.5f, 0.0f, 0.0f}, Vector3(1.0f));
    maker->SetGoalImage(a, silhouette);
    FinishImages();
    ASSERT_EQ(maker->ImagesMade(), 1);
    const auto imageA = maker->CurrentTexture();

    // The current level again: the same texture, nothing rendered.
    silhouette->Hide();
    maker->SetGoalImage(a, silhouette);
    EXPECT_EQ(maker->CurrentTexture(), imageA);
    EXPECT_TRUE(silhouette->SilhouetteRenderer()->Enabled());
    maker->PrepareGoalImage(a);
    FinishImages();
    EXPECT_EQ(maker->ImagesMade(), 1);
    EXPECT_EQ(maker->NextTexture(), nullptr);

    // Prepared in the background, then moved into place within the call.
    maker->PrepareGoalImage(b);
    FinishImages();
    ASSERT_EQ(maker->ImagesMade(), 2);
    const auto imageB = maker->NextTexture();
    ASSERT_NE(imageB, nullptr);
    EXPECT_EQ(imageB->Name(), "B");
    maker->PrepareGoalImage(b);
    FinishImages();
    EXPECT_EQ(maker->ImagesMade(), 2);

    maker->SetGoalImage(b, silhouette);
    EXPECT_EQ(maker->CurrentTexture(), imageB);
    EXPECT_EQ(maker->NextTexture(), nullptr);
    EXPECT_EQ(thumbnail->GetTexture2D(), imageB);
    EXPECT_EQ(maker->ImagesMade(), 2);
    // Whatever the shape, the longer side is the image size.
    EXPECT_FLOAT_EQ(std::max(thumbnail->GetRectTransform().SizeDelta().x, thumbnail->GetRectTransform().SizeDelta().y),
                    200.0f);
}

TEST_F(GoalImageMakerTest, LevelAfterLevelAtRisingResolutionsLeaveNoTexturesOrTargetsBehind) {
    // As in play: the current level's image goes up while the next one's is
    // prepared, and between levels the render resolution steps up.
    auto live = [] {
        Engine::Renderer* renderer = Engine::RenderSystem::Current().GetRenderer();
        return renderer ? renderer->LiveResources() : Engine::RenderResourceCounts{};
    };
    const int sizes[][2] = {{540, 960}, {594, 1056}, {653, 1161}, {540, 960}, {540, 960}, {540, 960}};
    std::vector<std::shared_ptr<Engine::Template>> levels;
    for (int i = 0; i < 7; ++i)
        levels.push_back(BoxLevel("L" + std::to_string(i), {0.1f * static_cast<float>(i), 0.0f, 0.0f}, Vector3(1.5f)));
    Engine::RenderResourceCounts settled;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        Engine::Screen::SetResolution(sizes[i][0], sizes[i][1]);
        maker->SetGoalImage(levels[i], silhouette);
        maker->PrepareGoalImage(levels[i + 1]);
        FinishImages();
        ASSERT_EQ(maker->CurrentTexture()->Name(), levels[i]->Name());
        if (i == 1) settled = live();
        if (i > 1) {
            EXPECT_EQ(live(), settled) << "after level " << i;
        }
    }
    // The current and the prepared image, and one target to render them in.
    EXPECT_EQ(settled.renderTextures, 1);
    EXPECT_LE(settled.textures, 2 + 2);  // the two images, the test scene's own
}

TEST_F(GoalImageMakerTest, PreparingAnotherLevelReplacesThePreparedImage) {
    maker->PrepareGoalImage(BoxLevel("A", Vector3(0.0f), Vector3(2.0f)));
    FinishImages();
    ASSERT_NE(maker->NextTexture(), nullptr);
    EXPECT_EQ(maker->NextTexture()->Name(), "A");
    maker->PrepareGoalImage(BoxLevel("B", Vector3(0.0f), Vector3(1.0f)));
    EXPECT_EQ(maker->NextTexture(), nullptr);
    FinishImages();
    ASSERT_NE(maker->NextTexture(), nullptr);
    EXPECT_EQ(maker->NextTexture()->Name(), "B");
    EXPECT_EQ(maker->CurrentTexture(), nullptr);
}

TEST_F(GoalImageMakerTest, SetDuringAPreparationOfTheSameLevelRendersItAgainAfterIt) {
    auto b = BoxLevel("B", Vector3(0.0f), Vector3(2.0f));
    maker->PrepareGoalImage(b);
    maker->SetGoalImage(b, silhouette);
    // The set request waits for the preparation's turn, then makes its own.
    FinishImages();
    EXPECT_EQ(maker->ImagesMade(), 2);
    ASSERT_NE(maker->CurrentTexture(), nullptr);
    ASSERT_NE(maker->NextTexture(), nullptr);
    EXPECT_NE(maker->CurrentTexture(), maker->NextTexture());
    EXPECT_EQ(maker->NextTexture()->Name(), "B");
}

TEST(GoalImageThumbnail, LongerSideIsTheImageSize) {
    struct Case {
        int width, height;
        Engine::Vector2 size;
    };
    const Case cases[] = {
        {100, 200, {100.0f, 200.0f}},
        {200, 100, {200.0f, 100.0f}},
        {150, 150, {200.0f, 200.0f}},
        {300, 200, {200.0f, 133.33333f}},
    };
    for (const Case& c : cases) {
        const Engine::Vector2 size = GoalImageMaker::ThumbnailSize(c.width, c.height, 200.0f);
        EXPECT_NEAR(size.x, c.size.x, 1e-3f) << c.width << "x" << c.height;
        EXPECT_NEAR(size.y, c.size.y, 1e-3f) << c.width << "x" << c.height;
    }
}

// The goal-pose side of the level, without rendering.
TEST(LevelGoalImage, RopesUnderTheRootAreOffTheRestOnTheGoalImageLayer) {
    Engine::Runtime runtime;
    Engine::LogCapture log;
    auto* root = new GameObject("Level");
    auto* objects = new GameObject("Objects", &root->GetTransform());
    auto* box = new GameObject("Box", &objects->GetTransform());
    auto& boxRenderer = box->AddComponent<Engine::MeshRenderer>();
    auto* innerRope = new GameObject("InnerRope", &objects->GetTransform());
    innerRope->AddComponent<Engine::LineRenderer>();
    auto* rope = new GameObject("Rope", &root->GetTransform());
    rope->AddComponent<Engine::LineRenderer>();
    rope->AddComponent<Rope>();
    auto* body = new GameObject("Body", &objects->GetTransform());
    auto& rigidbody = body->AddComponent<Engine::Rigidbody>();
    auto& level = root->AddComponent<Level>();
    level.SetObjectsRoot(&objects->GetTransform());
    Level::GoalPosition goal;
    goal.transform = &body->GetTransform();
    goal.localPosition = {1.0f, 2.0f, 3.0f};
    level.SetGoal({goal}, {});

    level.InitializeForGoalImage();
    const int layer = Engine::Layers::NameToLayer("GoalImage");
    EXPECT_FALSE(rope->ActiveSelf());
    EXPECT_EQ(box->Layer(), layer);
    EXPECT_EQ(objects->Layer(), layer);
    EXPECT_NE(root->Layer(), layer);
    EXPECT_TRUE(rigidbody.IsKinematic());
    EXPECT_EQ(body->GetTransform().LocalPosition(), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(boxRenderer.CastsShadows());
    // Lines do not frame the image.
    const auto renderers = level.GetObjectRenderers();
    ASSERT_EQ(renderers.size(), 1u);
    EXPECT_EQ(renderers[0], &boxRenderer);
}

}  // namespace
}  // namespace Tanglet::Testing

namespace Tanglet::Testing {
namespace {

// Bodies jointed to a goal body go along with it, nearest goal body first,
// so that the goal pose starts whole; bodies joined to none stay.
TEST(LevelGoalImage, JointedBodiesAreCarriedAlongWithTheirNearestGoalBody) {
    Engine::Runtime runtime;
    Engine::LogCapture log;
    auto* root = new GameObject("Level");
    auto* objects = new GameObject("Objects", &root->GetTransform());
    auto body = [&](const std::string& name, const Vector3& at) -> Engine::Rigidbody& {
        auto* go = new GameObject(name, &objects->GetTransform());
        go->GetTransform().SetPosition(at);
        return go->AddComponent<Engine::Rigidbody>();
    };
    Engine::Rigidbody& hips = body("Hips", {0.0f, 0.0f, 0.0f});
    Engine::Rigidbody& chest = body("Chest", {0.0f, 1.0f, 0.0f});
    Engine::Rigidbody& head = body("Head", {0.0f, 2.0f, 0.0f});
    Engine::Rigidbody& hand = body("Hand", {3.0f, 1.0f, 0.0f});
    Engine::Rigidbody& loose = body("Loose", {-3.0f, 0.0f, 0.0f});
    chest.GetGameObject().AddComponent<Engine::FixedJoint>().SetConnectedBody(&hips);
    head.GetGameObject().AddComponent<Engine::FixedJoint>().SetConnectedBody(&chest);
    // The chest also holds the hand: both goal bodies are one joint away.
    chest.GetGameObject().AddComponent<Engine::FixedJoint>().SetConnectedBody(&hand);
    auto& level = root->AddComponent<Level>();
    level.SetObjectsRoot(&objects->GetTransform());
    Level::GoalPosition hipsGoal, handGoal;
    hipsGoal.transform = &hips.GetTransform();
    hipsGoal.localPosition = {5.0f, 0.0f, 0.0f};
    handGoal.transform = &hand.GetTransform();
    handGoal.localPosition = {3.0f, 4.0f, 0.0f};
    level.SetGoal({hipsGoal, handGoal}, {});

    level.InitializeForGoalImage();
    EXPECT_TRUE(hips.IsKinematic());
    EXPECT_TRUE(hand.IsKinematic());
    EXPECT_FALSE(chest.IsKinematic());
    // At equal distance the goal listed first carries it.
    EXPECT_EQ(chest.GetTransform().Position(), Vector3(5.0f, 1.0f, 0.0f));
    EXPECT_EQ(head.GetTransform().Position(), Vector3(5.0f, 2.0f, 0.0f));
    EXPECT_EQ(loose.GetTransform().Position(), Vector3(-3.0f, 0.0f, 0.0f));
    EXPECT_EQ(chest.Velocity(), Vector3(0.0f));
}

}  // namespace
}  // namespace Tanglet::Testing
