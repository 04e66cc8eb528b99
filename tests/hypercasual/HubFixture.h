#pragma once
// A headless world for the service hub: a fresh data folder and preference
// store, a runtime with a 1080 x 2340 phone at 420 dpi, the hub on an object
// with three render pipeline settings (shadow maps 1024, 2048, 4096) and a
// local clock the test moves by hand. Frames run at a fixed 1/60 s.

#include "hypercasual/SystemService.h"
#include "hypercasual/firebase/FirebaseWrapper.h"

#include "sdk/analytics/AnalyticsSdk.h"
#include "sdk/common/Journal.h"
#include "sdk/common/Reachability.h"
#include "sdk/common/SimulatorSettings.h"

#include "tests/engine/core/TempFolder.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Runtime.h"
#include "engine/render/Screen.h"
#include "tests/hypercasual/FrameStep.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace HubTest {

struct HubFixture : ::testing::Test {
    EngineTest::TempFolder folder{"tanglet-hub"};
    Engine::Application app;
    Engine::Application* previousApp = nullptr;
    std::unique_ptr<Engine::Runtime> runtime;
    Engine::GameObject* hubObject = nullptr;
    Brindle::HyperCasual::SystemService* hub = nullptr;
    std::chrono::system_clock::time_point localNow{std::chrono::hours(24 * 365 * 50)};

    void SetUp() override;
    void TearDown() override;

    // Fast start-up for the stand-ins; a test may write its own.
    virtual std::string SimulatorText() const {
        return R"({"analytics": {"dependencyCheckDelay": 0.1}, "review": {"requestDelay": 0.1, "autoCloseAfter": 1}})";
    }

    // A new runtime and hub over the same data folder: an app restart.
    void StartRuntime();

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            localNow += std::chrono::microseconds(16667);
            runtime->Frame(kStep);
        }
    }
    void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }

    // Starts the hub and runs until analytics is up (no ad service: at once).
    void StartHub(std::vector<Brindle::HyperCasual::AbTestEntry> entries = {});

    std::string StoredRecord() const;
    void StoreRecord(const std::string& text);

    // Events that reached the analytics stand-in, oldest first.
    std::vector<Sdk::Analytics::AnalyticsSdk::LoggedEvent> Events() const;
    const Sdk::Analytics::AnalyticsSdk::LoggedEvent* LastEvent(const std::string& name) const;
};

// A parameter's value, for comparisons.
template <class T>
T ValueOf(const Sdk::Analytics::AnalyticsSdk::LoggedEvent& e, const std::string& name) {
    for (const auto& p : e.parameters)
        if (p && p->name == name) return std::get<T>(p->value);
    ADD_FAILURE() << "no parameter " << name << " in " << e.name;
    return T{};
}

std::vector<std::string> ParameterNames(const Sdk::Analytics::AnalyticsSdk::LoggedEvent& e);

}  // namespace HubTest
