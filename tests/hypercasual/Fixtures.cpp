// The bodies of the framework tests' fixtures (HubFixture.h, AdTestSupport.h),
// compiled once for the folder.

#include "engine/core/FieldTraits.h"
#include "tests/hypercasual/AdTestSupport.h"
#include "tests/hypercasual/HubFixture.h"

#include "engine/core/PreferenceStore.h"
#include "engine/render/RenderPipelineAsset.h"

namespace HubTest {

// The application, data path, simulator file and preference store are set up before StartRuntime,
// so the hub is created with them in place. SimulatorText is virtual, which lets a derived fixture
// supply its own delays. The previous application is kept for TearDown.
void HubFixture::SetUp() {
    Engine::Log::SetEcho(false);
    app.SetPersistentDataPath((folder.Path() / "data").string());
    app.SetDeviceCulture(Engine::Culture::FromName("en-US"));
    previousApp = Engine::Application::SetCurrent(&app);
    Sdk::SimulatorSettings::UseFile(folder.Write("sim.json", SimulatorText()));
    Sdk::SetInternetReachable(true);
    Engine::PreferenceStore::Open(folder.Path() / "data");
    StartRuntime();
}

// The runtime goes first, while the store and the application are still there for whatever shuts
// down with it. The journal is flushed after that, so late lines are included. The previous
// application is restored last because `app` is a member that dies with the fixture.
void HubFixture::TearDown() {
    runtime.reset();
    Sdk::Journal::FlushAll();
    Engine::PreferenceStore::Close();
    Sdk::SimulatorSettings::UseFile({});
    Engine::Application::SetCurrent(previousApp);
}

// The old runtime is reset explicitly because assigning the new one would construct it before
// destroying the old, and two would exist for a moment. The hub pointers are replaced here, so a
// test must not keep copies of them across a restart. The local clock carries on from where it
// was.
void HubFixture::StartRuntime() {
    runtime.reset();
    Engine::PreferenceStore::Open(folder.Path() / "data");
    runtime = std::make_unique<Engine::Runtime>();
    Engine::Screen::SetDevice({1080, 2340, 420.0f, {0, 0, 1080, 2340}});
    hubObject = new Engine::GameObject("SystemService");
    hub = &hubObject->AddComponent<Brindle::HyperCasual::SystemService>();
    for (int res : {1024, 2048, 4096})
        hub->resolutionSettings.urpAssets.emplace_back(std::make_shared<Engine::RenderPipelineAsset>(res, 1, 1.0f));
    // Captures the fixture, not the time, so each call sees the value that Frames has advanced.
    hub->SetLocalClock([this] { return localNow; });
}

// Waits at most 120 frames, which is 2 s at 1/60 s each; the default check delay of 0.1 s takes
// about 6 of them. The loop ends early once analytics is ready.
void HubFixture::StartHub(std::vector<Brindle::HyperCasual::AbTestEntry> entries) {
    hub->ManualStart(std::move(entries));
    for (int i = 0; i < 120 && !hub->Firebase()->AnalyticsReady(); ++i) Frames(1);
    ASSERT_TRUE(hub->Firebase()->AnalyticsReady());
}

std::string HubFixture::StoredRecord() const {
    return Engine::PreferenceStore::Current().GetString(Brindle::HyperCasual::SystemService::SaveDataKey);
}

// Saving at once puts the record on disk, where a following StartRuntime reads it when it reopens
// the store.
void HubFixture::StoreRecord(const std::string& text) {
    Engine::PreferenceStore::Current().SetString(Brindle::HyperCasual::SystemService::SaveDataKey, text);
    Engine::PreferenceStore::Current().Save();
}

// Returns copies, so a list taken earlier can be compared with one taken after more events.
std::vector<Sdk::Analytics::AnalyticsSdk::LoggedEvent> HubFixture::Events() const {
    const auto& recent = Sdk::Analytics::AnalyticsSdk::Current().RecentEvents();
    return {recent.begin(), recent.end()};
}

// Walks backwards to find the newest match, or null if there is none. The pointer refers to the
// entry itself, so it must not be used once that entry is gone.
const Sdk::Analytics::AnalyticsSdk::LoggedEvent* HubFixture::LastEvent(const std::string& name) const {
    const auto& recent = Sdk::Analytics::AnalyticsSdk::Current().RecentEvents();
    for (auto it = recent.rbegin(); it != recent.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

std::vector<std::string> ParameterNames(const Sdk::Analytics::AnalyticsSdk::LoggedEvent& e) {
    std::vector<std::string> names;
    for (const auto& p : e.parameters) names.push_back(p ? p->name : "<none>");
    return names;
}

}  // namespace HubTest

namespace AdTest {

void AdFixture::SetUp() {
    previousApp = Engine::Application::SetCurrent(&app);
    app.SetPersistentDataPath(temp.Path().string());
    Engine::Log::SetEcho(false);
    runtimePtr = std::make_unique<Engine::Runtime>();
    Build();
}

// The wrapper is released before the runtime it worked in. Reachability is set back to true
// because a test may have switched it off, and the echo because SetUp turned it off.
void AdFixture::TearDown() {
    firebase.reset();
    runtimePtr.reset();
    Sdk::SetInternetReachable(true);
    TestKeys::Reset();
    Engine::Log::SetEcho(true);
    Engine::Application::SetCurrent(previousApp);
}

// Shared by SetUp and Restart, and needs a fresh runtime: it fetches the SDK again and creates new
// service objects, so pointers from before a restart are stale.
void AdFixture::Build() {
    Engine::Time::SetTargetFrameRate(60);
    Engine::Screen::SetDevice({1080, 1920, 420, Engine::Rect{0, 0, 1080, 1920}});
    Engine::UI::UiSystem::Current().SetScreenSize({1080, 1920});
    sdk = &MediationSdk::Current();
    // Works on a copy, so settings not named here keep their values, and Configure applies the
    // whole set at once.
    Sdk::Mediation::MediationSettings s = sdk->Settings();
    s.initDelay = 0.5f;
    s.loadLatency = 0.5f;
    // Without jitter a load takes the same 0.5 s each time, which the fixed waits of the tests
    // count on.
    s.loadLatencyJitter = 0;
    s.fillRate = 1;
    s.closeDelay = 3;
    s.rewardedDuration = 6;
    s.countryCode = "US";
    s.hasUserConsent = false;
    s.consentDialogState = 2;
    s.bannerRevenue = 0;  // cases that look at banner revenue set it
    sdk->Configure(s);
    // Emptied so that a restarted world does not show operations from the one before.
    journal.clear();
    sdk->SetJournal([this](std::string_view op, Engine::Json) { journal.emplace_back(op); });
    AnalyticsSdk::Current().Settings().dependencyCheckDelay = 0.1f;

    firebase = std::make_unique<Brindle::FirebaseWrapper>(writer, (temp.Path() / "cache.json").string());
    firebase->Initialize(false, false);
    firebase->SetUserProperty({});
    services = new Engine::GameObject("Services");
    hub = &services->AddComponent<SystemService>();
    ads = &services->AddComponent<AdService>();
    hub->adService = ads;
}

// The change runs while neither wrapper nor runtime exists, for instance to edit files between two
// launches. Settings that Build assigns are overwritten afterwards, so they cannot be altered this
// way.
void AdFixture::Restart(const std::function<void()>& change) {
    firebase.reset();
    runtimePtr.reset();
    change();
    runtimePtr = std::make_unique<Engine::Runtime>();
    Build();
}

// The ad service starts before the SDK is initialized and has to wait for it. The limits of 2 s
// and 3 s leave room over the 0.5 s initialization and 0.5 s load; pass false to act before the
// first ad is ready.
void AdFixture::Start(bool waitForFirstLoad) {
    hub->StartTask(ads->CoStart(*hub, *firebase));
    InitializeSdk();
    ASSERT_TRUE(RunUntil([&] { return ads->Keys() != nullptr; }, 2));
    if (waitForFirstLoad) {
        ASSERT_TRUE(RunUntil([&] { return ads->InterstitialReady(); }, 3));
    }
}

// Press and release come with no frame between them.
void AdFixture::Tap(Engine::Vector2 p) {
    auto& events = Engine::UI::EventSystem::Current();
    events.PointerDown(p);
    events.PointerUp(p);
}

void AdFixture::TapCard() {
    auto rect = sdk->AdCardRect();
    ASSERT_TRUE(rect.has_value());
    Tap(rect->Center());
}

void AdFixture::TapClose() {
    auto rect = sdk->AdCloseButtonRect();
    ASSERT_TRUE(rect.has_value()) << "no close button on screen";
    Tap(rect->Center());
}

void AdFixture::ShowAndClose() {
    auto task = hub->StartTask(ads->CoShowInterstitial());
    // Just over the 3 s close delay set in Build; with a shorter run TapClose would find no
    // button. The 0.1 s afterwards lets the coroutine finish. An interstitial must already be
    // loaded.
    Run(3.2f);
    TapClose();
    Run(0.1f);
    ASSERT_FALSE(runtime().Tasks().IsRunning(task));
}

std::vector<std::string> AdFixture::EventNames() const {
    std::vector<std::string> names;
    for (const auto& e : AnalyticsSdk::Current().RecentEvents()) names.push_back(e.name);
    return names;
}

std::vector<AnalyticsSdk::LoggedEvent> AdFixture::Events(const std::string& name) const {
    std::vector<AnalyticsSdk::LoggedEvent> out;
    for (const auto& e : AnalyticsSdk::Current().RecentEvents())
        if (e.name == name) out.push_back(e);
    return out;
}

}  // namespace AdTest
