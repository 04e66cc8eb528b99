#pragma once
// The values that an A/B test may change: which level table is
// played, which material setting paints the scene, which content version a
// new player's furniture table has, whether taps cut ropes and from which
// cleared level on My Room is offered. Chosen once at start, before the
// first level is built; everything that paints itself reads the material
// setting from here. They belong to the current runtime and end with it;
// without a runtime they read as the defaults (no setting). Each test is
// declared to the framework as an AbTestEntry; this class holds the values.

#include "game/ServiceHub.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tanglet {

class MaterialSetting;

class ABTestParameters {
public:
    // The game's tests; the value is the test's index.
    enum class AbTest : int32_t {
        LevelTable = 0,
        Material = 1,
        Data = 2,
        Count = 3,
    };

    static constexpr const char* defaultLevelTableName = "Gimmick_50";
    static constexpr const char* defaultMaterialSettingName = "OutlinePink";
    static constexpr int defaultDataVersion = 1;
    static constexpr int defaultMyRoomUnlockLevel = 5;

    // The three tests in index order, handed to the service hub at start.
    static const std::vector<AbTestEntry>& ABTestEntries();
    // Reads the drawn groups into the values below; right after the hub has started.
    static void InitializeParameters(ServiceHub& systemService);
    // Back to the initial values (tests, a fresh game in the same process).
    static void ResetParameters();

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
    // A press released without a drag cuts the rope under it. No test sets it.
    static bool TapCutEnabled();
    static void SetTapCutEnabled(bool enabled);
    // The result panel offers My Room once the completed index reaches this - 1.
    static int MyRoomUnlockLevel();
    // The furniture-table version given to a new progress record.
    static int DataVersion();
    static void SetDataVersion(int version);
    static bool NoConnectionWindowEnabled() { return true; }
    static bool GemEnabled() { return true; }

    ABTestParameters() = delete;
};

}  // namespace Tanglet
