// tanglet: the game. Starts the scene "Main" in a portrait window (or any
// other scene with --scene), or runs it headless at the fixed 1/60 s frame;
// the player bot, input recording and replay, screenshots and the state hash
// are options of the run (game/GameSession.h).

#include "sdk/common/ProgramOptions.h"
#include "engine/core/CommandLine.h"
#include "engine/platform/DeviceProfile.h"
#include "game/GameSession.h"

#include <fmt/format.h>

using namespace Engine;
using Tanglet::GameSession;

namespace {

std::string DeviceList() {
    std::string names;
    for (const std::string& n : DeviceProfiles::Names()) names += (names.empty() ? "" : ", ") + n;
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine cl("tanglet",
                   "The game: drag across a rope to cut it, so that the puppet drops into the pose of the goal.\n"
                   "Opens the scene Main in a portrait window, or runs it headless at a fixed 1/60 s frame.");
    cl.SharedOptions()
        .Value("scene", "NAME", "scene to load from Scenes/ (default: Main, the game)")
        .Flag("headless", "render offscreen, without a window; frames run as fast as the machine allows")
        .Value("device", "NAME", "device profile to show: " + DeviceList() + " (default: phone)")
        .Value("frames", "N", "frames to run (headless default: 60 unless another option ends the run)")
        .Flag("autoplay", "a player bot plays through the real input path")
        .Value("levels", "N", "with --autoplay: end after N cleared levels, one line per level")
        .Flag("buy", "with --autoplay: after a clear, buy the cheapest affordable furniture in My Room")
        .Value("record", "FILE", "write every input event with its frame number to FILE")
        .Value("replay", "FILE", "feed the input events of FILE back at their frames")
        .Value("screenshot", "FILE", "write the frame at --at to FILE as PNG")
        .Value("at", "SECONDS", "game time of the screenshot (default: 0, the first frame)");
    cl.ParseOrExit(argc, argv);

    GameSession::Settings s;
    s.scene = cl.Get("scene", "");
    s.headless = cl.Has("headless");
    s.device = cl.Get("device", "phone");
    if (!DeviceProfiles::Find(s.device)) cl.FailAndExit(fmt::format("unknown device '{}' (known: {})", s.device, DeviceList()));
    const auto frames = cl.GetInteger("frames", -1);
    if (!frames || (cl.Has("frames") && *frames < 0))
        cl.FailAndExit(cl.Error().empty() ? "option '--frames' must not be negative" : cl.Error());
    s.frames = *frames;
    s.autoplay = cl.Has("autoplay");
    const auto levels = cl.GetInteger("levels", 0);
    if (!levels || *levels < 0) cl.FailAndExit(cl.Error().empty() ? "option '--levels' must not be negative" : cl.Error());
    if (cl.Has("levels") && !s.autoplay) cl.FailAndExit("option '--levels' needs '--autoplay'");
    s.levels = static_cast<int>(*levels);
    s.buy = cl.Has("buy");
    if (s.buy && !s.autoplay) cl.FailAndExit("option '--buy' needs '--autoplay'");
    s.record = cl.Get("record", "");
    s.replay = cl.Get("replay", "");
    if (!s.replay.empty() && s.autoplay) cl.FailAndExit("options '--replay' and '--autoplay' exclude each other");
    if (!s.replay.empty() && cl.Has("frames")) cl.FailAndExit("option '--replay' runs the recorded frames; drop '--frames'");
    s.screenshot = cl.Get("screenshot");
    const auto at = cl.GetNumber("at", 0.0);
    if (!at || *at < 0) cl.FailAndExit(cl.Error().empty() ? "option '--at' must not be negative" : cl.Error());
    if (cl.Has("at") && !cl.Has("screenshot")) cl.FailAndExit("option '--at' needs '--screenshot'");
    s.at = *at;
    s.dataDir = cl.Get("data-dir", "");
    s.assets = cl.Get("assets", "");
    s.configure = [&cl] { Sdk::ApplyProgramOptions(cl); };
    return GameSession::Run(s);
}
