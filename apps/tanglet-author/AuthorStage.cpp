/*
 * Keeps three process-wide values, the assets root, the data folder and a configure callback, and
 * copies them into the options of the runtimes and runs that are made here. Because the options
 * are copies, a setter has to run before RuntimeOptions or AuthorRun is called and changes nothing
 * that was handed out earlier. LevelProblem follows a level name through the same stages as
 * loading it, from table entry to path, file and template, and returns the first obstacle as text,
 * or an empty string when there is none.
 */
#include "apps/tanglet-author/AuthorStage.h"

#include "engine/core/CommandLine.h"
#include "engine/core/Resources.h"
#include "game/Level.h"
#include "game/LevelTable.h"

#include <fmt/format.h>

#include <filesystem>
#include <limits>

namespace Tanglet::Author {

namespace {
std::filesystem::path& AssetsRoot() {
    static std::filesystem::path root;
    return root;
}
struct RunOptions {
    std::string dataDir;
    std::function<void()> configure;
};
RunOptions& ProgramRunOptions() {
    static RunOptions options;
    return options;
}
}  // namespace

void SetRunOptions(std::string dataDir, std::function<void()> configure) {
    ProgramRunOptions() = {std::move(dataDir), std::move(configure)};
}

Engine::RunLoop::Settings AuthorRun(const std::string& program, bool headless, const std::string& device,
                                    float headlessStep) {
    Engine::RunLoop::Settings run;
    run.program = program;
    run.title = "Tanglet author";
    run.application.isEditor = true;
    run.dataDir = ProgramRunOptions().dataDir;
    run.configure = ProgramRunOptions().configure;
    run.runtime = RuntimeOptions();
    run.runtime.simulatedRealTime = headless;
    run.display = {Engine::DeviceProfiles::Find(device), headless};
    // A fixed step goes only to headless runs; a windowed run passes 0 and is paced instead.
    run.fixedDelta = headless ? headlessStep : 0.0f;
    run.paced = !headless;
    return run;
}

void SetAssetsRoot(std::filesystem::path root) { AssetsRoot() = std::move(root); }

Engine::Runtime::Options RuntimeOptions() {
    Engine::Runtime::Options options;
    options.assetsRoot = AssetsRoot();
    return options;
}

std::string LevelProblem(const std::string& level) {
    using namespace Engine;
    std::string path = level;
    if (const size_t colon = level.find(':'); colon != std::string::npos) {
        // For "Main:3" the table is "Main" and the index 3. A negative or non-numeric index gives
        // no value and is reported before a missing table.
        const auto index = CommandLine::ParseInteger(std::string_view(level).substr(colon + 1), 0, std::numeric_limits<int>::max());
        auto table = LevelTable::Load(level.substr(0, colon));
        if (!index) return fmt::format("\"{}\": expected <table>:<index> with an index of 0 or more", level);
        if (!table) return fmt::format("there is no level table \"{}\" that could be loaded", level.substr(0, colon));
        if (table->Entries().empty()) return fmt::format("the level table \"{}\" has no levels", level.substr(0, colon));
        // The lookup needs at least one entry, which is why the empty table is turned away first.
        // The given index goes through GetActualLevelIndex and is not used directly.
        path = table->Entries()[size_t(table->GetActualLevelIndex(*index))].loadPath;
    }
    if (std::string problem = Resources::PathProblem(path); !problem.empty()) return problem;
    const auto file = Resources::FileFor(path, ".json");
    std::error_code ec;
    // With the error code overload a failing file system query does not throw; it counts as a file
    // that does not exist.
    if (!std::filesystem::exists(file, ec)) return fmt::format("there is no level \"{}\" ({} does not exist)", path, file.string());
    auto levelTemplate = Resources::Load<Template>(path);
    if (!levelTemplate) return fmt::format("the level {} could not be loaded (see the error above)", file.string());
    if (!levelTemplate->Root() || !levelTemplate->Root()->GetComponent<Level>())
        return fmt::format("{} is not a level template: its root has no Level", file.string());
    return {};
}

}  // namespace Tanglet::Author
