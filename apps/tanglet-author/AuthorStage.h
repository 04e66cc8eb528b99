#pragma once
// The authoring program's side of the stage (game/Stage.h) and the playlist
// (game/session/Playlist.h): where its runtimes read their resources.

#include "engine/core/Runtime.h"
#include "engine/platform/RunLoop.h"
#include "game/session/Playlist.h"
#include "game/Stage.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tanglet::Author {

using AuthorStage = Tanglet::Stage;
using Tanglet::LevelReports;

// Every runtime the program makes reads its resources from here (empty:
// the checkout's assets folder).
void SetAssetsRoot(std::filesystem::path root);
Engine::Runtime::Options RuntimeOptions();
// The data folder ("" : the default one) and what the program's options set
// once an application is current, for the runs of the windowed commands.
void SetRunOptions(std::string dataDir, std::function<void()> configure);
// A run of a windowed command (play, game) as the authoring environment: its
// application, its assets, a window of the device or the offscreen surface;
// headless runs step `headlessStep` seconds a frame unpaced, windows follow
// the wall clock.
Engine::RunLoop::Settings AuthorRun(const std::string& program, bool headless, const std::string& device,
                                    float headlessStep);

inline std::shared_ptr<Engine::Template> LoadLevelTemplate(const std::string& level) {
    return Playlist::LoadLevelTemplate(level);
}
inline std::vector<std::string> LevelsOfTable(const std::string& table) { return Playlist::LevelsOfTable(table); }
// Why LoadLevelTemplate gives no level for `level`, for messages: the
// missing or damaged file, or a template that is no level.
std::string LevelProblem(const std::string& level);

}  // namespace Tanglet::Author
