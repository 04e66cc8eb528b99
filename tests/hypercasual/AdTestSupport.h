#pragma once
// The ad service on the real mediation and analytics stand-ins: a hub
// component (not started, so play time reads 0) that drives the service
// every frame, the analytics wrapper ready for events, keys of a test keys
// class registered with the framework, and helpers to tap the ad on screen
// and read the analytics events back.

#include "hypercasual/AdService.h"
#include "hypercasual/FileWriter.h"
#include "hypercasual/SystemService.h"
#include "hypercasual/firebase/FirebaseWrapper.h"
#include "hypercasual/scalability/AdKeys.h"

#include "sdk/analytics/AnalyticsSdk.h"
#include "sdk/common/Reachability.h"
#include "sdk/mediation/MediationSdk.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"

#include "tests/engine/core/TempFolder.h"
#include "tests/hypercasual/FrameStep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace AdTest {

using namespace Brindle::HyperCasual;
using Sdk::Mediation::MediationSdk;
using Sdk::Analytics::AnalyticsSdk;

using HubTest::kStep;

// The ids the test keys class hands out; a case may change them before Start.
struct TestKeys {
    // These statics are shared by the whole test program, so a change lasts until Reset. Reset
    // repeats the starting values and must be kept in step with them.
    static inline std::string sdkKey = std::string(86, 'k');
    static inline std::string interstitial = "0123456789abcdef";
    static inline std::string rewarded = "fedcba9876543210";
    static inline std::string banner = "00112233aabbccdd";
    static inline std::string sessionStartToken, engagementToken, levelEndToken, levelLoopToken;
    static void Reset() {
        sessionStartToken.clear();
        engagementToken.clear();
        levelEndToken.clear();
        levelLoopToken.clear();
        sdkKey = std::string(86, 'k');
        interstitial = "0123456789abcdef";
        rewarded = "fedcba9876543210";
        banner = "00112233aabbccdd";
    }
};

class AdFixture : public ::testing::Test {
protected:
    // Declared first and so destroyed last, after the writer and the application whose data path
    // points into it.
    EngineTest::TempFolder temp{"tanglet-ads"};
    Engine::Application app;
    Engine::Application* previousApp = nullptr;
    std::unique_ptr<Engine::Runtime> runtimePtr;
    Engine::LogCapture log;
    FileWriter writer;
    std::unique_ptr<Brindle::FirebaseWrapper> firebase;
    // Build assigns these pointers anew for each runtime, so a copy taken before Restart must not
    // be used after it.
    Engine::GameObject* services = nullptr;
    SystemService* hub = nullptr;
    AdService* ads = nullptr;
    MediationSdk* sdk = nullptr;
    std::vector<std::string> journal;  // the ad stand-in's operations

    Engine::Runtime& runtime() { return *runtimePtr; }

    void SetUp() override;
    void TearDown() override;
    void Build();

    // A fresh runtime with the keys changed by `change`.
    void Restart(const std::function<void()>& change);

    void InitializeSdk() {
        sdk->SetSdkKey(TestKeys::sdkKey);
        sdk->InitializeSdk();
    }
    // Start-up through the SDK's initialization; by default until the first interstitial is ready.
    void Start(bool waitForFirstLoad = true);

    // Rounds to the nearest frame, since the float quotient can fall just below a whole number and
    // truncation would lose a frame.
    void Run(float seconds) { RunFrames(static_cast<int>(std::lround(seconds / kStep))); }
    void RunFrames(int frames) { runtime().RunFrames(frames, kStep); }
    bool RunUntil(const std::function<bool()>& condition, float seconds) {
        // The extra frame makes up for the truncation, so 2 s allows at least 120 frames.
        return runtime().RunUntil(condition, kStep, static_cast<int>(seconds / kStep) + 1);
    }
    void Offline(bool offline) { Sdk::SetInternetReachable(!offline); }

    void Tap(Engine::Vector2 p);
    void TapCard();
    void TapClose();
    // Shows the loaded interstitial and closes it once its close button is up.
    void ShowAndClose();

    std::vector<std::string> EventNames() const;
    std::vector<AnalyticsSdk::LoggedEvent> Events(const std::string& name) const;
    static std::string Str(const AnalyticsSdk::LoggedEvent& e, size_t i) {
        const auto& p = e.parameters.at(i);
        return p->name + "=" + std::get<std::string>(p->value);
    }
    static double Num(const AnalyticsSdk::LoggedEvent& e, size_t i) { return std::get<double>(e.parameters.at(i)->value); }
};

}  // namespace AdTest
