// tanglet: the game. Starts the scene "Main" in a portrait window (or any
// other scene with --scene), or runs it headless at the fixed 1/60 s frame;
// the player bot, input recording and replay, screenshots and the state hash
// are options of the run (game/session/GameSession.h). --level-table puts the
// installation into that group of the level-table A/B test before the game
// starts (game/TestGroupAssignment.h).

#include "sdk/common/ProgramOptions.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/QuitSignals.h"
#include "engine/platform/ProgramStartup.h"
#include "game/session/GameSession.h"
#include "game/TestGroupAssignment.h"

#include <fmt/format.h>

#include <cstdio>

using namespace Engine;
using Tanglet::ABTestParameters;
using Tanglet::GameSession;

// Turns the command line into GameSession::Settings, then hands control to GameSession::Run.
// Option errors are caught here, before a session exists; storing the level-table group is left to
// s.configure.
int main(int argc, char** argv) {
    QuitSignals::Install();
    // Progress lines reach a pipe or a log file as they happen.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    CommandLine cl("tanglet",
                   "The game: drag across a rope to cut it, so that the puppet drops into the pose of the goal.\n"
                   "Opens the scene Main in a portrait window, or runs it headless at a fixed 1/60 s frame.");
    cl.SharedOptions()
        .Value("scene", "NAME", "scene to load from Scenes/ (default: Main, the game)")
        .Value("frames", "N", "frames to run (headless default: 60 unless another option ends the run)")
        .Flag("autoplay", "a player bot plays through the real input path")
        .Value("levels", "N", "with --autoplay: end after N cleared levels, one line per level")
        .Flag("buy", "with --autoplay: after a clear, buy the cheapest affordable furniture in My Room")
        .Value("record", "FILE", "write every input event with its frame number to FILE")
        .Value("replay", "FILE", "feed the input events of FILE back at their frames")
        .Value("screenshot", "FILE", "write the frame at --at to FILE as PNG")
        .Value("at", "SECONDS", "game time of the screenshot (default: 0, the first frame)")
        .Value("audio-out", "FILE.wav", "record everything played to FILE.wav instead of the speakers")
        .Value("level-table", "NAME",
               "play the level table NAME: stores the A/B group LevelTable_NAME in the save record, as a reassigned "
               "group is (later starts keep it)");
    ProgramStartup::AddDisplayOptions(cl);
    // All options must be declared above this call, the display options included, since everything
    // below reads the parsed result.
    cl.ParseOrExit(argc, argv);

    GameSession::Settings s;
    s.scene = cl.Get("scene", "");
    const DisplayChoice display = ProgramStartup::ChooseDisplay(cl);
    s.headless = cl.Has("headless");
    s.device = display.profile->name;
    // -1 stands for "not given". The lower bound drops to -1 only when the option is absent, so
    // that the default passes the range check, while a typed --frames -1 is refused and --frames 0
    // is accepted.
    const auto frames = cl.GetInteger("frames", -1, cl.Has("frames") ? 0 : -1);
    // FailAndExit must not return: the next line dereferences the result without another check.
    // The same holds for levels and at below.
    if (!frames) cl.FailAndExit(cl.Error());
    s.frames = *frames;
    s.autoplay = cl.Has("autoplay");
    // The upper bound of 1000000 also keeps the cast to int below from losing anything.
    const auto levels = cl.GetInteger("levels", 0, 0, 1000000);
    if (!levels) cl.FailAndExit(cl.Error());
    // Asks whether the option was given, not for its value, so --levels 0 without --autoplay is
    // refused too.
    if (cl.Has("levels") && !s.autoplay) cl.FailAndExit("option '--levels' needs '--autoplay'");
    s.levels = static_cast<int>(*levels);
    s.buy = cl.Has("buy");
    if (s.buy && !s.autoplay) cl.FailAndExit("option '--buy' needs '--autoplay'");
    s.record = cl.Get("record", "");
    s.replay = cl.Get("replay", "");
    // A replay brings its own input and its own length, so neither the bot nor a frame count may
    // be combined with it.
    if (!s.replay.empty() && s.autoplay) cl.FailAndExit("options '--replay' and '--autoplay' exclude each other");
    if (!s.replay.empty() && cl.Has("frames")) cl.FailAndExit("option '--replay' runs the recorded frames; drop '--frames'");
    s.screenshot = cl.Get("screenshot");
    const auto at = cl.GetNumber("at", 0.0, 0.0);
    if (!at) cl.FailAndExit(cl.Error());
    if (cl.Has("at") && !cl.Has("screenshot")) cl.FailAndExit("option '--at' needs '--screenshot'");
    s.at = *at;
    if (const std::string problem = cl.SharedFolderProblem(); !problem.empty()) {
        fmt::print(stderr, "tanglet: {}\n", problem);
        return 1;
    }
    s.dataDir = cl.Get("data-dir", "");
    s.assets = cl.Get("assets", "");
    const std::string levelTable = cl.Get("level-table", "");
    if (cl.Has("level-table")) {
        // The fallback folder serves this check only; s.assets stays empty when no folder was
        // given.
        const std::string assets = s.assets.empty() ? std::string(TANGLET_DEFAULT_ASSETS_DIR) : s.assets;
        // Checked before the session starts, so that an unusable table name ends the program as an
        // option error and nothing has been stored yet.
        if (const std::string problem = Tanglet::LevelTableProblem(assets, levelTable); !problem.empty())
            cl.FailAndExit("option '--level-table': " + problem);
    }
    AudioSystem::ConfigureForProgram(cl.Get("audio-out"), display.headless);
    // cl is captured by reference, which holds because main stays inside GameSession::Run, and cl
    // with it, until the run is over. A session that outlived main would need cl to live longer.
    s.configure = [&cl, levelTable] {
        Sdk::ApplyProgramOptions(cl);
        if (levelTable.empty()) return;
        // Returns the problem as text; an empty string means that the group was assigned.
        const std::string problem = Tanglet::AssignTestGroup(PreferenceStore::Current(),
                                                             ABTestParameters::AbTest::LevelTable, levelTable);
        if (problem.empty()) return;
        fmt::print(stderr, "tanglet: --level-table {}: {}\n", levelTable, problem);
        // The callback hands back no result, so a failed assignment ends the run by asking the
        // application to quit with status 1.
        Application::Current().Quit(1);
    };
    return GameSession::Run(s);
}
