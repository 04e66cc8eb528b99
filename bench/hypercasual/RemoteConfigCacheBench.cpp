// Loading the remote-config cache file at the analytics wrapper's
// construction, for a table of N distinct keys: the time per load should
// grow with the file's size, not with its square.

#include "hypercasual/FileWriter.h"
#include "hypercasual/firebase/FirebaseWrapper.h"

#include "engine/core/Application.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// One iteration covers the wrapper's construction, which reads the cache, and its destruction. The
// file is written once beforehand, so the cost of writing it stays out of the figure.
void BM_RemoteConfigCacheLoad(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tanglet-cachebench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path folder = pattern;
    Engine::Log::SetEcho(false);
    Engine::Application app;
    app.SetPersistentDataPath(folder.string());
    Engine::Application* previous = Engine::Application::SetCurrent(&app);

    std::string text = R"({"overrideEnabled": false, "items": [)";
    // The comma goes before each item but the first, which keeps the array valid JSON; the index
    // in the key makes all keys distinct.
    for (int64_t i = 0; i < state.range(0); ++i)
        text += (i ? "," : "") + std::string(R"({"key": "key_)") + std::to_string(i) + R"(", "stringValue": "30"})";
    text += "]}";
    // After a failed write the timed loop runs no iterations, but the clean-up below still
    // happens.
    if (!Engine::AtomicFile::WriteAllText(Brindle::FirebaseWrapper::MakeDefaultCachePath(), text))
        state.SkipWithError("cannot write the cache file");

    Brindle::HyperCasual::FileWriter writer;
    for (auto _ : state) {
        Brindle::FirebaseWrapper wrapper(writer, std::string());
        benchmark::DoNotOptimize(wrapper.ConfigItems().size());
    }
    // Hands N to Complexity(), which fits the times of the three sizes to a growth curve.
    state.SetComplexityN(state.range(0));

    // app is a local, so the current pointer must be put back before the function returns.
    Engine::Application::SetCurrent(previous);
    Engine::Log::SetEcho(true);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_RemoteConfigCacheLoad)->Arg(100)->Arg(1000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
