/*
 * Times the preference store (saving after a change, opening a file, reading one value), two
 * number formats of Culture and the reachability check. The store benchmarks fill a store under
 * the temp directory before the timed loop, with the number of extra keys as the argument where
 * the size matters. DoNotOptimize takes the results so that the compiler cannot drop the calls.
 */
#include "engine/core/Application.h"
#include "engine/core/PreferenceStore.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

struct BenchFolder {
    BenchFolder() {
        std::string pattern = (fs::temp_directory_path() / "tanglet-prefs-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data()) ? pattern : fs::temp_directory_path().string();
    }
    ~BenchFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// The service record is the store's biggest value: about 400 bytes of JSON.
const std::string kSaveRecord =
    R"({"totalPlayTime":1234.5678,"vibrationEnabled":true,"soundEnabled":true,"testGroupAssigned":true,)"
    R"("reviewRequested":false,"testGroupValues":["A","B","C"],"urpDpi":250.0,"msaa":1,"interstitialCount":17,)"
    R"("rewardedCount":0,"bannerCount":0,"firstOpenTime":"1/2/2025 3:04:05 PM"})";

// Save after a change, as the service hub does: dominated by the two fsyncs.
void BM_PreferenceStoreSetAndSave(benchmark::State& state) {
    // The folder is declared before the store, so the store is destroyed first and the folder is
    // removed only after it.
    BenchFolder folder;
    Engine::PreferenceStore store(folder.path / "prefs.json");
    for (int i = 0; i < state.range(0); ++i) store.SetInt("key" + std::to_string(i), i);
    int32_t level = 0;
    for (auto _ : state) {
        store.SetString("Brindle.HyperCasual.SystemService.SaveData", kSaveRecord);
        // The record is the same text on each pass; the rising level is what gives every Save a
        // changed value. With the two keys set here, the store holds 4 entries for Arg(2) and 202
        // for Arg(200).
        store.SetInt("tg_level_index", ++level);
        benchmark::DoNotOptimize(store.Save());
    }
}
BENCHMARK(BM_PreferenceStoreSetAndSave)->Arg(2)->Arg(200)->Unit(benchmark::kMicrosecond);

// Loading at start-up: read, parse, check every entry.
void BM_PreferenceStoreOpen(benchmark::State& state) {
    BenchFolder folder;
    {
        // The filling store ends with this block, so that it is gone before the timed loop opens
        // the same path. It holds 3 entries for Arg(2) and 201 for Arg(200).
        Engine::PreferenceStore store(folder.path / "prefs.json");
        for (int i = 0; i < state.range(0); ++i) store.SetInt("key" + std::to_string(i), i);
        store.SetString("Brindle.HyperCasual.SystemService.SaveData", kSaveRecord);
    }
    for (auto _ : state) {
        Engine::PreferenceStore store(folder.path / "prefs.json");
        // "key0" is written for both arguments, so the lookup finds an entry in either case.
        benchmark::DoNotOptimize(store.GetInt("key0"));
    }
}
BENCHMARK(BM_PreferenceStoreOpen)->Arg(2)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_PreferenceStoreGetInt(benchmark::State& state) {
    BenchFolder folder;
    Engine::PreferenceStore store(folder.path / "prefs.json");
    // The store is filled to 201 entries, so the timed lookup has to find its key among many
    // others.
    for (int i = 0; i < 200; ++i) store.SetInt("key" + std::to_string(i), i);
    store.SetInt("tg_level_index", 7);
    for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("tg_level_index"));
    store.DeleteAll();
}
BENCHMARK(BM_PreferenceStoreGetInt);

void BM_CultureFormatFixed(benchmark::State& state) {
    const Engine::Culture culture = Engine::Culture::FromName("en-US");
    double value = 16.666666666666668;
    for (auto _ : state) {
        benchmark::DoNotOptimize(culture.FormatFixed(value, 2));
        // The value moves on each pass so that the input is not a constant. With two decimals the
        // text changes about every tenth pass: 16.6667 gives 16.67, and nine steps later 16.6757
        // gives 16.68.
        value += 0.001;
    }
}
BENCHMARK(BM_CultureFormatFixed);

void BM_CultureFormatGeneral(benchmark::State& state) {
    // German writes a decimal comma, so this case covers a separator other than the point of en-US
    // above.
    const Engine::Culture culture = Engine::Culture::FromName("de-DE");
    double value = 0.016666666666666666;
    for (auto _ : state) {
        benchmark::DoNotOptimize(culture.FormatGeneral(value));
        value += 0.001;
    }
}
BENCHMARK(BM_CultureFormatGeneral);

// The no-connection overlay asks once a second, the ad service per load try.
void BM_DetectReachability(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Engine::Application::DetectReachability());
}
BENCHMARK(BM_DetectReachability)->Unit(benchmark::kMicrosecond);

}  // namespace
