#pragma once
// Writes a level back as its design (tools/levels/<name>.json), so that the
// ropes a designer added or moved survive the next content build: from a
// level template (the save command) or from the level on stage in the game
// with the editor (its save key).

#include <filesystem>
#include <string>

namespace Tanglet {
class Level;
class LevelEditor;
}  // namespace Tanglet

namespace Engine {
class Template;
}

namespace Tanglet::Author {

// Where a design goes when no file is named: the checkout's tools/levels.
std::filesystem::path DefaultDesignFile(const std::string& levelName);

// Writes the design of `levelTemplate`, with the ropes of `edited` when
// given, to `out` (empty: DefaultDesignFile). Returns the file written, or
// "" after printing to stderr what stands in the way, as "<program>: ...".
std::filesystem::path SaveDesign(const Engine::Template& levelTemplate, const Level* edited,
                                 const std::filesystem::path& out, const char* program);

// The save command: a resource path or "<table>:<index>"; the exit status.
int SaveLevel(const std::string& level, const std::filesystem::path& out);

}  // namespace Tanglet::Author
