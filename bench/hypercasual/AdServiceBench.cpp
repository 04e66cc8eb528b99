// The ad service's own share of the framework's frame, AdService::ManualUpdate
// (load countdowns, the once-a-second poll, a pending banner hide), while idle
// (an interstitial loaded) and while loading (a request out that has not been
// answered); and the mediation stand-in's per-frame step beside it. The
// stand-in's step includes what the simulated network does: a shown banner
// earns an impression every 30 s, which makes its records then.

#include "bench/AllocationCounter.h"

#include "hypercasual/AdService.h"
#include "hypercasual/FileWriter.h"
#include "hypercasual/SystemService.h"
#include "hypercasual/firebase/FirebaseWrapper.h"

#include "sdk/common/Journal.h"
#include "sdk/common/Reachability.h"
#include "sdk/mediation/MediationSdk.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

namespace {

using namespace Brindle::HyperCasual;
using Sdk::Mediation::MediationSdk;
constexpr float kFrame = 1.0f / 60.0f;

// A running service world in one of two held states. With loaded true a request is answered after
// 0.2 s; with false the latency is 1e9 s, so the request stays out for the whole measurement.
class AdWorld {
public:
    explicit AdWorld(bool loaded) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tanglet-adbench-XXXXXX").string();
        // mkdtemp replaces the six X's inside the string's own buffer, so the folder name is taken
        // after the call.
        if (::mkdtemp(pattern.data())) _folder = pattern;
        Engine::Log::SetEcho(false);
        _app.SetPersistentDataPath(_folder.string());
        _previous = Engine::Application::SetCurrent(&_app);
        Sdk::SetInternetReachable(true);
        _runtime = std::make_unique<Engine::Runtime>();
        sdk = &MediationSdk::Current();
        auto& s = sdk->Settings();
        s.initDelay = 0.1f;
        s.fillRate = 1;
        s.loadLatency = loaded ? 0.2f : 1e9f;
        s.loadLatencyJitter = 0;
        _firebase = std::make_unique<Brindle::FirebaseWrapper>(_writer, (_folder / "cache.json").string());
        auto* services = new Engine::GameObject("Services");
        _hub = &services->AddComponent<SystemService>();
        ads = &services->AddComponent<AdService>();
        _hub->adService = ads;
        _hub->StartTask(ads->CoStart(*_hub, *_firebase));
        sdk->SetSdkKey("bench-key");
        sdk->InitializeSdk();
        // Runs at most 600 frames, 10 s of simulated time. The loaded case stops as soon as the
        // interstitial is ready; the loading case has no such signal, so it waits for the keys and
        // for at least 121 frames, about 2 s, well past the 0.1 s init delay.
        for (int i = 0; i < 600 && !(loaded ? ads->InterstitialReady() : ads->Keys() && i > 120); ++i) _runtime->Frame(kFrame);
    }
    // The runtime goes first because its start-up task was handed the wrapper. The journal is
    // flushed before its folder is deleted, and the previous application is put back before _app
    // is destroyed.
    ~AdWorld() {
        _runtime.reset();
        _firebase.reset();
        Sdk::Journal::FlushAll();
        Engine::Application::SetCurrent(_previous);
        std::error_code ec;
        std::filesystem::remove_all(_folder, ec);
    }

    AdService* ads = nullptr;
    MediationSdk* sdk = nullptr;

private:
    std::filesystem::path _folder;
    Engine::Application _app;
    Engine::Application* _previous = nullptr;
    std::unique_ptr<Engine::Runtime> _runtime;
    FileWriter _writer;
    std::unique_ptr<Brindle::FirebaseWrapper> _firebase;
    SystemService* _hub = nullptr;
};

// The subject is a template argument, so the choice is made at compile time and adds no branch to
// the timed loop.
template <bool sdkStep>
void AdFrame(benchmark::State& state, bool loaded) {
    AdWorld world(loaded);
    if (loaded != world.ads->InterstitialReady()) state.SkipWithError("the slot is not in the state to measure");
    // Both steps run here whichever one is measured.
    for (int i = 0; i < 120; ++i) {  // past a poll, so its paths have run once
        world.sdk->PollEvents();
        world.ads->ManualUpdate();
    }
    // Read after the warm-up, so that first-use allocations are not counted.
    const uint64_t before = Bench::AllocationCount();
    for (auto _ : state) {
        if constexpr (sdkStep)
            world.sdk->PollEvents();
        else
            world.ads->ManualUpdate();
    }
    // An average over the whole run: 6 allocations in 600 iterations show as 0.01.
    state.counters["allocs/frame"] =
        static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(state.iterations());
    // The label is read after the loop, so it shows the slot's state at the end of the run.
    state.SetLabel(AdService::SlotState(world.ads->InterstitialLoadTimer()));
}

void BM_AdServiceUpdateIdle(benchmark::State& state) { AdFrame<false>(state, true); }
void BM_AdServiceUpdateLoading(benchmark::State& state) { AdFrame<false>(state, false); }
void BM_MediationStandInStepIdle(benchmark::State& state) { AdFrame<true>(state, true); }
void BM_MediationStandInStepLoading(benchmark::State& state) { AdFrame<true>(state, false); }
BENCHMARK(BM_AdServiceUpdateIdle);
BENCHMARK(BM_AdServiceUpdateLoading);
BENCHMARK(BM_MediationStandInStepIdle);
BENCHMARK(BM_MediationStandInStepLoading);

}  // namespace
