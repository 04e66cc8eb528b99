// tanglet-content: writes the game's content (materials, material settings,
// the puppet, rope, studio and prop templates, the levels from their designs
// in tools/levels and the level table) under the assets folder. The levels
// come out unbaked; `tanglet-author bake LevelTables/Gimmick_50` records
// their start and goal poses (tools/build-content runs both).

#include "FrameworkPrefabs.h"

#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Template.h"
#include "game/LevelTable.h"
#include "tools/content-builder/Authoring.h"
#include "tools/content-builder/ContentLook.h"
#include "tools/content-builder/LevelBuilder.h"
#include "tools/content-builder/MainSceneBuilder.h"
#include "tools/content-builder/MyRoomBuilder.h"
#include "tools/content-builder/PropBuilder.h"
#include "tools/content-builder/PuppetBuilder.h"
#include "tools/content-builder/RopeBuilder.h"
#include "tools/content-builder/StudioBuilder.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#ifndef TANGLET_ASSETS_DIR
#define TANGLET_ASSETS_DIR "assets"
#endif
#ifndef TANGLET_LEVELS_DIR
#define TANGLET_LEVELS_DIR "tools/levels"
#endif

namespace fs = std::filesystem;
using namespace Engine;
using namespace Tanglet;
using namespace Tanglet::Content;

namespace {

// Stored with each table entry; derived from the name so rebuilding is stable.
std::string GuidFor(const std::string& name) {
    // Each byte is folded in with an xor and then a multiply, so both the letters and their order
    // change the result. Reading through unsigned char keeps bytes above 127 from being
    // sign-extended into the 64-bit value.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    // Two 64-bit halves of 16 zero-padded hex digits each make 32 characters, plus the terminator.
    // The second half is computed from the first, so equal names give equal ids and nothing random
    // enters the table.
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(h),
                  static_cast<unsigned long long>(h * 0x9E3779B97F4A7C15ull));
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine cl("tanglet-content", "Writes the game's materials, templates, levels and level table.");
    cl.SharedOptions();
    cl.Value("levels", "DIR", "folder of level designs (default: tools/levels of the checkout)");
    cl.ParseOrExit(argc, argv);
    const fs::path assets = cl.Get("assets", TANGLET_ASSETS_DIR);
    const fs::path levels = cl.Get("levels", TANGLET_LEVELS_DIR);

    Runtime::Options options;
    options.assetsRoot = assets;
    Runtime runtime(options);
    // create_directories accepts folders that already exist and throws when one cannot be made,
    // which ends the run before the first content file is written.
    for (const char* dir : {"Materials", "MaterialSettings", "Templates", "Levels", "LevelTables"})
        fs::create_directories(assets / dir);

    // ok gathers results with &=, which does not short-circuit: a failed step still lets the later
    // ones run, and the exit code reports it at the end.
    bool ok = WriteLooks(assets);
    GameObject* marionette = BuildMarionette();
    GameObject* rope = BuildRope();
    // Copies for the levels, kept apart from the stored templates.
    Template marionetteTemplate, ropeTemplate;
    marionetteTemplate.SetRoot(marionette);
    ropeTemplate.SetRoot(rope);
    ok &= Resources::WriteTemplateFile(marionetteTemplate, assets / "Templates/Marionette.json");
    ok &= Resources::WriteTemplateFile(ropeTemplate, assets / "Templates/Rope.json");
    ok &= WriteTemplate(BuildStudio(), assets, "Templates/Studio");
    ok &= WriteMainScene(assets);
    ok &= WriteMyRoom(assets);

    std::vector<fs::path> designs;
    // A missing folder counts as one without designs and ends in the error below, after the
    // templates and scenes above have been written.
    if (fs::is_directory(levels))
        for (const auto& entry : fs::directory_iterator(levels))
            if (entry.path().extension() == ".json") designs.push_back(entry.path());
    // directory_iterator returns files in no fixed order; sorting keeps the order of the table
    // entries the same from run to run.
    std::sort(designs.begin(), designs.end());
    if (designs.empty()) {
        Log::Error("tanglet-content: no level designs (*.json) in {}", levels.string());
        return 1;
    }
    std::vector<LevelTable::LevelMetaData> entries;
    for (const fs::path& file : designs) {
        auto design = ReadLevelDesign(file);
        if (!design) {
            ok = false;
            continue;
        }
        GameObject* level = BuildLevel(*design, {marionette, rope});
        // An entry is added only once its template is written, so the table does not list a level
        // that failed. The design's name gives both the path and the id, so names must differ
        // between designs.
        if (!level || !WriteTemplate(level, assets, "Levels/" + design->name)) {
            ok = false;
            continue;
        }
        entries.push_back({"Levels/" + design->name, GuidFor(design->name)});
    }
    LevelTable table;
    table.SetEntries(entries);
    ok &= Resources::WriteDataAssetFile(table, assets / "LevelTables/Gimmick_50.json");
    ok &= WriteFrameworkPrefabs(assets);
    Log::Info("tanglet-content: {} levels written under {}", entries.size(), assets.string());
    return ok ? 0 : 1;
}
