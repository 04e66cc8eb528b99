// The preference store's writer killed with SIGKILL at random moments, a few
// hundred times (see KillDuringSave.h); the game's own stored files have
// their rows next to their tests.

#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"

#include "KillDuringSave.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using namespace Engine;
using EngineTest::StoredFile;

namespace {

std::string Payload(int32_t generation) {
    return std::string(1500 + generation % 700, static_cast<char>('a' + generation % 26));
}

// The child keeps one store open, as the game does, and saves after each change.
PreferenceStore& ChildStore(const fs::path& folder) {
    static PreferenceStore* store = nullptr;
    if (!store) store = new PreferenceStore(folder / PreferenceStore::FileName);
    return *store;
}

const StoredFile kPreferenceStore{
    "PreferenceStore",
    {},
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

TEST_P(KillDuringSave, LeavesTheLastSavedValueOrTheNextOne) { EngineTest::KillWhileSaving(GetParam(), 300); }

INSTANTIATE_TEST_SUITE_P(Files, KillDuringSave, ::testing::Values(kPreferenceStore),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
