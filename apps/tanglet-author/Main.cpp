// tanglet-author: the game inside the authoring environment. Plays a level
// in a window (or headless for scripted runs), bakes levels' start and goal
// poses, validates level tables by simulation and renders screenshots.

#include "apps/tanglet-author/AuthorStage.h"
#include "apps/tanglet-author/Bake.h"
#include "apps/tanglet-author/Play.h"
#include "apps/tanglet-author/Validate.h"
#include "sdk/common/ProgramOptions.h"
#include "engine/core/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "game/Rope.h"

#include <fmt/format.h>

#include <cstdlib>
#include <cstring>

using namespace Engine;
using namespace Tanglet;
using namespace Tanglet::Author;

namespace {

constexpr const char* kUsage =
    "commands:\n"
    "  play LEVEL              play in a window (--headless: scripted, see --frames and --out)\n"
    "  bake LEVEL|TABLE        record start and goal poses by simulation, write the level back\n"
    "  validate TABLE          play every level of the table headless and check it; exit 1 on failure\n"
    "  render LEVEL --out PNG  screenshot of the level at its start (--goal: at its goal pose)\n"
    "LEVEL is a resource path (Levels/Level_001) or a table entry (Gimmick_50:0);\n"
    "TABLE is a table name (Gimmick_50) or its resource path (LevelTables/Gimmick_50)";

std::string DeviceList() {
    std::string names;
    for (const std::string& n : DeviceProfiles::Names()) names += (names.empty() ? "" : ", ") + n;
    return names;
}

bool IsTable(const std::string& name) {
    return name.starts_with("LevelTables/") ||
           (name.find(':') == std::string::npos && !name.starts_with("Levels/") && !LevelsOfTable(name).empty());
}

int Render(const std::string& level, const std::string& out, bool goal, const DeviceProfile& profile,
           const std::string& setting) {
    Runtime runtime(RuntimeOptions());
    Screen::SetDevice({profile.width, profile.height, profile.dpi, profile.safeArea});
    WindowSettings settings;
    settings.profile = profile.name;
    settings.headless = true;
    if (!PlatformSystem::Current().OpenWindow(settings)) return 1;
    AuthorStage stage(setting);
    auto levelTemplate = LoadLevelTemplate(level);
    if (!levelTemplate) {
        fmt::print(stderr, "render: no level \"{}\" under {}\n", level, Resources::Root().string());
        return 1;
    }
    if (!stage.Load(levelTemplate)) return 1;
    runtime.RunFrames(3, 0.02f);
    if (goal) {
        for (const Ref<Rope>& rope : stage.GetLevel()->SurplusRopes())
            if (rope) {
                stage.CutRope(*rope);
                runtime.RunFrames(3, 0.02f);
            }
        // The pieces fade in 2 s; the pose settles within the level's checks.
        for (int i = 0; i < 600 && stage.Reports().complete.empty(); ++i) runtime.Frame(0.02f);
        runtime.RunFrames(120, 0.02f);
    }
    runtime.Frame(0.02f);
    const Image shot = RenderSystem::Current().CaptureScreen();
    if (shot.Empty() || !shot.WritePng(out)) {
        fmt::print(stderr, "render: could not write {}\n", out);
        return 1;
    }
    fmt::print("wrote {} ({}x{}): {} at its {}\n", out, shot.Width(), shot.Height(), level, goal ? "goal" : "start");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine cl("tanglet-author", std::string("The game inside the authoring environment.\n") + kUsage);
    cl.SharedOptions()
        .Positionals("COMMAND ARGUMENT", 2, 2)
        .Flag("headless", "render offscreen, without a window")
        .Value("device", "NAME", "device profile to show: " + DeviceList() + " (default: phone)")
        .Value("out", "FILE", "render: the PNG to write; play --headless: a screenshot of the last frame")
        .Flag("goal", "render: show the goal pose instead of the start")
        .Value("frames", "N", "play --headless: frames to run (default 300)")
        .Value("setting", "NAME", "play, render: material setting (default: OutlinePink)")
        .Value("orders", "N", "validate: seeded cut orders and timings per level (default 20)");
    cl.ParseOrExit(argc, argv);
    const std::string command = cl.Free()[0];
    const std::string argument = cl.Free()[1];
    const DeviceProfile* profile = DeviceProfiles::Find(cl.Get("device", "phone"));
    if (!profile) cl.FailAndExit(fmt::format("unknown device '{}' (known: {})", cl.Get("device", ""), DeviceList()));
    const auto frames = cl.GetInteger("frames", 300);
    const auto orders = cl.GetInteger("orders", 20);
    if (!orders || *orders < 1) cl.FailAndExit(cl.Error().empty() ? "option '--orders' must be at least 1" : cl.Error());
    if (!frames || *frames < 0) cl.FailAndExit(cl.Error().empty() ? "option '--frames' must not be negative" : cl.Error());

    Application app;
    app.SetIsEditor(true);
    Application::SetCurrent(&app);
    if (auto dir = cl.Get("data-dir")) app.SetPersistentDataPath(*dir);
    Sdk::ApplyProgramOptions(cl);
    if (auto assets = cl.Get("assets")) SetAssetsRoot(*assets);

    int status = 0;
    if (command == "validate") {
        Runtime lookup(RuntimeOptions());
        if (LevelsOfTable(argument).empty()) cl.FailAndExit(fmt::format("validate: '{}' is not a level table", argument));
        ValidateSettings settings;
        settings.orders = static_cast<int>(*orders);
        status = ValidateTable(argument, settings) == 0 ? 0 : 1;
    } else if (command == "bake") {
        std::vector<std::string> levels;
        {
            Runtime lookup(RuntimeOptions());
            levels = IsTable(argument) ? LevelsOfTable(argument) : std::vector<std::string>{argument};
            if (argument.find(':') != std::string::npos) {
                auto t = LoadLevelTemplate(argument);
                if (!t) return 1;
                levels = {t->ResourcePath()};
            }
        }
        for (const std::string& level : levels) status |= BakeLevel(level) ? 0 : 1;
    } else if (command == "render") {
        if (!cl.Has("out")) cl.FailAndExit("render needs --out FILE.png");
        status = Render(argument, *cl.Get("out"), cl.Has("goal"), *profile, cl.Get("setting", "OutlinePink"));
    } else if (command == "play") {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        const bool headless = cl.Has("headless") || (driver && std::strcmp(driver, "offscreen") == 0);
        PlayOptions options;
        options.level = argument;
        options.headless = headless;
        options.frames = *frames;
        options.device = profile->name;
        options.materialSetting = cl.Get("setting", "OutlinePink");
        options.screenshot = cl.Get("out", "");
        status = Play(options);
    } else {
        cl.FailAndExit(fmt::format("unknown command '{}'", command));
    }
    Application::SetCurrent(nullptr);
    return status;
}
