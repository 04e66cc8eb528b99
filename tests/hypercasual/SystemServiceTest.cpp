/*
 * Starts the hub from different contents of the preference store and checks the record it leaves
 * there, then what the started hub does with frames, pauses and logged exceptions. A test stores
 * its text with StoreRecord before ManualStart, because the start is what turns it into
 * hub->saveData, which is null until then. The group callback runs inside ManualStart, so it can
 * be checked with no frame in between. The last two tests leave the fixture's hub alone and build
 * the service from a scene file and from a prefab.
 */
#include "tests/hypercasual/HubFixture.h"

#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/render/QualitySettings.h"

#include <cmath>

namespace {

using namespace HubTest;
using Brindle::HyperCasual::AbTestEntry;
using Brindle::HyperCasual::SystemService;
using Engine::Json;

using SystemServiceStartTest = HubFixture;

// The start has to finish the whole job before it returns: no frame runs between ManualStart and
// the reading of the stored text.
TEST_F(SystemServiceStartTest, FirstStartMakesTheRecordDrawsGroupsAndSavesBeforeReturning) {
    int assigned = 0;
    // Each list offers a single value, so the draw has a known result: the name and the value
    // joined by an underscore, "LevelTable" and "Gimmick_50" giving "LevelTable_Gimmick_50".
    hub->ManualStart({AbTestEntry(0, "LevelTable", {"Gimmick_50"}), AbTestEntry(1, "Material", {"OutlinePink"})},
                     [&] { ++assigned; });
    EXPECT_EQ(assigned, 1);
    const Json stored = Json::parse(StoredRecord());
    std::vector<std::string> members;
    // The keys are collected in stored order, so the comparison fixes the order of the members as
    // well as their names. A member added to the record, renamed or moved has to change this list
    // too.
    for (auto it = stored.begin(); it != stored.end(); ++it) members.push_back(it.key());
    EXPECT_EQ(members, (std::vector<std::string>{"totalPlayTime", "vibrationEnabled", "soundEnabled", "testGroupAssigned",
                                                 "reviewRequested", "testGroupValues", "urpDpi", "msaa",
                                                 "interstitialCount", "rewardedCount", "bannerCount", "firstOpenTime"}));
    EXPECT_EQ(stored["testGroupAssigned"], true);
    EXPECT_EQ(stored["testGroupValues"], (Json{"LevelTable_Gimmick_50", "Material_OutlinePink"}));
    EXPECT_EQ(stored["vibrationEnabled"], true);
    EXPECT_EQ(stored["msaa"], 1);
    EXPECT_NEAR(stored["urpDpi"].get<double>(), 250.0, 0.01);
    EXPECT_FALSE(stored["firstOpenTime"].get<std::string>().empty());
}

TEST_F(SystemServiceStartTest, StoredRecordIsRepairedAndUndrawnGroupsAreDrawn) {
    // The zeros for urpDpi and msaa are the values to be repaired; the other members must come
    // through untouched. The text "then" shows that firstOpenTime is kept as it stands even when
    // it is no date.
    StoreRecord(R"({"totalPlayTime": 12.5, "vibrationEnabled": false, "testGroupAssigned": false, "urpDpi": 0, "msaa": 0,
                    "interstitialCount": 3, "firstOpenTime": "then"})");
    int assigned = 0;
    // A record exists, but its testGroupAssigned is false, and that flag decides: the groups are
    // drawn and the callback runs once.
    hub->ManualStart({AbTestEntry(0, "Data", {"1"})}, [&] { ++assigned; });
    ASSERT_TRUE(hub->saveData);
    EXPECT_EQ(hub->saveData->msaa, 1);
    EXPECT_NEAR(hub->saveData->urpDpi, 250.0f, 0.01f);
    EXPECT_DOUBLE_EQ(hub->TotalPlayTime(), 12.5);
    EXPECT_FALSE(hub->VibrationEnabled());
    EXPECT_EQ(hub->saveData->interstitialCount, 3);
    EXPECT_EQ(hub->saveData->firstOpenTime, "then");
    EXPECT_EQ(assigned, 1);
    EXPECT_EQ(hub->GetTestGroupRawValue(0), "Data_1");
}

TEST_F(SystemServiceStartTest, AssignedRecordKeepsItsGroupsAndDoesNotCallBack) {
    // The stored "Data_2" is not among the values offered below, so a new draw would show up as
    // "Data_1".
    StoreRecord(R"({"testGroupAssigned": true, "testGroupValues": ["Data_2"], "urpDpi": 250, "msaa": 2})");
    int assigned = 0;
    hub->ManualStart({AbTestEntry(0, "Data", {"1"})}, [&] { ++assigned; });
    EXPECT_EQ(assigned, 0);
    EXPECT_EQ(hub->GetTestGroupRawValue(0), "Data_2");
    // An msaa of 2 stays, whereas the 0 in the test above was replaced by 1.
    EXPECT_EQ(hub->saveData->msaa, 2);
}

TEST_F(SystemServiceStartTest, DamagedRecordIsKeptAsideInTheStoreAndReplacedByANewOne) {
    // Four ways to be unusable: text that is no JSON, valid JSON that is an array or null instead
    // of an object, and a good object with more text behind it. The last must not be accepted for
    // its readable first part.
    for (const char* damaged : {"{not json", "[1,2]", "null", "{\"msaa\": 2} trailing"}) {
        StartRuntime();
        StoreRecord(damaged);
        // Made anew in each round and just before the start, so the messages checked below belong
        // to this text alone.
        Engine::LogCapture log;
        hub->ManualStart({});
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Exception, SystemService::SaveDataKey)) << damaged;
        EXPECT_DOUBLE_EQ(hub->TotalPlayTime(), 0) << damaged;
        EXPECT_FALSE(hub->saveData->firstOpenTime.empty()) << damaged;
        // The first start saved the new record over the damaged text, which
        // stays whole under its own key in the same store.
        EXPECT_NO_THROW(Json::parse(StoredRecord())) << damaged;
        // The end of the key is not known here, so the copy is looked up by its prefix. Exactly
        // one must be found, holding the damaged text unchanged, and the log must name its full
        // key so that it can be found again.
        std::vector<std::string> aside;
        for (const std::string& key : Engine::PreferenceStore::Current().Keys())
            if (key.starts_with(std::string(SystemService::SaveDataKey) + ".damaged-")) aside.push_back(key);
        ASSERT_EQ(aside.size(), 1u) << damaged;
        EXPECT_EQ(Engine::PreferenceStore::Current().GetString(aside[0], ""), damaged);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Exception, aside[0])) << damaged;
        // Takes the copy out of the store so that it cannot be counted in the next round, which
        // expects one again.
        Engine::PreferenceStore::Current().DeleteKey(aside[0]);
    }
}

TEST_F(SystemServiceStartTest, AMistypedOrNullMemberTakesItsDefaultAndTheOthersStay) {
    // Four members are bad: null for a flag, text for a number, 17 for a text, and 1e3, which JSON
    // reads as a floating-point number although its value is whole, so it is not accepted as a
    // count.
    StoreRecord(R"({"totalPlayTime": 3600.5, "vibrationEnabled": null, "testGroupAssigned": true,
                    "reviewRequested": true, "testGroupValues": ["LevelTable_Hard_50"], "urpDpi": "high", "msaa": 2,
                    "interstitialCount": 1e3, "rewardedCount": 4, "firstOpenTime": 17})");
    Engine::LogCapture log;
    int assigned = 0;
    hub->ManualStart({AbTestEntry(0, "LevelTable", {"Gimmick_50"})}, [&] { ++assigned; });
    ASSERT_TRUE(hub->saveData);
    const auto& record = *hub->saveData;
    // Kept: the groups are not drawn again, the review stays asked for.
    EXPECT_EQ(assigned, 0);
    // A new draw could only have given "LevelTable_Gimmick_50", so this value proves that the
    // stored group was kept.
    EXPECT_EQ(hub->GetTestGroupRawValue(0), "LevelTable_Hard_50");
    EXPECT_TRUE(record.reviewRequested);
    EXPECT_DOUBLE_EQ(record.totalPlayTime, 3600.5);
    EXPECT_EQ(record.msaa, 2);
    EXPECT_EQ(record.rewardedCount, 4);
    // Defaults for the bad ones, each named once.
    EXPECT_TRUE(record.vibrationEnabled);
    EXPECT_NEAR(record.urpDpi, 250.0f, 0.01f);
    EXPECT_EQ(record.interstitialCount, 0);
    // The default is the empty text. The current time is filled in when a record is first made,
    // not when an existing one has a bad member.
    EXPECT_EQ(record.firstOpenTime, "");
    for (const char* member : {"vibrationEnabled", "urpDpi", "interstitialCount", "firstOpenTime"})
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "member \"" + std::string(member) + "\"")) << member;
    // Bad members are warnings only. An exception in the log would mean that the whole record had
    // been treated as damaged.
    EXPECT_EQ(log.Count(Engine::LogLevel::Exception), 0u);
}

TEST_F(SystemServiceStartTest, MissingRenderSettingsEndStartBeforeTheLogWatch) {
    // With no pipeline settings to choose from, ManualStart throws.
    hub->resolutionSettings.urpAssets.clear();
    EXPECT_THROW(hub->ManualStart({}), std::runtime_error);
    // Begun after the throw, so it sees only what the next line causes. A hub already listening to
    // the log would answer that exception with its "Send Error to Firebase" line; none may appear
    // after a failed start.
    Engine::LogCapture log;
    Engine::Log::Exception(std::runtime_error("after"));
    EXPECT_FALSE(log.Contains("Send Error to Firebase"));
}

using PlayTimeTest = HubFixture;

TEST_F(PlayTimeTest, CountsUnscaledTimeFromStartCappedPerFrame) {
    // Frames before the start do not count: the total checked below holds only the sixty that
    // follow ManualStart.
    Frames(30);
    EXPECT_FALSE(hub->saveData);
    hub->ManualStart({});
    // At half speed the sixty frames would add 0.5 s of scaled time; the expected 1.0 s shows that
    // unscaled time is summed.
    Engine::Time::SetTimeScale(0.5f);
    Frames(60);
    EXPECT_NEAR(hub->TotalPlayTime(), 1.0, 1e-4);
    // One frame of 5 s adds no more than MaximumDeltaTime, so time spent in the background does
    // not pass for play time.
    runtime->Frame(5.0f);  // back from the background
    EXPECT_NEAR(hub->TotalPlayTime(), 1.0 + Engine::Time::MaximumDeltaTime(), 1e-4);
}

using SuspendTest = HubFixture;

TEST_F(SuspendTest, LevelClockLeavesOutTheSuspensionFromTheFirstPause) {
    hub->ManualStart({});
    hub->OnLevelStart(false);
    const auto start = hub->levelStartTime;
    // Five seconds of play, then a suspension of 10 + 50 = 60 s. The resume moves levelStartTime
    // on by those 60 s, so the level's clock still reads 5 s. Had the repeated pause begun the
    // suspension again, the shift would be only 50 s.
    localNow += std::chrono::seconds(5);
    app.NotifyPause(true);
    localNow += std::chrono::seconds(10);
    app.NotifyPause(true);  // repeated: ignored
    localNow += std::chrono::seconds(50);
    app.NotifyPause(false);
    EXPECT_EQ(hub->levelStartTime - start, std::chrono::seconds(60));
    app.NotifyPause(false);  // a resume without a pause changes nothing
    EXPECT_EQ(hub->levelStartTime - start, std::chrono::seconds(60));
}

using ExceptionReportTest = HubFixture;

TEST_F(ExceptionReportTest, TwelveLineTraceGivesSevenSingleLinesAndTheRestJoined) {
    StartHub();
    std::string trace;
    // The third line is followed by an empty one. It must not use up a trace number, or trace7
    // would hold frame 6.
    for (int i = 1; i <= 12; ++i) trace += "at frame" + std::to_string(i) + (i == 3 ? "\n\n" : "\n");
    Engine::LogCapture log;
    hub->OnLogReceived("Boom", trace, Engine::LogLevel::Exception);
    // Only the Exception level becomes an event; the count of two at the end would be three if
    // this call were sent.
    hub->OnLogReceived("Ignored", trace, Engine::LogLevel::Error);
    const auto* e = LastEvent("br_exception");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(ParameterNames(*e), (std::vector<std::string>{"message", "trace1", "trace2", "trace3", "trace4", "trace5",
                                                            "trace6", "trace7", "trace8"}));
    EXPECT_EQ(ValueOf<std::string>(*e, "message"), "Boom");
    EXPECT_EQ(ValueOf<std::string>(*e, "trace7"), "at frame7");
    // The eighth parameter takes whatever is left, line breaks included, while the seven before it
    // hold one line each without its break.
    EXPECT_EQ(ValueOf<std::string>(*e, "trace8"), "at frame8\nat frame9\nat frame10\nat frame11\nat frame12\n");
    // The hub logs its own report at the Error level, which it does not turn into an event, so one
    // report cannot set off another.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Send Error to Firebase: Boom\n\ttrace1: at frame1\n"));
    EXPECT_EQ(Sdk::Analytics::AnalyticsSdk::Current().EventCount(), 2u);  // app open and this one
}

TEST_F(ExceptionReportTest, EveryLoggedExceptionBecomesAnEventAndTheGameGoesOn) {
    StartHub();
    // Goes through the log instead of calling OnLogReceived, so this also covers the hub's hook
    // into the log.
    Engine::Log::Exception(std::runtime_error("bad thing"));
    const auto* e = LastEvent("br_exception");
    ASSERT_NE(e, nullptr);
    EXPECT_NE(ValueOf<std::string>(*e, "message").find("bad thing"), std::string::npos);
    Frames(2);
    EXPECT_EQ(Sdk::Analytics::AnalyticsSdk::Current().RecentEvents().back().name, "br_exception");
}

}  // namespace

namespace {

using namespace HubTest;

TEST_F(HubFixture, SceneSettingsNameTheShippedRenderPipelineSettingsByPath) {
    // The pipeline settings are given as resource paths, and the loader has to turn them into the
    // three assets the service holds.
    const auto file = folder.Write("Services.json", R"({"root": {"id": 1, "name": "Services", "components": [
        {"type": "SystemService", "id": 2, "reviewRequestTimeInSeconds": 1200,
         "resolutionSettings": {"urpAssets": ["Settings/RenderPipeline/Low", "Settings/RenderPipeline/Medium",
                                              "Settings/RenderPipeline/High"],
                                "defaultUrpDpi": 250, "minVmin": 480}}]}})");
    auto services = Engine::Resources::ReadTemplateFile(file);
    ASSERT_TRUE(services);
    Engine::GameObject* made = Engine::Instantiate(*services);
    auto* loaded = made->GetComponent<Brindle::HyperCasual::SystemService>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->reviewRequestTimeInSeconds, 1200);
    ASSERT_EQ(loaded->resolutionSettings.urpAssets.size(), 3u);
    loaded->ManualStart({});
    // Of the three, the start makes the middle one current, and it still knows the path by which
    // the file named it.
    EXPECT_EQ(Engine::QualitySettings::RenderPipeline()->ResourcePath(), "Settings/RenderPipeline/Medium");
}

}  // namespace

#include "hypercasual/AdService.h"
#include "hypercasual/debug/DebugMenuBase.h"
#include "hypercasual/scalability/debug/HiddenCommand.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"

namespace {

using namespace HubTest;

TEST_F(HubFixture, ShippedServicesPrefabWiresTheFrameworkTogether) {
    Engine::UI::UiSystem::Current().SetScreenSize({1080, 2340});
    auto prefab = Engine::Resources::Load<Engine::Template>("Brindle/Prefabs/Services");
    ASSERT_TRUE(prefab);
    Engine::GameObject* services = Engine::Instantiate(*prefab);
    auto* service = services->GetComponent<Brindle::HyperCasual::SystemService>();
    ASSERT_NE(service, nullptr);
    ASSERT_TRUE(service->adService);
    ASSERT_TRUE(service->hiddenCommand);
    ASSERT_TRUE(service->canvasTransform);
    service->SetLocalClock([this] { return localNow; });
    Frames(1);
    service->ManualStart({});
    // Analytics gets ready some frames after the start. The limit of 600 frames makes a service
    // that never does so fail below instead of hanging the test.
    for (int i = 0; i < 600 && !service->Firebase()->AnalyticsReady(); ++i) Frames(1);
    EXPECT_TRUE(service->Firebase()->AnalyticsReady());

    // The hub's tap code: top-left, top-right, bottom-left, bottom-right, in
    // the screen resolution the hub has set (pointers arrive mapped into it).
    auto& events = Engine::UI::EventSystem::Current();
    // Read after the start, because the hub has lowered the resolution by then; points worked out
    // from the 1080 by 2340 set above would miss the corners. The origin is at the bottom left, so
    // h * 0.9 is near the top.
    const float w = static_cast<float>(Engine::Screen::Width()), h = static_cast<float>(Engine::Screen::Height());
    EXPECT_LT(w, 1080);
    for (Engine::Vector2 p : {Engine::Vector2{w * 0.1f, h * 0.9f}, {w * 0.9f, h * 0.9f}, {w * 0.1f, h * 0.1f}, {w * 0.9f, h * 0.1f}}) {
        // The press and its release fall in separate frames, and the next corner is not touched
        // before the release has had its frame.
        events.PointerDown(p);
        Frames(1);
        events.PointerUp(p);
        Frames(1);
    }
    // On failure the message shows the word the hidden command holds at that point.
    ASSERT_TRUE(service->debugMenu) << "word [" << service->hiddenCommand->Word() << "]";
    EXPECT_TRUE(service->debugMenu->visibleRoot->ActiveSelf());
}

}  // namespace
