/*
 * Sets the studio up in two independent steps, silhouette first and materials second, so a missing
 * material setting still leaves the silhouette initialized. What is absent is skipped and the rest
 * goes ahead.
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
    if (Tanglet::Silhouette* silhouette = _silhouette.Get())
        silhouette->Initialize();
    else
        Engine::Log::Warning("Studio \"{}\": no silhouette; goal images will not show in it", Name());
    const auto& setting = ABTestParameters::MaterialSetting();
    if (!setting) {
        Engine::Log::Warning("Studio \"{}\": no material setting; the set keeps its materials", Name());
        return;
    }
    // Either renderer may be unset; it is then passed over without a warning and the other is
    // still painted.
    if (Engine::MeshRenderer* ground = _groundRenderer.Get()) ground->SetSharedMaterial(setting->ground.asset);
    if (Engine::MeshRenderer* wall = _wallRenderer.Get()) wall->SetSharedMaterial(setting->wall.asset);
}

}  // namespace Tanglet
