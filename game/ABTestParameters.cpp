#include "game/ABTestParameters.h"

#include "engine/core/Resources.h"
#include "game/MaterialSetting.h"

namespace Tanglet {

namespace {

constexpr const char* kMaterialSettingsFolder = "MaterialSettings/";

std::shared_ptr<Tanglet::MaterialSetting>& CurrentSetting() {
    static std::shared_ptr<Tanglet::MaterialSetting> setting;
    return setting;
}

std::string& CurrentLevelTableName() {
    static std::string name = ABTestParameters::defaultLevelTableName;
    return name;
}

}  // namespace

const std::shared_ptr<Tanglet::MaterialSetting>& ABTestParameters::MaterialSetting() { return CurrentSetting(); }

void ABTestParameters::SetMaterialSetting(const std::string& name) {
    auto setting = Engine::Resources::Load<Tanglet::MaterialSetting>(kMaterialSettingsFolder + name);
    if (!setting)
        setting = Engine::Resources::Load<Tanglet::MaterialSetting>(std::string(kMaterialSettingsFolder) +
                                                                    defaultMaterialSettingName);
    CurrentSetting() = std::move(setting);
}

void ABTestParameters::SetMaterialSetting(std::shared_ptr<Tanglet::MaterialSetting> setting) {
    CurrentSetting() = std::move(setting);
}

const std::string& ABTestParameters::LevelTableName() { return CurrentLevelTableName(); }

void ABTestParameters::SetLevelTableName(std::string name) { CurrentLevelTableName() = std::move(name); }

}  // namespace Tanglet
