/*
 * Turns two tables into asset files: one row per material, then one row per look that picks six of
 * those materials by path. The first loop builds and writes the materials and keeps them in a map;
 * the second takes them from the map to fill and write the settings. Materials therefore have to
 * come first, and a path named by a look needs a row in the material table. A failed write does
 * not stop the run; it is remembered and reported once at the end.
 */
#include "tools/content-builder/ContentLook.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "game/MaterialSetting.h"

#include <memory>
#include <set>
#include <vector>

namespace Tanglet::Content {

using namespace Engine;

namespace {

// One row of the material table. Rows are filled by position, so the order of the fields matters.
// The last two may be left out, as the rows without an outline do. The path carries no extension
// and is relative to the assets root.
struct MaterialRecipe {
    std::string path;
    ShaderKind shader;
    Color color;
    bool outline;
    bool shadows;
    Color outlineColor{0.16f, 0.08f, 0.14f, 1.0f};
    float outlineWidth = 3.0f;
};

// Outline colour and width are set even when the outline pass is off. The name is the last part of
// the path: "Materials/PropHat" gives "PropHat".
std::shared_ptr<Material> Make(const MaterialRecipe& recipe) {
    auto m = std::make_shared<Material>(recipe.shader, recipe.color);
    m->SetShaderPassEnabled("OUTLINE", recipe.outline);
    m->SetShaderPassEnabled("SHADOWCASTER", recipe.shadows);
    m->SetOutlineColor(recipe.outlineColor);
    m->SetOutlineWidth(recipe.outlineWidth);
    m->SetResourcePath(recipe.path);
    m->SetName(std::filesystem::path(recipe.path).filename().string());
    return m;
}

// Names the materials of one look by path. The joint comes before the surface here, while the
// material table lists the surface first; all the fields are strings, so a swapped pair would
// still compile.
struct LookRecipe {
    std::string name;
    std::string bodyJoint, bodySurface, ground, rope, silhouette, wall;
};

}  // namespace

bool WriteLooks(const std::filesystem::path& assetsRoot) {
    using namespace MaterialPaths;
    const Color ink{0.16f, 0.08f, 0.14f, 1.0f};
    const Color navy{0.1f, 0.12f, 0.25f, 1.0f};
    // Paths must be distinct: a repeated one would overwrite the earlier file and replace its map
    // entry. An alpha below 1 appears just in the UnlitTransparent rows, for example 0.4 for the
    // silhouettes and 0.8 for the water.
    const std::vector<MaterialRecipe> recipes = {
        // OutlinePink: a pink puppet drawn with dark outlines on a pale stage.
        {kBodySurface, ShaderKind::ToonLit, {0.98f, 0.52f, 0.66f, 1}, true, true, ink, 4.0f},
        {kBodyJoint, ShaderKind::ToonLit, {1.0f, 0.86f, 0.9f, 1}, true, true, ink, 3.0f},
        {kGround, ShaderKind::ToonLit, {0.97f, 0.92f, 0.88f, 1}, false, false},
        {kWall, ShaderKind::ToonLit, {0.99f, 0.96f, 0.94f, 1}, false, false},
        {kRope, ShaderKind::UnlitColor, {0.36f, 0.22f, 0.2f, 1}, false, true},
        {kSilhouette, ShaderKind::UnlitTransparent, {0.55f, 0.42f, 0.62f, 0.4f}, false, false},
        // PastelBlue: a sky-blue puppet on a mint stage.
        {"Materials/PuppetBlue", ShaderKind::ToonLit, {0.45f, 0.68f, 0.98f, 1}, true, true, navy, 4.0f},
        {"Materials/PuppetJointBlue", ShaderKind::ToonLit, {0.9f, 0.95f, 1.0f, 1}, true, true, navy, 3.0f},
        {"Materials/StageGroundMint", ShaderKind::ToonLit, {0.84f, 0.95f, 0.9f, 1}, false, false},
        {"Materials/StageWallCream", ShaderKind::ToonLit, {0.99f, 0.97f, 0.9f, 1}, false, false},
        {"Materials/RopeNavy", ShaderKind::UnlitColor, {0.16f, 0.2f, 0.38f, 1}, false, true},
        {"Materials/SilhouetteNavy", ShaderKind::UnlitTransparent, {0.3f, 0.4f, 0.6f, 0.4f}, false, false},
        // Props, shared by both looks.
        {kFitting, ShaderKind::ToonLit, {0.42f, 0.38f, 0.42f, 1}, true, false, ink, 2.0f},
        // Warm and bright against both stages and the grey fittings.
        {kFittingAttention, ShaderKind::ToonLit, {1.0f, 0.62f, 0.08f, 1}, true, false, ink, 3.0f},
        {kBalloon, ShaderKind::ToonLit, {0.95f, 0.3f, 0.3f, 1}, true, true, ink, 3.0f},
        {kHat, ShaderKind::ToonLit, {0.25f, 0.22f, 0.3f, 1}, true, true, ink, 3.0f},
        {kCan, ShaderKind::ToonLit, {0.35f, 0.72f, 0.55f, 1}, true, true, ink, 3.0f},
        {kPot, ShaderKind::ToonLit, {0.85f, 0.5f, 0.32f, 1}, true, true, ink, 3.0f},
        {kLeaf, ShaderKind::ToonLit, {0.35f, 0.7f, 0.3f, 1}, true, true, ink, 2.0f},
        {kFlower, ShaderKind::ToonLit, {1.0f, 0.85f, 0.25f, 1}, true, true, ink, 2.0f},
        {kCape, ShaderKind::ToonLit, {0.55f, 0.3f, 0.85f, 1}, true, true, ink, 2.0f},
        {kWater, ShaderKind::UnlitTransparent, {0.35f, 0.6f, 1.0f, 0.8f}, false, false},
        {kSparkle, ShaderKind::UnlitTransparent, {1.0f, 0.95f, 0.5f, 0.9f}, false, false},
    };
    // Keyed by the recipe's path, so that a look can share the very material object that was
    // written.
    std::map<std::string, std::shared_ptr<Material>> made;
    bool ok = true;
    // The back walls stand metres behind the puppet: a shadow thrown that far
    // floats free of what casts it, so only the floor shows shadows.
    const std::set<std::string> backdrops = {kWall, "Materials/StageWallCream"};
    for (const MaterialRecipe& recipe : recipes) {
        auto m = Make(recipe);
        if (backdrops.count(recipe.path)) m->SetReceiveShadows(false);
        made[recipe.path] = m;
        // The compound assignment does not short-circuit, so the remaining materials are still
        // written after one fails.
        ok &= Resources::WriteDataAssetFile(*m, assetsRoot / (recipe.path + ".json"));
    }
    const std::vector<LookRecipe> settings = {
        {"OutlinePink", kBodyJoint, kBodySurface, kGround, kRope, kSilhouette, kWall},
        {"PastelBlue", "Materials/PuppetJointBlue", "Materials/PuppetBlue", "Materials/StageGroundMint",
         "Materials/RopeNavy", "Materials/SilhouetteNavy", "Materials/StageWallCream"},
    };
    for (const LookRecipe& s : settings) {
        MaterialSetting setting;
        setting.SetName(s.name);
        // at() throws for a path without a row in the material table, so a misspelt name ends the
        // build instead of producing a setting with an empty reference.
        setting.bodyJoint = AssetRef<Material>(made.at(s.bodyJoint));
        setting.bodySurface = AssetRef<Material>(made.at(s.bodySurface));
        setting.ground = AssetRef<Material>(made.at(s.ground));
        setting.rope = AssetRef<Material>(made.at(s.rope));
        setting.silhouette = AssetRef<Material>(made.at(s.silhouette));
        setting.wall = AssetRef<Material>(made.at(s.wall));
        ok &= Resources::WriteDataAssetFile(setting, assetsRoot / "MaterialSettings" / (s.name + ".json"));
    }
    if (!ok) Log::Error("content builder: some materials could not be written under {}", assetsRoot.string());
    return ok;
}

}  // namespace Tanglet::Content
