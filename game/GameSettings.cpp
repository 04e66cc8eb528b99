#include "engine/core/FieldTraits.h"
#include "game/GameSettings.h"

#include "engine/core/Resources.h"

namespace Tanglet {

TANGLET_REGISTER_DATA_ASSET(GameSettings)

namespace {
std::shared_ptr<GameSettings>& Instance() {
    static std::shared_ptr<GameSettings> instance;
    return instance;
}
}  // namespace

GameSettings& GameSettings::instance() {
    if (!Instance()) {
        Instance() = Engine::Resources::Load<GameSettings>(kResourcePath);
        // The loader has said what is missing; the switches stay off.
        if (!Instance()) Instance() = std::make_shared<GameSettings>();
    }
    return *Instance();
}

void GameSettings::SetInstance(std::shared_ptr<GameSettings> settings) { Instance() = std::move(settings); }

}  // namespace Tanglet
