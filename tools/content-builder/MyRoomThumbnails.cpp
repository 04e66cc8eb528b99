/*
 * Photographs furniture pieces one at a time with a temporary camera and light, and packs the
 * shots into one padded atlas with a sprite entry per piece. Each piece goes through the same
 * loop: clone it onto the stage, frame its bounds, render, read the pixels back, destroy the
 * clone, copy the pixels into its cell. The texture is written before the sprite table that refers
 * to it. A failed read or write is carried in one flag to the end, while a missing render surface
 * or an invalid table returns at once.
 */
#include "tools/content-builder/MyRoomThumbnails.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RendererComponent.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/SpriteAtlas.h"
#include "game/myroom/FurnitureButton.h"

#include <algorithm>
#include <cmath>

namespace Tanglet::Content {

using namespace Engine;

namespace {

constexpr int kCell = 256;  // pixels of one picture
constexpr int kColumns = 4;
// Applied on both sides of every cell, so neighbouring pictures lie 4 pixels apart and the
// outermost ones 2 from the atlas edge.
constexpr int kPadding = 2;
constexpr float kFieldOfView = 24.0f;
const Vector3 kStage{0.0f, -500.0f, 0.0f};  // away from everything else
// The view: from the front right and a little above.
constexpr float kYaw = -32.0f;
constexpr float kPitch = 18.0f;

// World box around all renderers found under the root. The first box replaces the default one
// instead of being merged with it, so the default never widens the result. With no renderer the
// box is merely centred on the root.
Bounds WorldBounds(GameObject& root) {
    Bounds b;
    bool any = false;
    for (RendererComponent* r : root.GetComponentsInChildren<RendererComponent>(true)) {
        const Bounds rb = r->GetBounds();
        if (!any) b = rb;
        else b.Encapsulate(rb);
        any = true;
    }
    if (!any) b.center = root.GetTransform().Position();
    return b;
}

}  // namespace

bool WriteFurnitureThumbnails(const std::filesystem::path& assets, const std::vector<GameObject*>& pieces) {
    WindowSettings window;
    window.headless = true;
    if (!PlatformSystem::Current().OpenWindow(window)) {
        Log::Error("content builder: no offscreen surface to render the furniture pictures on");
        return false;
    }
    auto target = std::make_shared<RenderTexture>(kCell, kCell, 24);
    auto* cameraObject = new GameObject("Thumbnail Camera");
    auto& camera = cameraObject->AddComponent<Camera>();
    camera.SetFieldOfView(kFieldOfView);
    camera.SetBackgroundColor({0.0f, 0.0f, 0.0f, 0.0f});
    camera.SetTargetTexture(target);
    // Disabled because the loop renders explicitly, once per posed clone.
    camera.SetEnabled(false);
    auto* lightObject = new GameObject("Thumbnail Light");
    lightObject->GetTransform().SetRotation(Math::Euler(45.0f, 25.0f, 0.0f));
    lightObject->AddComponent<Light>().SetShadows(false);

    // Rounds up: 5 pieces give (5 + 3) / 4 = 2 rows. No pieces give 0, which the height below
    // raises to 1 so that the bitmap is never empty.
    const int rows = (static_cast<int>(pieces.size()) + kColumns - 1) / kColumns;
    const int width = kColumns * (kCell + 2 * kPadding);
    const int height = std::max(1, rows) * (kCell + 2 * kPadding);
    Bitmap atlas(width, height);
    std::vector<UI::Sprite> sprites;
    Texture2D shot(kCell, kCell);
    bool ok = true;
    for (size_t i = 0; i < pieces.size(); ++i) {
        GameObject* copy = Instantiate(*pieces[i], kStage, Math::Euler(0.0f, 0.0f, 0.0f));
        copy->SetActive(true);
        // Must come before the bounds are measured, as the framing depends on the size. A scale
        // set on the piece's root therefore doesn't show in its picture.
        copy->GetTransform().SetLocalScale(Vector3(1.0f));
        // Frame the piece's bounds so that it fills the picture.
        const Bounds b = WorldBounds(*copy);
        // The floor keeps the camera off the centre when a piece has next to no extent.
        const float radius = std::max(0.05f, glm::length(b.extents));
        // Distance at which a sphere around the box just touches the view cone, plus 2 percent:
        // radius 1 gives 1 / sin(12°) * 1.02, about 4.9.
        const float distance = radius / std::sin(glm::radians(kFieldOfView * 0.5f)) * 1.02f;
        const Quaternion view = Math::Euler(kPitch, kYaw, 0.0f);
        cameraObject->GetTransform().SetRotation(view);
        cameraObject->GetTransform().SetPosition(b.center - (view * Vector3(0.0f, 0.0f, 1.0f)) * distance);
        camera.Render();
        // ReadPixels takes its pixels from the active target, so the target is set just for the
        // read.
        RenderTexture::SetActive(target.get());
        ok &= shot.ReadPixels({0.0f, 0.0f, float(kCell), float(kCell)}, 0, 0);
        RenderTexture::SetActive(nullptr);
        // Removed at once, since the next clone stands on the same spot.
        Object::DestroyImmediate(copy);

        const int cx = static_cast<int>(i) % kColumns, cy = static_cast<int>(i) / kColumns;
        const int x0 = cx * (kCell + 2 * kPadding) + kPadding;
        // Rows are filled from the largest y downwards: with two rows the height is 520, so row 0
        // starts at y 262 and row 1 at y 2.
        const int y0 = height - (cy + 1) * (kCell + 2 * kPadding) + kPadding;
        const Bitmap& pixels = shot.GetImage();
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) atlas.SetPixel(x0 + x, y0 + y, pixels.GetPixel(x, y));
        sprites.push_back({FurnitureButton::kSpritePrefix + pieces[i]->Name(),
                           {float(x0), float(y0), float(kCell), float(kCell)}});
    }
    Object::DestroyImmediate(cameraObject);
    Object::DestroyImmediate(lightObject);
    // Only the list is reordered; each rectangle still points to the cell given by the piece's
    // place in the input.
    std::sort(sprites.begin(), sprites.end(), [](const UI::Sprite& a, const UI::Sprite& b) { return a.name < b.name; });

    const std::filesystem::path texture = assets / (std::string(kFurnitureAtlasTexture) + ".png");
    std::filesystem::create_directories(texture.parent_path());
    ok &= atlas.WritePng(texture.string());
    UI::SpriteAtlas table;
    table.SetName("FurnitureAtlas");
    table.Set(kFurnitureAtlasTexture, width, height, sprites);
    if (std::string problem = table.Validate(); !problem.empty()) {
        Log::Error("content builder: the furniture atlas is wrong: {}", problem);
        return false;
    }
    ok &= Resources::WriteDataAssetFile(table, assets / (std::string(kFurnitureAtlas) + ".json"));
    if (!ok) Log::Error("content builder: the furniture pictures could not be written under {}", assets.string());
    return ok;
}

}  // namespace Tanglet::Content
