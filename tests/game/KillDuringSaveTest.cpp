// The progress file's writer killed with SIGKILL at random moments, a few
// hundred times: after each kill the file loads as the record last saved or
// the one being saved, never as a damaged file or a new record, and loading
// clears what the cut save left behind.

#include "engine/core/Application.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "game/PlayData.h"

#include "tests/engine/core/KillDuringSave.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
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

// Start-up with a damaged progress file, killed at random moments: between
// the load that moves the file aside and the first save that writes a new
// one, the damaged bytes are always somewhere in the folder, whole.
TEST_F(KillDuringSave, StartUpNeverLosesADamagedProgressFile) {
    EngineTest::KillFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    kProgressFile.prepare(folder.Path());
    Engine::Log::SetEcho(false);
    std::mt19937 rng(20270103);
    std::uniform_int_distribution<int> delayMicros(0, 1500);
    const fs::path file = PlayData::FilePath();
    int killedEarly = 0;
    for (int round = 0; round < 200; ++round) {
        const std::string damaged = fmt::format("not a record, round {}", round);
        std::ofstream(file, std::ios::binary) << damaged;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PlayData record = PlayData::Load(1);
            record.AddGems(50);
            _exit(record.Save() ? 0 : 3);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFSIGNALED(status)) ++killedEarly;
        else ASSERT_EQ(WEXITSTATUS(status), 0) << "round " << round;

        int copies = 0;
        for (const auto& entry : fs::directory_iterator(folder.Path())) {
            const std::string name = entry.path().filename().string();
            if ((name == "tgplaydata" || name.starts_with("tgplaydata.damaged-")) &&
                Engine::AtomicFile::ReadAllText(entry.path()).text == damaged)
                ++copies;
        }
        ASSERT_EQ(copies, 1) << "round " << round << ": the damaged file is gone";
        for (const auto& entry : fs::directory_iterator(folder.Path())) fs::remove_all(entry.path());
    }
    Engine::Log::SetEcho(true);
    std::printf("PlayData start-up: 200 rounds, %d killed before they ended\n", killedEarly);
    EXPECT_GT(killedEarly, 0);
}

}  // namespace
}  // namespace Tanglet::Testing
