#pragma once
// The values that an A/B test may change: which level table is played and
// which material setting paints the scene. Chosen once at start, before the
// first level is built; everything that paints itself reads the material
// setting from here. They belong to the current runtime and end with it;
// without a runtime they read as the defaults (no setting).

#include <memory>
#include <string>

namespace Tanglet {

class MaterialSetting;

class ABTestParameters {
public:
    static constexpr const char* defaultLevelTableName = "Gimmick_50";
    static constexpr const char* defaultMaterialSettingName = "OutlinePink";

    // The setting in use; null until SetMaterialSetting has run.
    static const std::shared_ptr<Tanglet::MaterialSetting>& MaterialSetting();
    // Loads "MaterialSettings/<name>", falling back quietly to the default
    // setting when there is no such asset.
    static void SetMaterialSetting(const std::string& name);
    // A setting made in code (tools, tests).
    static void SetMaterialSetting(std::shared_ptr<Tanglet::MaterialSetting> setting);

    // Name of the level table to load ("LevelTables/<name>").
    static const std::string& LevelTableName();
    static void SetLevelTableName(std::string name);

    ABTestParameters() = delete;
};

}  // namespace Tanglet
