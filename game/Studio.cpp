/*
 * Prepares one stage set by hiding its silhouette, telling it where the floor cuts off the view,
 * and painting ground and wall. The silhouette is handled before the material setting is looked
 * up, so it is ready even when there is no setting and the set keeps its materials.
 */
#include "engine/core/FieldTraits.h"
#include "game/Studio.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/ABTestParameters.h"
#include "game/MaterialSetting.h"

namespace Tanglet {

TANGLET_REGISTER_COMPONENT(Studio)

void Studio::Initialize() {
    if (Tanglet::Silhouette* silhouette = _silhouette.Get()) {
        silhouette->Initialize();
        // Measured once, here: if the ground later moves relative to the silhouette, the line has
        // to be set again.
        silhouette->SetFloorLine(FloorLine());
    } else
        Engine::Log::Warning("Studio \"{}\": no silhouette; goal images will not show in it", Name());
    const auto& setting = ABTestParameters::MaterialSetting();
    if (!setting) {
        Engine::Log::Warning("Studio \"{}\": no material setting; the set keeps its materials", Name());
        return;
    }
    if (Engine::MeshRenderer* ground = _groundRenderer.Get()) ground->SetSharedMaterial(setting->ground.asset);
    if (Engine::MeshRenderer* wall = _wallRenderer.Get()) wall->SetSharedMaterial(setting->wall.asset);
}

std::optional<float> Studio::FloorLine() const {
    const Engine::MeshRenderer* ground = _groundRenderer.Get();
    const Tanglet::Silhouette* silhouette = _silhouette.Get();
    if (!ground || !silhouette) return std::nullopt;
    const Engine::Bounds bounds = ground->GetBounds();
    if (bounds.extents == Engine::Vector3(0.0f)) return std::nullopt;  // no mesh: nothing in the way
    // The quads' parent is the silhouette's object; the floor's top surface
    // meets the plane at its height.
    const Engine::Vector3 top(bounds.center.x, bounds.Max().y, bounds.center.z);
    // The conversion includes the silhouette's own position and scale: with an unrotated, unscaled
    // silhouette at height 1 and a floor top at 0, the line is at -1.
    return silhouette->GetTransform().InverseTransformPoint(top).y;
}

}  // namespace Tanglet
