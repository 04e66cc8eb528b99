// A writer killed with SIGKILL at random moments, a few hundred times: after
// each kill the file holds the last value the writer had finished saving or
// the one it was saving, never a damaged, empty or older one. One row per
// stored file; the progress file and the save record join the table when
// their writers land.

#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using namespace Engine;

namespace {

std::string Payload(int32_t generation) {
    return std::string(1500 + generation % 700, static_cast<char>('a' + generation % 26));
}

struct StoredFile {
    const char* name;
    // Saves `generation` durably in the folder; false when the save failed.
    std::function<bool(const fs::path& folder, int32_t generation)> save;
    // The generation stored in the folder (0 for none), or nullopt when the
    // file is damaged or torn; logs nothing on success.
    std::function<std::optional<int32_t>(const fs::path& folder)> read;
};

void PrintTo(const StoredFile& f, std::ostream* out) { *out << f.name; }

// The child keeps one store open, as the game does, and saves after each change.
PreferenceStore& ChildStore(const fs::path& folder) {
    static PreferenceStore* store = nullptr;
    if (!store) store = new PreferenceStore(folder / PreferenceStore::FileName);
    return *store;
}

const StoredFile kPreferenceStore{
    "PreferenceStore",
    [](const fs::path& folder, int32_t generation) {
        PreferenceStore& store = ChildStore(folder);
        store.SetInt("generation", generation);
        store.SetString("payload", Payload(generation));
        return store.Save();
    },
    [](const fs::path& folder) -> std::optional<int32_t> {
        LogCapture log;
        PreferenceStore store(folder / PreferenceStore::FileName);
        if (log.Count(LogLevel::Error) > 0) return std::nullopt;
        const int32_t generation = store.GetInt("generation");
        if (generation != 0 && store.GetString("payload") != Payload(generation)) return std::nullopt;
        return generation;
    }};

class KillDuringSave : public ::testing::TestWithParam<StoredFile> {};

TEST_P(KillDuringSave, LeavesTheLastSavedValueOrTheNextOne) {
    const StoredFile& file = GetParam();
    constexpr int kKills = 300;
    EngineTest::TempFolder folder;
    Log::SetEcho(false);
    std::mt19937 rng(20261224);
    std::uniform_int_distribution<int> delayMicros(0, 3000);
    int32_t stored = 0;  // what the file held before the round
    int killedMidSave = 0, killedBetweenSaves = 0, savesSeen = 0;
    for (int round = 0; round < kKills; ++round) {
        int acks[2];
        ASSERT_EQ(pipe2(acks, O_CLOEXEC), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(acks[0]);
            for (int32_t generation = stored + 1;; ++generation) {
                if (!file.save(folder.Path(), generation)) _exit(3);
                // Reported only once durable: a kill after this must keep it.
                if (write(acks[1], &generation, sizeof generation) != sizeof generation) _exit(4);
            }
        }
        close(acks[1]);
        // The kill lands among saves, not in the child's start-up: wait for
        // its first save to finish, then a random moment.
        int32_t acknowledged = stored, generation = 0;
        if (read(acks[0], &generation, sizeof generation) == sizeof generation) {
            acknowledged = generation;
            ++savesSeen;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

        while (read(acks[0], &generation, sizeof generation) == sizeof generation) {
            acknowledged = generation;
            ++savesSeen;
        }
        close(acks[0]);

        const std::optional<int32_t> found = file.read(folder.Path());
        ASSERT_TRUE(found) << "round " << round << ": the file is damaged";
        ASSERT_TRUE(*found == acknowledged || *found == acknowledged + 1)
            << "round " << round << ": found generation " << *found << ", the writer had saved " << acknowledged;
        (*found == acknowledged ? killedBetweenSaves : killedMidSave)++;
        stored = *found;
    }
    Log::SetEcho(true);
    std::printf("%s: %d kills, %d saves completed; %d found the save in flight done, %d the last finished one\n",
                file.name, kKills, savesSeen, killedMidSave, killedBetweenSaves);
    RecordProperty("kills", kKills);
    RecordProperty("savesCompleted", savesSeen);
    EXPECT_GT(savesSeen, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, KillDuringSave, ::testing::Values(kPreferenceStore),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
