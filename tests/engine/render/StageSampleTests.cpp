/*
 * Renders a complete sample stage and checks it at a few spots: the torso, the studio wall, the
 * shadow caster count and the size of a PNG written to the temporary directory.
 */
#include "HeadlessContext.h"

#include "engine/render/samples/StageSample.h"

#include <filesystem>

namespace Engine {
namespace {

class StageSampleTest : public Testing::HeadlessRenderTest {
protected:
    // The fixed wall pixel (60, 700) used below needs this larger screen.
    void SetUp() override { SetUpContext(540, 960); }
};

TEST_F(StageSampleTest, TypicalStageRendersThePuppetOverAPaleStudio) {
    Samples::StageSample stage(renderer);
    RenderFrame frame;
    stage.Build(frame, 0.0f);
    // Scale 1 keeps image and screen pixels equal, so the projected torso point can index the
    // image directly.
    renderer->SetPipelineSettings({2048, 4, 1.0f});
    renderer->Render(frame);
    const Bitmap image = renderer->ReadTarget();
    const std::string path = (std::filesystem::temp_directory_path() / "tanglet-stage.png").string();
    ASSERT_TRUE(image.WritePng(path));
    EXPECT_GT(std::filesystem::file_size(path), 1000u);

    const Vector3 torso = CameraMath::WorldToScreenPoint(stage.Camera(), stage.TorsoPosition());
    const Color shirt = image.GetColor(static_cast<int>(torso.x), static_cast<int>(torso.y));
    EXPECT_GT(shirt.r, 0.6f);
    EXPECT_LT(shirt.g, 0.5f);
    // The studio around it is pale.
    const Color wall = image.GetColor(60, 700);
    EXPECT_GT(wall.r + wall.g + wall.b, 2.2f);
    // The count belongs to the latest Render call.
    EXPECT_EQ(renderer->LastStats().shadowCasters, 21);  // the puppet; the studios cast none
}

}  // namespace
}  // namespace Engine
