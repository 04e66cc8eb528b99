/*
 * Builds the set as plain objects first, then attaches the game's own components by type name if
 * they are registered. Those components receive their renderers through a table of numbered
 * references that the JSON fields quote. The silhouette component is made before the studio
 * component because the latter refers to it.
 */
#include "tools/content-builder/StudioBuilder.h"

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "tools/content-builder/Authoring.h"
#include "tools/content-builder/ContentLook.h"
#include "tools/content-builder/StageLayout.h"

#include <nlohmann/json.hpp>

namespace Tanglet::Content {

using namespace Engine;

namespace {

}  // namespace

GameObject* BuildStudio() {
    GameObject* studio = NewObject("Studio");

    GameObject* ground = NewObject("Ground", studio, {0.0f, kGroundY, 1.0f});
    auto& groundRenderer = AddMesh(*ground, PrimitiveType::Plane, {0.8f, 1.0f, 0.7f}, MaterialPaths::kGround, false);
    auto& floor = ground->AddComponent<BoxCollider>();
    // The box is 0.5 thick and its centre lies 0.25 below the object, so its top face is level
    // with the drawn ground at kGroundY.
    floor.SetCenter({0.0f, -0.25f, 0.0f});
    floor.SetSize({14.0f, 0.5f, 10.0f});

    GameObject* wall = NewObject("Wall", studio, {0.0f, 1.3f, kWallZ});
    auto& wallRenderer = AddMesh(*wall, PrimitiveType::Quad, {8.0f, 10.0f, 1.0f}, MaterialPaths::kWall, false);

    GameObject* plane = NewObject("SilhouettePlane", studio, {0.0f, 0.0f, kSilhouetteZ});
    GameObject* quad = NewObject("SilhouetteQuad", plane);
    auto& silhouetteRenderer = AddMesh(*quad, PrimitiveType::Quad, Vector3(1.0f), MaterialPaths::kSilhouette, false);
    // Both quads start hidden; their objects stay active and only the renderers are off.
    silhouetteRenderer.SetEnabled(false);
    GameObject* effect = NewObject("EffectQuad", plane);
    auto& effectRenderer = AddMesh(*effect, PrimitiveType::Quad, Vector3(1.0f), MaterialPaths::kSilhouette, false);
    effectRenderer.SetEnabled(false);

    GameObject* camera = NewObject("CameraPoint", studio, kCameraPosition);
    (void)camera;

    // Runs once all the objects exist, so the whole set ends up on the layer.
    SetLayerRecursively(*studio, Layers::NameToLayer("Stage"));

    // The studio's own components come with the game's goal-image code; a
    // build without them still gives a usable set.
    const RefTable refs = {{1, &groundRenderer}, {2, &wallRenderer}, {3, &silhouetteRenderer}, {4, &effectRenderer}};
    Component* silhouette = nullptr;
    if (TypeRegistry::Find("Silhouette")) {
        silhouette = AddComponentByName(*plane, "Silhouette",
                                        {{"_silhouetteRenderer", 3},
                                         {"_effectRenderer", 4},
                                         {"_blinkColor1", {0.55f, 0.42f, 0.62f, 0.4f}},
                                         {"_blinkColor2", {0.85f, 0.6f, 0.9f, 0.75f}}},
                                        refs);
    }
    if (TypeRegistry::Find("Studio")) {
        RefTable studioRefs = refs;
        // Number 5 exists only if the silhouette component was made; otherwise the field is
        // written as null rather than as a reference that leads nowhere.
        if (silhouette) studioRefs[5] = silhouette;
        AddComponentByName(*studio, "Studio",
                           {{"_groundRenderer", 1}, {"_wallRenderer", 2}, {"_silhouette", silhouette ? Json(5) : Json()}},
                           studioRefs);
    } else {
        // Not an error: the set is still returned, without the component.
        Log::Warning("content builder: no Studio component type yet; Templates/Studio carries only its set");
    }
    return studio;
}

}  // namespace Tanglet::Content
