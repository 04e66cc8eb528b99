#include "game/ABTestParameters.h"

#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "game/MaterialSetting.h"

namespace Tanglet {

namespace {

constexpr const char* kMaterialSettingsFolder = "MaterialSettings/";

// The values live as long as the runtime that chose them: a setting holds
// assets of that runtime's resource cache and must not outlive it.
struct ABTestValues {
    std::shared_ptr<Tanglet::MaterialSetting> materialSetting;
    std::string levelTableName = ABTestParameters::defaultLevelTableName;
};

ABTestValues& Values() { return Engine::Runtime::Current().System<ABTestValues>(); }

std::shared_ptr<Tanglet::MaterialSetting>& CurrentSetting() { return Values().materialSetting; }

std::string& CurrentLevelTableName() { return Values().levelTableName; }

}  // namespace

const std::shared_ptr<Tanglet::MaterialSetting>& ABTestParameters::MaterialSetting() {
    static const std::shared_ptr<Tanglet::MaterialSetting> none;
    return Engine::Runtime::HasCurrent() ? CurrentSetting() : none;
}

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

const std::string& ABTestParameters::LevelTableName() {
    static const std::string defaultName = defaultLevelTableName;
    return Engine::Runtime::HasCurrent() ? CurrentLevelTableName() : defaultName;
}

void ABTestParameters::SetLevelTableName(std::string name) { CurrentLevelTableName() = std::move(name); }

}  // namespace Tanglet
