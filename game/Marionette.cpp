/*
 * Replaces the puppet's two shared materials with those of the chosen setting. Each renderer is
 * handled by itself, so a missing one is logged and the other is still painted.
 */
#include "game/Marionette.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/ABTestParameters.h"
#include "game/MaterialSetting.h"

namespace Tanglet {

TANGLET_REGISTER_COMPONENT(Marionette)

void Marionette::Initialize() {
    // The setting must be chosen before this call; a later choice reaches this puppet only through
    // another Initialize.
    const auto& setting = ABTestParameters::MaterialSetting();
    if (!setting) {
        Engine::Log::Warning("Marionette \"{}\": no material setting has been chosen; the puppet keeps its materials",
                             Name());
        return;
    }
    if (auto* surface = _surfaceRenderer.Get())
        surface->SetSharedMaterial(setting->bodySurface.asset);
    else
        Engine::Log::Error("Marionette \"{}\" has no surface renderer (_surfaceRenderer)", Name());
    if (auto* joints = _jointRenderer.Get())
        joints->SetSharedMaterial(setting->bodyJoint.asset);
    else
        Engine::Log::Error("Marionette \"{}\" has no joint renderer (_jointRenderer)", Name());
}

}  // namespace Tanglet
