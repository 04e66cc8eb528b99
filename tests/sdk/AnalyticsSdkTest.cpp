/*
 * Runs the simulated analytics SDK against a temporary settings file and a temporary remote config
 * server file. The fixture puts both files and its own application in place before it creates the
 * runtime, and the tests then step frames until the configured delays have passed. They follow the
 * dependency check, the event history and the remote config path from defaults through fetch to
 * activation, along with the ways a fetch can fail.
 */
#include "sdk/analytics/AnalyticsSdk.h"
#include "sdk/common/Reachability.h"
#include "sdk/common/SimulatorSettings.h"

#include "tests/engine/core/TempFolder.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

namespace {

using namespace Sdk::Analytics;

struct AnalyticsSdkTest : ::testing::Test {
    EngineTest::TempFolder folder{"tanglet-analytics"};
    Engine::Application app;
    Engine::Application* previous = nullptr;
    std::unique_ptr<Engine::Runtime> runtime;
    AnalyticsSdk* sdk = nullptr;

    void SetUp() override {
        Engine::Log::SetEcho(false);
        app.SetPersistentDataPath((folder.Path() / "data").string());
        previous = Engine::Application::SetCurrent(&app);
        Sdk::SetInternetReachable(true);
        // The values differ in type on purpose: a string, a boolean, a number and an object.
        // Config values are read back as strings, so true becomes "true", while the object is
        // reported with a warning.
        folder.Write("server.json", R"({"interval": "45", "enabled": true, "ratio": 0.5, "nested": {"a": 1}})");
        Sdk::SimulatorSettings::UseFile(folder.Write(
            "sim.json", R"({"analytics": {"dependencyCheckDelay": 0.5, "fetchLatency": 1.0, "remoteConfigServer": ")" +
                            (folder.Path() / "server.json").string() + R"("}})"));
        // Comes after the application, the reachability and the settings file, so that the SDK is
        // brought up with those already in force.
        runtime = std::make_unique<Engine::Runtime>();
        sdk = &AnalyticsSdk::Current();
    }
    void TearDown() override {
        // The runtime goes first, while the application it was created under is still the current
        // one.
        runtime.reset();
        Sdk::SimulatorSettings::UseFile({});
        Engine::Application::SetCurrent(previous);
    }
    // Adding 0.5 rounds to the nearest frame, so a product that lands just under a whole number
    // loses no frame: 0.05 s gives 3.5, cut to 3 frames.
    void Seconds(double s) { runtime->RunFrames(static_cast<int>(s * 60 + 0.5), 1.0f / 60); }
};

TEST_F(AnalyticsSdkTest, DependencyCheckAnswersOnTheMainThreadAfterItsDelay) {
    std::optional<DependencyStatus> status;
    sdk->CheckAndFixDependenciesAsync([&](DependencyStatus s) { status = s; });
    EXPECT_FALSE(status);
    Seconds(0.4);
    EXPECT_FALSE(status);
    // The check takes 0.5 s. After 24 frames (0.4 s) there is no answer, and 12 more bring it to
    // 0.6 s.
    Seconds(0.2);
    EXPECT_EQ(status, DependencyStatus::Available);
}

TEST_F(AnalyticsSdkTest, UnknownStatusNameIsReportedAndReadsAsAvailable) {
    sdk->Settings().dependencyStatus = "Sideways";
    Engine::LogCapture log;
    std::optional<DependencyStatus> status;
    sdk->CheckAndFixDependenciesAsync([&](DependencyStatus s) { status = s; });
    Seconds(1);
    EXPECT_EQ(status, DependencyStatus::Available);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "/analytics/dependencyStatus"));
}

TEST_F(AnalyticsSdkTest, RecentEventsKeepTheLastOnes) {
    for (int i = 0; i < 70; ++i) sdk->LogEvent("e" + std::to_string(i));
    EXPECT_EQ(sdk->EventCount(), 70u);
    // EventCount goes on to 70 while the list stops at its limit, dropping from the front, so the
    // newest event is at the back.
    EXPECT_EQ(sdk->RecentEvents().size(), AnalyticsSdk::RecentEventLimit);
    EXPECT_EQ(sdk->RecentEvents().back().name, "e69");
}

TEST_F(AnalyticsSdkTest, FetchThenActivateServesTheServerValuesOverTheDefaults) {
    RemoteConfig& rc = sdk->GetRemoteConfig();
    rc.SetDefaults({{"interval", "30"}, {"local", "x"}});
    EXPECT_EQ(rc.GetValue("interval").stringValue, "30");
    EXPECT_EQ(rc.GetValue("interval").source, RemoteConfig::ValueSource::DefaultValue);
    std::optional<bool> fetched, changed;
    Engine::LogCapture log;
    rc.FetchAsync([&](bool ok) { fetched = ok; });
    Seconds(0.9);
    // This asks whether the optional is still empty, not whether the fetch failed: at 0.9 s of a
    // 1.0 s latency no answer has come.
    EXPECT_FALSE(fetched);
    Seconds(0.2);
    EXPECT_EQ(fetched, true);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "/nested"));
    EXPECT_EQ(rc.GetValue("interval").stringValue, "30");  // fetched, not yet active
    rc.ActivateAsync([&](bool c) { changed = c; });
    Seconds(0.05);
    EXPECT_EQ(changed, true);
    EXPECT_EQ(rc.GetValue("interval").stringValue, "45");
    EXPECT_EQ(rc.GetValue("interval").source, RemoteConfig::ValueSource::RemoteValue);
    EXPECT_EQ(rc.GetValue("enabled").stringValue, "true");
    // Activation lays the server's values over the defaults without clearing them, so a key the
    // server lacks keeps its default.
    EXPECT_EQ(rc.GetValue("local").stringValue, "x");
    EXPECT_EQ(rc.GetValue("none").source, RemoteConfig::ValueSource::StaticValue);
}

TEST_F(AnalyticsSdkTest, FetchFailsOfflineInFaultModeAndOnADamagedServerFile) {
    RemoteConfig& rc = sdk->GetRemoteConfig();
    // Returns an optional so that a missing answer cannot pass as a failure: an empty optional
    // does not equal false. The 1.1 s covers the 1.0 s latency.
    const auto fetch = [&] {
        std::optional<bool> ok;
        rc.FetchAsync([&](bool r) { ok = r; });
        Seconds(1.1);
        return ok;
    };
    Sdk::SetInternetReachable(false);
    EXPECT_EQ(fetch(), false);
    // Each cause is taken away before the next is set, so every failure below has one reason.
    Sdk::SetInternetReachable(true);
    sdk->Settings().fetchFails = true;
    EXPECT_EQ(fetch(), false);
    sdk->Settings().fetchFails = false;
    // Replacing the file after setup is enough, because the fetch reads it anew.
    folder.Write("server.json", "{broken");
    Engine::LogCapture log;
    EXPECT_EQ(fetch(), false);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, (folder.Path() / "server.json").string()));
    EXPECT_EQ(rc.LastFetchStatus(), RemoteConfig::FetchStatus::Failure);
}

TEST_F(AnalyticsSdkTest, ShippedServerFileFetches) {
    // Points the fetch at the data file that comes with the program instead of the fixture's
    // temporary one, so a syntax error in that file fails here.
    sdk->Settings().remoteConfigServer = "Sdk/RemoteConfigServer.json";
    std::optional<bool> ok;
    sdk->GetRemoteConfig().FetchAsync([&](bool r) { ok = r; });
    Seconds(1.1);
    EXPECT_EQ(ok, true);
}

}  // namespace
