// The sound manager's frame with every channel busy (4 effects fading or
// looping, two tunes cross-fading), on the silent device (our code alone) and
// on OpenAL Soft's null output (with the library's calls); and how long the
// main thread waits when a 30 s tune is decoded in the background.

#include "bench/AllocationCounter.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundWriter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "hypercasual/SoundManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

namespace {

using Brindle::HyperCasual::SoundManager;

// The tones are written on the first call only; later callers in the same process get the stored
// path. The folder stays in the temp directory afterwards, and the next process writes the files
// again.
std::filesystem::path BenchRoot() {
    static const std::filesystem::path root = [] {
        auto dir = std::filesystem::temp_directory_path() / "tanglet-bench-sound";
        std::filesystem::create_directories(dir / "Sounds");
        // One value per sample at 44100 per second: "Se" with 2 s has 88200 samples, "Long" with
        // 30 s has 1323000.
        auto tone = [&](const char* name, double hz, double seconds) {
            std::vector<float> s(static_cast<size_t>(seconds * 44100));
            for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(0.4 * std::sin(2 * M_PI * hz * i / 44100));
            std::string error;
            Engine::WriteOggVorbis(dir / "Sounds" / (std::string(name) + ".ogg"), s, 1, 44100, 0.4, error);
        };
        tone("Se", 880, 2.0);
        tone("TuneA", 220, 4.0);
        tone("TuneB", 330, 4.0);
        tone("Long", 262, 30.0);
        return dir;
    }();
    return root;
}

void BusyChannels(benchmark::State& state, Engine::AudioOutput::Kind kind) {
    Engine::AudioSystem::Configure({kind, {}});
    Engine::Runtime::Options o;
    o.assetsRoot = BenchRoot();
    Engine::Runtime rt(o);
    auto* go = new Engine::GameObject("Sound");
    // The object stays inactive while the component is added and set up, so that it is switched on
    // with its path and autoUpdate already in place.
    go->SetActive(false);
    auto& sm = go->AddComponent<SoundManager>();
    sm.assetRootPath = "Sounds";
    sm.autoUpdate = false;
    go->SetActive(true);
    sm.Preload(std::vector<std::string>{"Se", "TuneA", "TuneB"});
    // With autoUpdate off, the benchmark itself has to drive the manager. Passing 0 lets loading
    // proceed without moving game time, and waiting here keeps the decoding out of the timed loop.
    while (sm.IsAnyClipLoading({"Se", "TuneA", "TuneB"})) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        sm.ManualUpdate(0);
    }
    sm.PlayBgm("TuneA", 0, true, 0, 0);
    sm.PlayBgm("TuneB", -3, true, 1000, 1000, 1000);  // a cross-fade that lasts the whole run
    // The last argument runs through 1.0, 1.1, 1.2 and 1.3, so the four effects differ.
    for (int i = 0; i < 4; ++i) sm.PlaySe("Se", -6, true, false, 1.0f + 0.1f * i);
    for (int i = 0; i < 4; ++i) sm.StopSe(i, 1000);  // fading out slowly
    // One ordinary frame runs before the count is read, so that work done once after the starts
    // and stops is not charged to the timed frames.
    sm.ManualUpdate(1.0f / 60);
    const uint64_t before = Bench::AllocationCount();
    // The tiny step keeps the fades from ending: a length of 1000 would take 1000 * 600000 = 600
    // million frames.
    for (auto _ : state) sm.ManualUpdate(1.0f / 600000);
    // The count covers the whole process, so allocations by other threads during the loop are
    // included.
    state.counters["allocs/frame"] =
        static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(state.iterations());
}

void BM_SoundManagerFrameSilent(benchmark::State& state) { BusyChannels(state, Engine::AudioOutput::Kind::Silent); }
void BM_SoundManagerFrameOpenAlNull(benchmark::State& state) { BusyChannels(state, Engine::AudioOutput::Kind::Null); }
BENCHMARK(BM_SoundManagerFrameSilent);
BENCHMARK(BM_SoundManagerFrameOpenAlNull);

// The longest the main thread spends in one poll while a 30 s tune decodes.
void BM_AsyncDecodeMainThreadStall(benchmark::State& state) {
    Engine::AudioSystem::Configure({Engine::AudioOutput::Kind::Silent, {}});
    Engine::Runtime::Options o;
    o.assetsRoot = BenchRoot();
    Engine::Runtime rt(o);
    // These are maxima over all iterations, not averages: a single slow call sets the result.
    double worstStart = 0, worstPoll = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        auto request = Engine::LoadAudioAsync("Sounds/Long");
        worstStart = std::max(worstStart, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        for (;;) {
            t0 = std::chrono::steady_clock::now();
            const bool done = request->IsDone();
            worstPoll = std::max(worstPoll, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            if (done) break;
            // The sleep lies outside the measured poll, but it does count toward the time the
            // benchmark itself reports. The two counters are the figures for the main thread.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        benchmark::DoNotOptimize(request->Asset());
    }
    state.counters["start_ms"] = worstStart * 1e3;
    state.counters["worst_poll_ms"] = worstPoll * 1e3;
}
// The iteration count is fixed at five, as each pass waits for a load to finish.
BENCHMARK(BM_AsyncDecodeMainThreadStall)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
