#pragma once
// The authoring program's side of the stage (game/Stage.h) and the playlist
// (game/Playlist.h): where its runtimes read their resources.

#include "engine/core/Runtime.h"
#include "game/Playlist.h"
#include "game/Stage.h"

#include <filesystem>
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

inline std::shared_ptr<Engine::Template> LoadLevelTemplate(const std::string& level) {
    return Playlist::LoadLevelTemplate(level);
}
inline std::vector<std::string> LevelsOfTable(const std::string& table) { return Playlist::LevelsOfTable(table); }
// Why LoadLevelTemplate gives no level for `level`, for messages: the
// missing or damaged file, or a template that is no level.
std::string LevelProblem(const std::string& level);

}  // namespace Tanglet::Author
