#pragma once
// A writer killed with SIGKILL at random moments, many times over: after each
// kill the file holds the last value the writer had finished saving or the
// one it was saving, never a damaged, empty or older one. Each stored file
// the game keeps gives a row: how to save a numbered generation and how to
// read it back.

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <thread>

namespace EngineTest {

struct StoredFile {
    const char* name;
    // Runs once in the parent before the first round (the data folder the
    // file lives in); may be empty.
    std::function<void(const std::filesystem::path& folder)> prepare;
    // Saves `generation` durably in the folder; false when the save failed.
    std::function<bool(const std::filesystem::path& folder, int32_t generation)> save;
    // The generation stored in the folder (0 for none), or nullopt when the
    // file is damaged or torn; logs nothing on success.
    std::function<std::optional<int32_t>(const std::filesystem::path& folder)> read;
};

inline void PrintTo(const StoredFile& f, std::ostream* out) { *out << f.name; }

// The folder the rounds write in: in memory where there is such a file
// system. A SIGKILL leaves the page cache as it was, so a disk adds nothing
// to what is checked but the cost of every save's sync.
class KillFolder {
public:
    KillFolder() {
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
        std::string pattern = (base / "tanglet-kill-XXXXXX").string();
        if (::mkdtemp(pattern.data())) _path = pattern;
    }
    ~KillFolder() {
        std::error_code ec;
        if (!_path.empty()) std::filesystem::remove_all(_path, ec);
    }
    KillFolder(const KillFolder&) = delete;
    KillFolder& operator=(const KillFolder&) = delete;
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

// Kills a child that saves generation after generation `kills` times, each
// round at a random moment after its first finished save, and checks the
// file after every kill.
inline void KillWhileSaving(const StoredFile& file, int kills) {
    KillFolder folder;
    ASSERT_FALSE(folder.Path().empty()) << "no folder to write in";
    Engine::Log::SetEcho(false);
    if (file.prepare) file.prepare(folder.Path());
    std::mt19937 rng(20261224);
    std::uniform_int_distribution<int> delayMicros(0, 3000);
    int32_t stored = 0;  // what the file held before the round
    int killedMidSave = 0, killedBetweenSaves = 0, savesSeen = 0;
    for (int round = 0; round < kills; ++round) {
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
    Engine::Log::SetEcho(true);
    std::printf("%s: %d kills, %d saves completed; %d found the save in flight done, %d the last finished one\n",
                file.name, kills, savesSeen, killedMidSave, killedBetweenSaves);
    ::testing::Test::RecordProperty("kills", kills);
    ::testing::Test::RecordProperty("savesCompleted", savesSeen);
    EXPECT_GT(savesSeen, 0);
}

}  // namespace EngineTest
