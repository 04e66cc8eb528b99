/*
 * Checks that a material setting is found by name, that ropes and puppets in an initialized level
 * use its materials, and that the choice ends with the runtime it was made under. The choice is
 * reached through static calls on ABTestParameters, while the assets behind it come from the
 * current runtime, so the asset root has to be set before a name is chosen. The last test does
 * without the fixture because it must end one runtime and start another itself.
 */
#include "tests/game/LevelFixture.h"

#include "engine/render/SkinnedMeshRenderer.h"
#include "game/ABTestParameters.h"
#include "game/Marionette.h"
#include "game/MaterialSetting.h"

namespace Tanglet::Testing {
namespace {

class MaterialSettingTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        runtime.Assets().SetRoot(TANGLET_TEST_DATA_DIR "/game");
    }
};

TEST_F(MaterialSettingTest, LoadsTheNamedSetting) {
    ABTestParameters::SetMaterialSetting("Gray");
    ASSERT_TRUE(ABTestParameters::MaterialSetting());
    EXPECT_EQ(ABTestParameters::MaterialSetting()->ResourcePath(), "MaterialSettings/Gray");
    EXPECT_EQ(ABTestParameters::MaterialSetting()->rope->ResourcePath(), "Materials/GrayRope");
}

TEST_F(MaterialSettingTest, AnUnknownNameFallsBackToTheDefaultWithoutAMessage) {
    ABTestParameters::SetMaterialSetting("NoSuchLook");
    ASSERT_TRUE(ABTestParameters::MaterialSetting());
    EXPECT_EQ(ABTestParameters::MaterialSetting()->ResourcePath(),
              std::string("MaterialSettings/") + ABTestParameters::defaultMaterialSettingName);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(MaterialSettingTest, RopesAndPuppetsTakeTheSharedMaterialsOfTheSetting) {
    ABTestParameters::SetMaterialSetting("OutlinePink");
    // This reference keeps nothing alive, so the same setting must stay chosen until the last
    // check below.
    const auto& setting = *ABTestParameters::MaterialSetting();
    // The pass has to start switched off; otherwise the check after Initialize would pass even if
    // nothing had turned it on.
    ASSERT_FALSE(setting.rope->GetShaderPassEnabled("SHADOWCASTER"));

    Engine::Rigidbody& weight = Body("Weight", {0.0f, 0.0f, 0.0f}, true);
    Rope& rope = AddRope("Rope", {0.0f, 2.0f, 0.0f}, weight);
    auto* puppet = new GameObject("Puppet", &objects->GetTransform());
    auto& surface = puppet->AddComponent<Engine::SkinnedMeshRenderer>();
    auto* joints = new GameObject("Joints", &puppet->GetTransform());
    auto& jointRenderer = joints->AddComponent<Engine::SkinnedMeshRenderer>();
    puppet->AddComponent<Marionette>().SetRenderers(&surface, &jointRenderer);
    level->Initialize(&owner);

    EXPECT_EQ(rope.GetLineRenderer()->SharedMaterial(), setting.rope.asset);
    EXPECT_TRUE(setting.rope->GetShaderPassEnabled("SHADOWCASTER"));
    EXPECT_EQ(rope.GetLineRenderer()->PositionCount(), Level::kRopePoints);
    EXPECT_FALSE(rope.GetLineRenderer()->UseWorldSpace());
    EXPECT_EQ(surface.SharedMaterial(), setting.bodySurface.asset);
    EXPECT_EQ(jointRenderer.SharedMaterial(), setting.bodyJoint.asset);
}

TEST(ABTestValues, BelongToTheRuntimeThatChoseThem) {
    // Watches the setting without owning it, so it expires only once every real owner has let go.
    std::weak_ptr<MaterialSetting> chosen;
    {
        Engine::Runtime runtime;
        runtime.Assets().SetRoot(TANGLET_TEST_DATA_DIR "/game");
        ABTestParameters::SetMaterialSetting("Gray");
        ABTestParameters::SetLevelTableName("Other");
        chosen = ABTestParameters::MaterialSetting();
        ASSERT_FALSE(chosen.expired());
    }
    // Nothing of the old runtime's resource cache is kept alive.
    EXPECT_TRUE(chosen.expired());
    EXPECT_EQ(ABTestParameters::MaterialSetting(), nullptr);
    Engine::Runtime next;
    // A second runtime must start with no choice at all, not with "Gray" or "Other" carried over
    // from the first.
    EXPECT_EQ(ABTestParameters::MaterialSetting(), nullptr);
    EXPECT_EQ(ABTestParameters::LevelTableName(), ABTestParameters::defaultLevelTableName);
}

}  // namespace
}  // namespace Tanglet::Testing
