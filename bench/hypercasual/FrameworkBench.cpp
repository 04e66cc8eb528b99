// The service framework's share of a frame, and the cost of one analytics
// event. The per-frame work is what the game's frame pays every frame: the
// hub's update (play time, then the ad service's load countdowns and polls)
// and the no-connection overlay's update; measured while idle (an
// interstitial loaded) and while loading (a request out, polled every
// second). The event is "br_ad_hidden" with its 7 parameters, through the
// wrapper into the analytics stand-in including its journal line, which the
// background writer puts on disk off the frame.

#include "bench/AllocationCounter.h"

#include "hypercasual/AdService.h"
#include "hypercasual/NoConnectionWindow.h"
#include "hypercasual/SystemService.h"
#include "hypercasual/firebase/FirebaseWrapper.h"
#include "hypercasual/scalability/ScalabilityAdWrapper.h"

#include "sdk/common/Journal.h"
#include "sdk/common/Reachability.h"
#include "sdk/mediation/MediationSdk.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Runtime.h"
#include "engine/render/Screen.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

namespace {

using namespace Brindle::HyperCasual;
constexpr float kStep = 1.0f / 60.0f;

// The framework started as the game starts it, in a throwaway data folder.
class FrameworkWorld {
public:
    explicit FrameworkWorld(bool loadsAnswer) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tanglet-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) _folder = pattern;
        Engine::Log::SetEcho(false);
        _app.SetPersistentDataPath(_folder.string());
        _previous = Engine::Application::SetCurrent(&_app);
        Sdk::SetInternetReachable(true);
        Engine::PreferenceStore::Open(_folder);
        _runtime = std::make_unique<Engine::Runtime>();
        Engine::Screen::SetDevice({1080, 2340, 420.0f, {0, 0, 1080, 2340}});

        auto& mediation = Sdk::Mediation::MediationSdk::Current().Settings();
        mediation.initDelay = 0.1f;
        mediation.fillRate = 1;
        mediation.loadLatency = loadsAnswer ? 0.2f : 1e9f;
        mediation.loadLatencyJitter = 0;

        auto* services = new Engine::GameObject("Services");
        hub = &services->AddComponent<SystemService>();
        ads = &services->AddComponent<AdService>();
        services->AddComponent<ScalabilityAdWrapper>();
        hub->adService = ads;
        for (int res : {1024, 2048, 4096})
            hub->resolutionSettings.urpAssets.emplace_back(std::make_shared<Engine::RenderPipelineAsset>(res, 1, 1.0f));
        auto* canvas = new Engine::GameObject("Canvas");
        window = NoConnectionWindow::Instantiate(&canvas->GetTransform());
        window->ManualStart(30);

        _runtime->Frame(kStep);
        hub->ManualStart({});
        for (int i = 0; i < 600; ++i) {
            _runtime->Frame(kStep);
            if (hub->Firebase()->AnalyticsReady() && (!loadsAnswer || ads->InterstitialReady())) break;
        }
    }
    ~FrameworkWorld() {
        _runtime.reset();
        Sdk::Journal::FlushAll();
        Engine::PreferenceStore::Close();
        Engine::Application::SetCurrent(_previous);
        std::error_code ec;
        std::filesystem::remove_all(_folder, ec);
    }

    SystemService* hub = nullptr;
    AdService* ads = nullptr;
    NoConnectionWindow* window = nullptr;

private:
    std::filesystem::path _folder;
    Engine::Application _app;
    Engine::Application* _previous = nullptr;
    std::unique_ptr<Engine::Runtime> _runtime;
};

void FrameworkFrame(benchmark::State& state, bool idle) {
    FrameworkWorld world(idle);
    if (idle && !world.ads->InterstitialReady()) state.SkipWithError("no interstitial loaded");
    for (int i = 0; i < 120; ++i) {  // settle the first poll's buffers
        world.hub->Update();
        world.window->ManualUpdate(kStep);
    }
    const uint64_t before = Bench::AllocationCount();
    for (auto _ : state) {
        world.hub->Update();
        world.window->ManualUpdate(kStep);
    }
    state.counters["allocs/frame"] =
        static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(state.iterations());
    state.counters["state"] = world.ads->InterstitialReady() ? 1 : 0;
}

void BM_FrameworkFrameIdle(benchmark::State& state) { FrameworkFrame(state, true); }
void BM_FrameworkFrameLoading(benchmark::State& state) { FrameworkFrame(state, false); }
BENCHMARK(BM_FrameworkFrameIdle);
BENCHMARK(BM_FrameworkFrameLoading);

void BM_FirebaseAddEvent7(benchmark::State& state) {
    FrameworkWorld world(false);
    Brindle::FirebaseWrapper& firebase = *world.hub->Firebase();
    if (!firebase.AnalyticsReady()) state.SkipWithError("analytics not ready");
    using Param = Brindle::FirebaseWrapper::Param;
    double playTime = 100;
    for (auto _ : state) {
        playTime += 0.5;
        firebase.AddEvent("br_ad_hidden",
                          {Param("placement", "interstitial"), Param("revenue", 0.0123), Param("click", 1),
                           Param("duration", 7.5), Param("network", "Lumen Exchange"), Param("creative", "cr-0042"),
                           Param("play_time", playTime)});
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FirebaseAddEvent7);

}  // namespace
