/*
 * Keeps the chosen test values in one Values object owned by the current runtime, and serves them
 * through static accessors. Getters go through Read, which falls back to defaults, while setters
 * go through Current and so need a runtime. InitializeParameters asks the service hub for each
 * drawn group and stores the answers, with the material name going through an asset load first.
 * Getters that return references point into the shared object, so a later setter or reset changes
 * what they show.
 */
#include "game/ABTestParameters.h"

#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "game/MaterialSetting.h"

namespace Tanglet {

namespace {

constexpr const char* kMaterialSettingsFolder = "MaterialSettings/";

// The values live as long as the runtime that chose them: a setting holds
// assets of that runtime's resource cache and must not outlive it.
struct Values {
    std::shared_ptr<Tanglet::MaterialSetting> materialSetting;
    std::string levelTableName = ABTestParameters::defaultLevelTableName;
    bool tapCutEnabled = false;
    int myRoomUnlockLevel = ABTestParameters::defaultMyRoomUnlockLevel;
    int dataVersion = ABTestParameters::defaultDataVersion;
};

Values& Current() { return Engine::Runtime::Current().System<Values>(); }

// Without a runtime every value reads as its default (and no setting).
const Values& Read() {
    static const Values defaults;
    return Engine::Runtime::HasCurrent() ? Current() : defaults;
}

std::shared_ptr<Tanglet::MaterialSetting>& CurrentSetting() { return Current().materialSetting; }

}  // namespace

// The position in this list matters as well as the index stored in each entry:
// InitializeParameters picks the tests as entries 0, 1 and 2. The data version is listed as text,
// "1", but read back as an integer.
const std::vector<AbTestEntry>& ABTestParameters::ABTestEntries() {
    static const std::vector<AbTestEntry> entries = {
        {static_cast<int>(AbTest::LevelTable), "LevelTable", {defaultLevelTableName}},
        {static_cast<int>(AbTest::Material), "Material", {defaultMaterialSettingName}},
        {static_cast<int>(AbTest::Data), "Data", {std::to_string(defaultDataVersion)}},
    };
    return entries;
}

void ABTestParameters::InitializeParameters(ServiceHub& systemService) {
    const auto& entries = ABTestEntries();
    Current().levelTableName = systemService.GetTestGroupStringValue(entries[0], defaultLevelTableName);
    SetMaterialSetting(systemService.GetTestGroupStringValue(entries[1], defaultMaterialSettingName));
    Current().dataVersion = systemService.GetTestGroupIntValue(entries[2], defaultDataVersion);
}

// Replacing the whole object also drops its share of the material setting. Without a runtime there
// is nothing to reset, since reads already give the defaults.
void ABTestParameters::ResetParameters() {
    if (Engine::Runtime::HasCurrent()) Current() = Values{};
}

const std::shared_ptr<Tanglet::MaterialSetting>& ABTestParameters::MaterialSetting() { return Read().materialSetting; }

void ABTestParameters::SetMaterialSetting(const std::string& name) {
    auto setting = Engine::Resources::Load<Tanglet::MaterialSetting>(kMaterialSettingsFolder + name);
    // An unknown name costs a second load. If the default asset is missing too, a null setting is
    // stored and replaces the one in use.
    if (!setting)
        setting = Engine::Resources::Load<Tanglet::MaterialSetting>(std::string(kMaterialSettingsFolder) +
                                                                    defaultMaterialSettingName);
    CurrentSetting() = std::move(setting);
}

void ABTestParameters::SetMaterialSetting(std::shared_ptr<Tanglet::MaterialSetting> setting) {
    CurrentSetting() = std::move(setting);
}

const std::string& ABTestParameters::LevelTableName() { return Read().levelTableName; }
void ABTestParameters::SetLevelTableName(std::string name) { Current().levelTableName = std::move(name); }
bool ABTestParameters::TapCutEnabled() { return Read().tapCutEnabled; }
void ABTestParameters::SetTapCutEnabled(bool enabled) { Current().tapCutEnabled = enabled; }
int ABTestParameters::MyRoomUnlockLevel() { return Read().myRoomUnlockLevel; }
int ABTestParameters::DataVersion() { return Read().dataVersion; }
void ABTestParameters::SetDataVersion(int version) { Current().dataVersion = version; }

}  // namespace Tanglet
