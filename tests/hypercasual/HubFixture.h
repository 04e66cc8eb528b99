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

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace HubTest {

inline constexpr float kStep = 1.0f / 60.0f;

struct HubFixture : ::testing::Test {
    EngineTest::TempFolder folder{"tanglet-hub"};
    Engine::Application app;
    Engine::Application* previousApp = nullptr;
    std::unique_ptr<Engine::Runtime> runtime;
    Engine::GameObject* hubObject = nullptr;
    Brindle::HyperCasual::SystemService* hub = nullptr;
    std::chrono::system_clock::time_point localNow{std::chrono::hours(24 * 365 * 50)};

    void SetUp() override {
        Engine::Log::SetEcho(false);
        app.SetPersistentDataPath((folder.Path() / "data").string());
        app.SetDeviceCulture(Engine::Culture::FromName("en-US"));
        previousApp = Engine::Application::SetCurrent(&app);
        Sdk::SimulatorSettings::UseFile(folder.Write("sim.json", SimulatorText()));
        Sdk::SetInternetReachable(true);
        Engine::PreferenceStore::Open(folder.Path() / "data");
        StartRuntime();
    }

    void TearDown() override {
        runtime.reset();
        Sdk::Journal::FlushAll();
        Engine::PreferenceStore::Close();
        Sdk::SimulatorSettings::UseFile({});
        Engine::Application::SetCurrent(previousApp);
    }

    // Fast start-up for the stand-ins; a test may write its own.
    virtual std::string SimulatorText() const {
        return R"({"analytics": {"dependencyCheckDelay": 0.1}, "review": {"requestDelay": 0.1, "autoCloseAfter": 1}})";
    }

    // A new runtime and hub over the same data folder: an app restart.
    void StartRuntime() {
        runtime.reset();
        Engine::PreferenceStore::Open(folder.Path() / "data");
        runtime = std::make_unique<Engine::Runtime>();
        Engine::Screen::SetDevice({1080, 2340, 420.0f, {0, 0, 1080, 2340}});
        hubObject = new Engine::GameObject("SystemService");
        hub = &hubObject->AddComponent<Brindle::HyperCasual::SystemService>();
        for (int res : {1024, 2048, 4096})
            hub->resolutionSettings.urpAssets.emplace_back(std::make_shared<Engine::RenderPipelineAsset>(res, 1, 1.0f));
        hub->SetLocalClock([this] { return localNow; });
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            localNow += std::chrono::microseconds(16667);
            runtime->Frame(kStep);
        }
    }
    void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }

    // Starts the hub and runs until analytics is up (no ad service: at once).
    void StartHub(std::vector<Brindle::HyperCasual::AbTestEntry> entries = {}) {
        hub->ManualStart(std::move(entries));
        for (int i = 0; i < 120 && !hub->Firebase()->AnalyticsReady(); ++i) Frames(1);
        ASSERT_TRUE(hub->Firebase()->AnalyticsReady());
    }

    std::string StoredRecord() const {
        return Engine::PreferenceStore::Current().GetString(Brindle::HyperCasual::SystemService::SaveDataKey);
    }
    void StoreRecord(const std::string& text) {
        Engine::PreferenceStore::Current().SetString(Brindle::HyperCasual::SystemService::SaveDataKey, text);
        Engine::PreferenceStore::Current().Save();
    }

    // Events that reached the analytics stand-in, oldest first.
    std::vector<Sdk::Analytics::AnalyticsSdk::LoggedEvent> Events() const {
        const auto& recent = Sdk::Analytics::AnalyticsSdk::Current().RecentEvents();
        return {recent.begin(), recent.end()};
    }
    const Sdk::Analytics::AnalyticsSdk::LoggedEvent* LastEvent(const std::string& name) const {
        const auto& recent = Sdk::Analytics::AnalyticsSdk::Current().RecentEvents();
        for (auto it = recent.rbegin(); it != recent.rend(); ++it)
            if (it->name == name) return &*it;
        return nullptr;
    }
};

// A parameter's value, for comparisons.
template <class T>
T ValueOf(const Sdk::Analytics::AnalyticsSdk::LoggedEvent& e, const std::string& name) {
    for (const auto& p : e.parameters)
        if (p && p->name == name) return std::get<T>(p->value);
    ADD_FAILURE() << "no parameter " << name << " in " << e.name;
    return T{};
}

inline std::vector<std::string> ParameterNames(const Sdk::Analytics::AnalyticsSdk::LoggedEvent& e) {
    std::vector<std::string> names;
    for (const auto& p : e.parameters) names.push_back(p ? p->name : "<none>");
    return names;
}

}  // namespace HubTest
