/*
 * Turns a level template into a design file and reports the result on the console. SaveLevel loads
 * the template and hands it to SaveDesign, which builds the design, picks the path and writes; an
 * empty path is the failure signal that SaveLevel turns into status 1.
 */
#include "apps/tanglet-author/Save.h"

#include "apps/tanglet-author/AuthorStage.h"
#include "engine/core/Runtime.h"
#include "engine/core/Template.h"
#include "game/Level.h"
#include "tools/content-builder/LevelDesignWriter.h"

#include <fmt/format.h>

#include <cstdio>

#ifndef TANGLET_LEVELS_DIR
// Used when the build sets no directory; being relative, it depends on the working directory.
#define TANGLET_LEVELS_DIR "tools/levels"
#endif

namespace Tanglet::Author {

std::filesystem::path DefaultDesignFile(const std::string& levelName) {
    return std::filesystem::path(TANGLET_LEVELS_DIR) / (levelName + ".json");
}

std::filesystem::path SaveDesign(const Engine::Template& levelTemplate, const Level* edited,
                                 const std::filesystem::path& out, const char* program) {
    std::vector<std::string> problems;
    const auto design = Content::DesignOfLevel(levelTemplate, edited, problems);
    if (!design) {
        for (const std::string& p : problems) fmt::print(stderr, "{}: {}\n", program, p);
        fmt::print(stderr, "{}: nothing was written\n", program);
        return {};
    }
    // The default name comes from the design, not from the level path asked for: a design named
    // Level_001 goes to Level_001.json.
    const std::filesystem::path file = out.empty() ? DefaultDesignFile(design->name) : out;
    if (const std::string error = Content::WriteLevelDesign(*design, file); !error.empty()) {
        fmt::print(stderr, "{}: {}\n", program, error);
        return {};
    }
    fmt::print("{}: wrote {} ({} ropes, {} props, {} goal bodies)\n", program, file.string(), design->ropes.size(),
               design->props.size(), design->goalBodies.size());
    return file;
}

int SaveLevel(const std::string& level, const std::filesystem::path& out) {
    // Declared before the template, so the runtime is still there when the template is released.
    Engine::Runtime runtime(RuntimeOptions());
    const auto levelTemplate = LoadLevelTemplate(level);
    if (!levelTemplate) {
        fmt::print(stderr, "save: {}\n", LevelProblem(level));
        return 1;
    }
    return SaveDesign(*levelTemplate, nullptr, out, "save").empty() ? 1 : 0;
}

}  // namespace Tanglet::Author
