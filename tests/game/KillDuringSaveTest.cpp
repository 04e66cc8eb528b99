// The progress file's writer killed with SIGKILL at random moments, a few
// hundred times: after each kill the file loads as the record last saved or
// the one being saved, never as a damaged file or a new record, and loading
// clears what the cut save left behind.

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "game/PlayData.h"

#include "tests/engine/core/KillDuringSave.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Tanglet::Testing {
namespace {

namespace fs = std::filesystem;
using EngineTest::StoredFile;

Engine::Application& DataApp() {
    static Engine::Application app;
    return app;
}

// A record for each generation, its length changing with it, as purchases
// make the file grow.
PlayData Record(int32_t generation) {
    PlayData record;
    record.gemAmount = generation;
    record.completedLevelIndex = generation % 50;
    for (int32_t i = 0; i < generation % 40; ++i) record.unlockedFurnitureIds.push_back(generation * 7 + i);
    return record;
}

const StoredFile kProgressFile{
    "PlayData",
    [](const fs::path& folder) {
        DataApp().SetPersistentDataPath(folder.string());
        Engine::Application::SetCurrent(&DataApp());
        PlayData::ResetFilePath();
    },
    [](const fs::path&, int32_t generation) { return Record(generation).Save(); },
    [](const fs::path&) -> std::optional<int32_t> {
        Engine::LogCapture log;
        if (!fs::exists(PlayData::FilePath())) return 0;
        const PlayData record = PlayData::Load(1);
        const fs::path file = PlayData::FilePath();
        for (const auto& entry : fs::directory_iterator(file.parent_path()))
            if (entry.path().filename().string().starts_with(file.filename().string() + ".tmp-"))
                ADD_FAILURE() << "the interrupted save's temporary file stays behind: " << entry.path();
        if (log.Count(Engine::LogLevel::Exception) > 0 || !(record == Record(record.gemAmount))) return std::nullopt;
        return record.gemAmount;
    }};

class KillDuringSave : public ::testing::TestWithParam<StoredFile> {
protected:
    void TearDown() override {
        PlayData::ResetFilePath();
        Engine::Application::SetCurrent(nullptr);
    }
};

TEST_P(KillDuringSave, LeavesTheLastSavedRecordOrTheNextOne) { EngineTest::KillWhileSaving(GetParam(), 300); }

INSTANTIATE_TEST_SUITE_P(Files, KillDuringSave, ::testing::Values(kProgressFile),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Tanglet::Testing
