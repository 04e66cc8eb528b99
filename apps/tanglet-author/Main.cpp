// tanglet-author: the game inside the authoring environment. Plays a level
// in a window (or headless for scripted runs), bakes levels' start and goal
// poses, validates level tables by simulation, renders screenshots and
// contact sheets of whole tables.

#include "apps/tanglet-author/AuthorStage.h"
#include "apps/tanglet-author/Bake.h"
#include "apps/tanglet-author/Game.h"
#include "apps/tanglet-author/Generate.h"
#include "apps/tanglet-author/Play.h"
#include "apps/tanglet-author/Save.h"
#include "apps/tanglet-author/Sheet.h"
#include "apps/tanglet-author/Validate.h"
#include "apps/tanglet-author/WorkerPool.h"
#include "sdk/common/ProgramOptions.h"
#include "engine/core/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/core/QuitSignals.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/platform/ProgramStartup.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "game/ABTestParameters.h"
#include "game/LevelTable.h"
#include "game/Rope.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

using namespace Engine;
using namespace Tanglet;
using namespace Tanglet::Author;

namespace {

// This text reaches the user in two ways: as part of the CommandLine summary set before parsing,
// and inside the longer summary that main builds for a help request. The command words are not
// derived from it. A new command needs an entry here, a place in main's check for unknown commands
// and a branch in main's dispatch.
constexpr const char* kUsage =
    "commands:\n"
    "  play LEVEL              play in a window (--headless: scripted, see --frames and --out)\n"
    "  bake LEVEL|TABLE        record start and goal poses by simulation, write the level back\n"
    "  validate TABLE|LEVEL    play every level of the table (or one level) headless and check it;\n"
    "                          exit 1 on failure (--jobs N: worker processes, default one per core)\n"
    "  render LEVEL --out PNG  screenshot of the level at its start (--goal: at its goal pose)\n"
    "  game                    the whole game with the level editor (--table, --setting, --edit;\n"
    "                          --headless with --frames N or --replay FILE)\n"
    "                          keys: E edit mode (click a body: new rope; drag an anchor), S save the\n"
    "                          level as its design (--out FILE), N/P next/previous level, Esc quit\n"
    "  save LEVEL              write the level back as its design (default tools/levels/<name>.json;\n"
    "                          --out FILE)\n"
    "  sheet TABLE --out PNG   contact sheet: the start and the goal of every level of the table\n"
    "  generate --seed S --count N --out DIR   new levels, each baked and validated, ranked into a ramp\n"
    "                          (--gimmicks hat,balloon,can,cape; --jobs N; --write-table NAME)\n"
    "LEVEL is a resource path (Levels/Level_001) or a table entry (Gimmick_50:0);\n"
    "TABLE is a table name (Gimmick_50) or its resource path (LevelTables/Gimmick_50)";

// Stems of the JSON files in a folder of the assets ("Gimmick_50"), sorted.
std::vector<std::string> AssetNames(const std::filesystem::path& root, const char* folder) {
    // A folder that is missing or can't be read sets `ec` and gives an empty list instead of an
    // exception, which Joined then shows as "none".
    std::vector<std::string> names;
    std::error_code ec;
    // increment(ec) takes the place of ++, which would throw on an error. An error midway ends the
    // loop and keeps the names found so far.
    for (std::filesystem::directory_iterator it(root / folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json") names.push_back(it->path().stem().string());
    // Directory iteration has no defined order, so without the sort the help and the error
    // messages could list names differently from one machine to the next.
    std::sort(names.begin(), names.end());
    return names;
}

// Joins with ", ": the names A and B give "A, B". An empty list gives "none", so a message that
// ends in this list still reads as a sentence.
std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}

// Works from the command line alone, so main can list tables and material settings before an
// Application or a Runtime exists. Without --assets the folder fixed at build time is used.
std::filesystem::path AssetsRootOf(const CommandLine& cl) {
    return std::filesystem::path(cl.Get("assets", TANGLET_ASSETS_DIR));
}

// The prefix "LevelTables/" is 12 characters long, so "LevelTables/Gimmick_50" gives "Gimmick_50".
// A bare name comes back unchanged, and so does an empty one.
std::string TableName(const std::string& table) {
    return table.starts_with("LevelTables/") ? table.substr(12) : table;
}

// Why `table` gives no level to play, or "" when it has some. Needs a runtime.
std::string TableProblem(const std::string& table) {
    // Both spellings of a table are brought to the bare name first, since the path built from it
    // adds the prefix again.
    const std::string name = TableName(table);
    const std::string path = "LevelTables/" + name;
    if (std::string problem = Resources::PathProblem(path); !problem.empty()) return problem;
    const std::filesystem::path file = Resources::FileFor(path, ".json");
    std::error_code ec;
    // With `ec` passed, exists() doesn't throw; a file that can't be examined counts as missing.
    // The message lists the tables that are there, to help with a misspelt name.
    if (!std::filesystem::exists(file, ec))
        return fmt::format("there is no level table \"{}\" ({} does not exist; tables: {})", name, file.string(),
                           Joined(AssetNames(Resources::Root(), "LevelTables")));
    const auto loaded = LevelTable::Load(name);
    if (!loaded) return fmt::format("the level table {} could not be loaded (see the error above)", file.string());
    // An empty table counts as a problem, so callers that got "" may index Entries() without
    // testing for emptiness again.
    if (loaded->Entries().empty()) return fmt::format("the level table {} has no levels", file.string());
    return {};
}

// A table named by its resource path, or by a name that has a table file.
bool IsTable(const std::string& name) {
    // The prefix alone decides here, even when no such file exists. Callers therefore still need
    // TableProblem, which reports the missing file.
    if (name.starts_with("LevelTables/")) return true;
    // A colon marks a table entry ("Gimmick_50:0") and any other slash a level path
    // ("Levels/Level_001"). Only a bare name is looked up on disk, and one without a table file is
    // left to be treated as a level.
    if (name.find(':') != std::string::npos || name.find('/') != std::string::npos) return false;
    std::error_code ec;
    return std::filesystem::exists(Resources::FileFor("LevelTables/" + name, ".json"), ec);
}

// A table by its resource path or by a bare name; anything else with a
// slash is a level.
bool NamesTable(const std::string& name) {
    // Judges by spelling alone and needs no runtime: "Gimmick_50" and "LevelTables/Gimmick_50" are
    // tables, "Gimmick_50:0" and "Levels/Level_001" are not. Unlike with IsTable, a misspelt bare
    // name still counts as a table, so the user is told which tables exist.
    return name.find(':') == std::string::npos && (name.starts_with("LevelTables/") || name.find('/') == std::string::npos);
}

int Render(const std::string& level, const std::string& out, bool goal, DisplayChoice display,
           const std::string& setting) {
    // Has to live until RenderLevel returns, because the level is played in the current runtime
    // and ShootLevel doesn't create one.
    Runtime runtime(RuntimeOptions());
    // Only the table half of "<table>:<index>" is checked here. A plain level path goes straight
    // on, and ShootLevel reports it when it can't be loaded.
    if (level.find(':') != std::string::npos)
        if (const std::string problem = TableProblem(level.substr(0, level.find(':'))); !problem.empty()) {
            fmt::print(stderr, "render: {}\n", problem);
            return 1;
        }
    return RenderLevel(level, out, goal, {display, setting});
}

// The levels `validate` checks: a whole table, one entry of it, or a level.
std::string ValidationEntries(const std::string& argument, std::vector<ValidationEntry>& entries, bool& wholeTable) {
    // Returns "" with `entries` filled, or the reason why there is nothing to check. The lookup
    // runtime ends with this function, so it is gone before ValidateLevels is called.
    Runtime lookup(RuntimeOptions());
    wholeTable = false;
    if (const size_t colon = argument.find(':'); colon != std::string::npos) {
        if (std::string problem = TableProblem(argument.substr(0, colon)); !problem.empty()) return problem;
        const auto table = LevelTable::Load(TableName(argument.substr(0, colon)));
        // main has already refused an argument whose part after the colon is not an index in
        // range, which is why the parsed value is dereferenced without a test. The table may map
        // the number asked for to another entry, and the mapped index is the one used from here
        // on.
        const int index = table->GetActualLevelIndex(int(*CommandLine::ParseInteger(argument.substr(colon + 1), 0)));
        // Entries carry a number counted from 1, so index 0 becomes 1. A level named by its own
        // path gets 0 below, as it has no place in a table.
        entries = {{table->Entries()[size_t(index)].loadPath, index + 1}};
        return {};
    }
    if (NamesTable(argument)) {
        if (std::string problem = TableProblem(argument); !problem.empty()) return problem;
        const std::vector<std::string> levels = LevelsOfTable(argument);
        for (size_t i = 0; i < levels.size(); ++i) entries.push_back({levels[i], int(i) + 1});
        // Set only once the table has proved usable; a single entry or level leaves it false.
        wholeTable = true;
        return {};
    }
    if (std::string problem = LevelProblem(argument); !problem.empty()) return problem;
    entries = {{argument, 0}};
    return {};
}

}  // namespace

// Works in three stages: read and check the command line, set up the Application, run one command.
// Wrong usage ends in FailAndExit during the first stage, before an Application exists. From the
// second stage on, branches put their result in `status` instead of returning, so that the cleanup
// at the end is reached.
int main(int argc, char** argv) {
    // Installed before any work starts, so that loops such as the one over the levels to bake can
    // ask Received() and stop between two levels.
    QuitSignals::Install();
    // Progress lines reach a pipe or a log file as they happen.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    CommandLine cl("tanglet-author", std::string("The game inside the authoring environment.\n") + kUsage);
    cl.SharedOptions()
        .Positionals("COMMAND ARGUMENT", 1, 2)
        .Value("out", "FILE",
               "render, sheet: the PNG to write; play --headless: a screenshot of the last frame; "
               "save, game: the design file to write")
        .Value("table", "NAME", "game: the level table to play (default: the A/B test's)")
        .Flag("edit", "game: start in edit mode")
        .Value("replay", "FILE", "game --headless: feed the input events of FILE back at their frames")
        .Flag("goal", "render: show the goal pose instead of the start")
        .Value("frames", "N", "play, game --headless: frames to run (default 300)")
        .Value("setting", "NAME", "play, render, sheet, game: material setting (default: OutlinePink; game: the A/B test's)")
        .Value("orders", "N", "validate: seeded cut orders and timings per level (default 30)")
        .Value("jobs", "N", "validate: worker processes (default: one per core; 1: in this process)")
        .Value("json", "FILE", "validate: also write every level's figures and verdict to FILE as JSON");
    AddGenerateOptions(cl);
    ProgramStartup::AddDisplayOptions(cl);
    if (!cl.Parse(argc, argv)) cl.FailAndExit(cl.Error());
    const std::filesystem::path root = AssetsRootOf(cl);
    // Read this early because two places need it: the help text lists the names, and the check of
    // --setting compares against them.
    const std::vector<std::string> settingNames = AssetNames(root, "MaterialSettings");
    if (cl.HelpRequested()) {
        cl.SetSummary(fmt::format(
            "The game inside the authoring environment.\n{}\n\nlevel tables in {}: {}\n"
            "material settings: {}",
            kUsage, root.string(), Joined(AssetNames(root, "LevelTables")), Joined(settingNames)));
        std::fputs(cl.Usage().c_str(), stdout);
        return 0;
    }
    // The declaration of the positionals demands at least one, so the first element exists after a
    // successful parse. The second is optional and becomes "" here.
    const std::string command = cl.Free()[0];
    const std::string argument = cl.Free().size() > 1 ? cl.Free()[1] : "";
    if (command != "play" && command != "bake" && command != "validate" && command != "render" && command != "game" &&
        command != "save" && command != "sheet" && command != "generate")
        cl.FailAndExit(fmt::format("unknown command '{}'", command));
    if (command == "game" && cl.Free().size() > 1) cl.FailAndExit(fmt::format("game takes no argument, not '{}'", argument));
    if (command == "generate" && cl.Free().size() > 1) cl.FailAndExit(fmt::format("generate takes no argument, not '{}'", argument));
    // Every command but game and generate works on a level or a table, which the declaration of
    // one or two positionals can't express by itself.
    if (command != "game" && command != "generate" && cl.Free().size() < 2) cl.FailAndExit("expected COMMAND ARGUMENT");
    RejectGenerateOptions(cl, command);
    if (command != "game" && (cl.Has("table") || cl.Has("edit") || cl.Has("replay")))
        cl.FailAndExit("options '--table', '--edit' and '--replay' belong to the game command");
    const DisplayChoice display = ProgramStartup::ChooseDisplay(cl);
    const auto frames = cl.GetInteger("frames", 300, 0);
    if (!frames) cl.FailAndExit(cl.Error());
    // Orders and jobs are narrowed to int further down. Their upper limits keep that conversion
    // from changing the value.
    const auto orders = cl.GetInteger("orders", 30, 1, std::numeric_limits<int>::max());
    if (!orders) cl.FailAndExit(cl.Error());
    const auto jobs = cl.GetInteger("jobs", WorkerPool::ProcessorCount(), 1, 1024);
    if (!jobs) cl.FailAndExit(cl.Error());
    // Checked once for all commands that take an argument: "Gimmick_50:0" passes, "Gimmick_50:x"
    // ends the program. ValidationEntries relies on this when it dereferences the parsed index.
    if (const size_t colon = argument.find(':'); colon != std::string::npos &&
                                                 !CommandLine::ParseInteger(argument.substr(colon + 1), 0, std::numeric_limits<int>::max()))
        cl.FailAndExit(fmt::format("'{}': expected <table>:<index> with an index from 0 to {}", argument,
                                   std::numeric_limits<int>::max()));
    if (const std::string problem = cl.SharedFolderProblem(); !problem.empty()) {
        fmt::print(stderr, "tanglet-author: {}\n", problem);
        return 1;
    }
    const std::string setting = cl.Get("setting", ABTestParameters::defaultMaterialSettingName);
    // The names come from the files of the assets folder, so a new material setting is accepted as
    // soon as its JSON file is there.
    if (std::find(settingNames.begin(), settingNames.end(), setting) == settingNames.end())
        cl.FailAndExit(fmt::format("unknown material setting '{}' (known: {})", setting, Joined(settingNames)));
    const GenerateOptions generate = command == "generate" ? ReadGenerateOptions(cl, int(*jobs), int(*orders)) : GenerateOptions{};
    // Lets the render and sheet branches dereference the value of --out without a test of their
    // own.
    if ((command == "render" || command == "sheet") && !cl.Has("out")) cl.FailAndExit(command + " needs --out FILE.png");

    // Lives on main's stack while SetCurrent holds its address, which is why the pointer is taken
    // back before main returns.
    Application app;
    app.SetIsEditor(true);
    Application::SetCurrent(&app);
    if (auto dir = cl.Get("data-dir")) app.SetPersistentDataPath(*dir);
    Sdk::ApplyProgramOptions(cl);
    if (auto assets = cl.Get("assets")) SetAssetsRoot(*assets);
    // play and game run in an application of their own, set up the same way.
    SetRunOptions(cl.Get("data-dir", ""), [&cl] { Sdk::ApplyProgramOptions(cl); });

    int status = 0;
    if (command == "generate") {
        status = GenerateLevels(generate);
    } else if (command == "validate") {
        // Read before the workers fork: they start from what is known here.
        std::vector<ValidationEntry> entries;
        // Passed on to ValidateLevels, which can't tell a table with one level from a single level
        // by the entries alone.
        bool wholeTable = false;
        const std::string problem = ValidationEntries(argument, entries, wholeTable);
        if (!problem.empty()) {
            fmt::print(stderr, "validate: {}\n", problem);
            status = 1;
        } else {
            ValidateSettings settings;
            settings.orders = static_cast<int>(*orders);
            status = ValidateLevels(entries, settings, {static_cast<int>(*jobs), wholeTable, cl.Get("json", "")});
        }
    } else if (command == "sheet") {
        std::string problem;
        // Tested by spelling before a runtime is made. An argument like "Gimmick_50:0" is refused
        // here, since one entry is not a table.
        if (!NamesTable(argument)) {
            problem = fmt::format("'{}' is not a level table: a sheet shows a whole table (Gimmick_50)", argument);
        } else {
            // Ends with this block, before WriteSheet creates runtimes of its own, one after the
            // other.
            Runtime lookup(RuntimeOptions());
            problem = TableProblem(argument);
        }
        if (!problem.empty()) {
            fmt::print(stderr, "sheet: {}\n", problem);
            status = 1;
        } else {
            status = WriteSheet(argument, *cl.Get("out"), {display, setting});
        }
    } else if (command == "bake") {
        // Stays empty when a problem is found, so the loop over the levels below does nothing and
        // the status of 1 stands.
        std::vector<std::string> levels;
        std::string problem;
        {
            Runtime lookup(RuntimeOptions());
            if (argument.find(':') != std::string::npos) {
                problem = TableProblem(argument.substr(0, argument.find(':')));
                // A table entry is replaced by the resource path of the template it leads to, so
                // BakeLevel gets the level's own path. If the template doesn't load, LevelProblem
                // is asked for the reason.
                if (auto t = problem.empty() ? LoadLevelTemplate(argument) : nullptr) levels = {t->ResourcePath()};
                else if (problem.empty()) problem = LevelProblem(argument);
            } else if (IsTable(argument)) {
                // Needed although IsTable said yes, because a name with the "LevelTables/" prefix
                // gets that answer without a look at the disk.
                problem = TableProblem(argument);
                if (problem.empty()) levels = LevelsOfTable(argument);
            } else {
                // Not checked here; a level that can't be baked shows in BakeLevel's result.
                levels = {argument};
            }
        }
        if (!problem.empty()) {
            fmt::print(stderr, "bake: {}\n", problem);
            status = 1;
        }
        for (const std::string& level : levels) {
            // Asked between levels only, so a signal doesn't cut this loop off in the middle of a
            // BakeLevel call.
            if (QuitSignals::Received()) {
                fmt::print(stderr, "bake: stopped by signal {} before {}\n", QuitSignals::Received(), level);
                status = 1;
                break;
            }
            // A failed level doesn't stop the rest. The or keeps the failure: results of good,
            // bad, good still end in status 1.
            status |= BakeLevel(level) ? 0 : 1;
        }
    } else if (command == "render") {
        status = Render(argument, *cl.Get("out"), cl.Has("goal"), display, setting);
    } else if (command == "save") {
        status = SaveLevel(argument, cl.Get("out", ""));
    } else if (command == "game") {
        std::string problem;
        if (!display.headless && !ProgramStartup::DisplayServerAvailable())
            problem = "there is no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset); use --headless";
        // Without --table there is nothing to look up, and the table name handed to RunGame is
        // empty.
        if (problem.empty() && cl.Has("table")) {
            Runtime lookup(RuntimeOptions());
            problem = TableProblem(*cl.Get("table"));
        }
        if (!problem.empty()) {
            fmt::print(stderr, "game: {}\n", problem);
            status = 1;
        } else {
            GameOptions options;
            options.headless = display.headless;
            options.frames = *frames;
            options.device = display.profile->name;
            options.levelTable = TableName(cl.Get("table", ""));
            // Empty unless --setting was given, so that RunGame can tell a choice from none. play
            // gets `setting` instead, in which the default is already filled in.
            options.materialSetting = cl.Get("setting", "");
            options.out = cl.Get("out", "");
            options.edit = cl.Has("edit");
            options.replay = cl.Get("replay", "");
            status = RunGame(options);
        }
    } else if (command == "play") {
        const bool headless = display.headless;
        std::string problem;
        if (!headless && !ProgramStartup::DisplayServerAvailable())
            problem = "there is no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset); use --headless";
        // Only the table of an entry is checked up front. A level path that can't be loaded comes
        // to light in Play, which then returns 1.
        if (problem.empty() && argument.find(':') != std::string::npos) {
            Runtime lookup(RuntimeOptions());
            problem = TableProblem(argument.substr(0, argument.find(':')));
        }
        if (!problem.empty()) {
            fmt::print(stderr, "play: {}\n", problem);
            status = 1;
        } else {
            PlayOptions options;
            options.level = argument;
            options.headless = headless;
            options.frames = *frames;
            options.device = display.profile->name;
            options.materialSetting = setting;
            options.screenshot = cl.Get("out", "");
            status = Play(options);
        }
    }
    // Clears the global pointer while `app` still exists; left in place, it would dangle once
    // main's locals are destroyed.
    Application::SetCurrent(nullptr);
    return status;
}
