/*
 * Checks the hub's start against a stored JSON record, and then the play-time clock, the level
 * clock and the exception reports that work once it has started. Tests that need a particular
 * record write it with StoreRecord before ManualStart, because the start is what reads it. Results
 * are read either from the hub's live saveData or from the saved text, so a change to the record's
 * fields or defaults shows up here. Time is moved by hand, through frames for play time and
 * through localNow for the level clock.
 */
#include "tests/hypercasual/HubFixture.h"

#include "engine/core/Time.h"

#include <cmath>

namespace {

using namespace HubTest;
using Brindle::HyperCasual::AbTestEntry;
using Brindle::HyperCasual::SystemService;
using Engine::Json;

using SystemServiceStartTest = HubFixture;

TEST_F(SystemServiceStartTest, FirstStartMakesTheRecordDrawsGroupsAndSavesBeforeReturning) {
    int assigned = 0;
    hub->ManualStart({AbTestEntry(0, "LevelTable", {"Gimmick_50"}), AbTestEntry(1, "Material", {"OutlinePink"})},
                     [&] { ++assigned; });
    EXPECT_EQ(assigned, 1);
    // No frame has run since ManualStart, so finding a complete record here proves the save
    // happens inside the call.
    const Json stored = Json::parse(StoredRecord());
    std::vector<std::string> members;
    for (auto it = stored.begin(); it != stored.end(); ++it) members.push_back(it.key());
    // Comparing vectors pins the order of the keys as well as their names, so adding, dropping or
    // moving a saved field means changing this list.
    EXPECT_EQ(members, (std::vector<std::string>{"totalPlayTime", "vibrationEnabled", "soundEnabled", "testGroupAssigned",
                                                 "reviewRequested", "testGroupValues", "urpDpi", "msaa",
                                                 "interstitialCount", "rewardedCount", "bannerCount", "firstOpenTime"}));
    EXPECT_EQ(stored["testGroupAssigned"], true);
    // A stored group is the entry's name and the drawn variant joined by an underscore:
    // "LevelTable" with "Gimmick_50" gives "LevelTable_Gimmick_50". Each entry offers one variant,
    // so the draw has a single possible outcome.
    EXPECT_EQ(stored["testGroupValues"], (Json{"LevelTable_Gimmick_50", "Material_OutlinePink"}));
    EXPECT_EQ(stored["vibrationEnabled"], true);
    EXPECT_EQ(stored["msaa"], 1);
    EXPECT_NEAR(stored["urpDpi"].get<double>(), 250.0, 0.01);
    EXPECT_FALSE(stored["firstOpenTime"].get<std::string>().empty());
}

TEST_F(SystemServiceStartTest, StoredRecordIsRepairedAndUndrawnGroupsAreDrawn) {
    // The zeros for urpDpi and msaa count as unusable and come back as 250 and 1, while the play
    // time, the vibration switch, the count and the date must survive the repair unchanged.
    StoreRecord(R"({"totalPlayTime": 12.5, "vibrationEnabled": false, "testGroupAssigned": false, "urpDpi": 0, "msaa": 0,
                    "interstitialCount": 3, "firstOpenTime": "then"})");
    int assigned = 0;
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
    // "Data_2" is not among the variants offered below, so reading it back proves that the stored
    // group was kept and not drawn again.
    StoreRecord(R"({"testGroupAssigned": true, "testGroupValues": ["Data_2"], "urpDpi": 250, "msaa": 2})");
    int assigned = 0;
    hub->ManualStart({AbTestEntry(0, "Data", {"1"})}, [&] { ++assigned; });
    EXPECT_EQ(assigned, 0);
    EXPECT_EQ(hub->GetTestGroupRawValue(0), "Data_2");
    EXPECT_EQ(hub->saveData->msaa, 2);
}

TEST_F(SystemServiceStartTest, DamagedRecordIsReportedAndReplacedByANewOne) {
    // Three kinds of damage: text that does not parse, a field of the wrong type, and valid JSON
    // that is not an object.
    for (const char* damaged : {"{not json", R"({"totalPlayTime": "long"})", "[1,2]"}) {
        StartRuntime();
        StoreRecord(damaged);
        // The capture has to exist before ManualStart, since the damage is reported during that
        // call.
        Engine::LogCapture log;
        hub->ManualStart({});
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Exception, SystemService::SaveDataKey)) << damaged;
        EXPECT_DOUBLE_EQ(hub->TotalPlayTime(), 0) << damaged;
        EXPECT_FALSE(hub->saveData->firstOpenTime.empty()) << damaged;
        // The first start saved the new record over the damaged text.
        EXPECT_NO_THROW(Json::parse(StoredRecord())) << damaged;
    }
}

TEST_F(SystemServiceStartTest, MissingRenderSettingsEndStartBeforeTheLogWatch) {
    // Without a render asset the start throws. The exception logged afterwards must bring no
    // report, which shows that the hub begins watching the log later in the start than it needs
    // these settings.
    hub->resolutionSettings.urpAssets.clear();
    EXPECT_THROW(hub->ManualStart({}), std::runtime_error);
    Engine::LogCapture log;
    Engine::Log::Exception(std::runtime_error("after"));
    EXPECT_FALSE(log.Contains("Send Error to Firebase"));
}

using PlayTimeTest = HubFixture;

TEST_F(PlayTimeTest, CountsUnscaledTimeFromStartCappedPerFrame) {
    // These 30 frames come before the start and must not count: the total below is 1.0 s, not 1.5
    // s.
    Frames(30);
    EXPECT_FALSE(hub->saveData);
    hub->ManualStart({});
    // At half speed, 60 frames would add only 0.5 s of scaled time, so the expected 1.0 s shows
    // that unscaled time is summed.
    Engine::Time::SetTimeScale(0.5f);
    Frames(60);
    EXPECT_NEAR(hub->TotalPlayTime(), 1.0, 1e-4);
    // A single 5 s frame adds no more than MaximumDeltaTime, so a long gap between frames does not
    // inflate the total.
    runtime->Frame(5.0f);  // back from the background
    EXPECT_NEAR(hub->TotalPlayTime(), 1.0 + Engine::Time::MaximumDeltaTime(), 1e-4);
}

using SuspendTest = HubFixture;

TEST_F(SuspendTest, LevelClockLeavesOutTheSuspensionFromTheFirstPause) {
    hub->ManualStart({});
    hub->OnLevelStart(false);
    const auto start = hub->levelStartTime;
    localNow += std::chrono::seconds(5);
    app.NotifyPause(true);
    localNow += std::chrono::seconds(10);
    app.NotifyPause(true);  // repeated: ignored
    localNow += std::chrono::seconds(50);
    app.NotifyPause(false);
    // The pause begins at 5 s and ends at 65 s, so the level start moves forward by 60 s and the
    // level still counts 5 s played. Had the repeated pause at 15 s restarted the measurement, the
    // shift would be 50 s.
    EXPECT_EQ(hub->levelStartTime - start, std::chrono::seconds(60));
    app.NotifyPause(false);  // a resume without a pause changes nothing
    EXPECT_EQ(hub->levelStartTime - start, std::chrono::seconds(60));
}

using ExceptionReportTest = HubFixture;

TEST_F(ExceptionReportTest, TwelveLineTraceGivesSevenSingleLinesAndTheRestJoined) {
    StartHub();
    std::string trace;
    // The third line is followed by an empty one. It must not take up a trace parameter, or trace7
    // would hold frame 6.
    for (int i = 1; i <= 12; ++i) trace += "at frame" + std::to_string(i) + (i == 3 ? "\n\n" : "\n");
    Engine::LogCapture log;
    hub->OnLogReceived("Boom", trace, Engine::LogLevel::Exception);
    // An Error entry makes no event, so the last event is still "Boom" and the count at the end
    // stays at two.
    hub->OnLogReceived("Ignored", trace, Engine::LogLevel::Error);
    const auto* e = LastEvent("br_exception");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(ParameterNames(*e), (std::vector<std::string>{"message", "trace1", "trace2", "trace3", "trace4", "trace5",
                                                            "trace6", "trace7", "trace8"}));
    EXPECT_EQ(ValueOf<std::string>(*e, "message"), "Boom");
    EXPECT_EQ(ValueOf<std::string>(*e, "trace7"), "at frame7");
    EXPECT_EQ(ValueOf<std::string>(*e, "trace8"), "at frame8\nat frame9\nat frame10\nat frame11\nat frame12\n");
    // The report is itself logged at Error level, which the handler passes over, so reporting does
    // not set off another report.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Send Error to Firebase: Boom\n\ttrace1: at frame1\n"));
    EXPECT_EQ(Sdk::Analytics::AnalyticsSdk::Current().EventCount(), 2u);  // app open and this one
}

TEST_F(ExceptionReportTest, EveryLoggedExceptionBecomesAnEventAndTheGameGoesOn) {
    StartHub();
    Engine::Log::Exception(std::runtime_error("bad thing"));
    const auto* e = LastEvent("br_exception");
    ASSERT_NE(e, nullptr);
    EXPECT_NE(ValueOf<std::string>(*e, "message").find("bad thing"), std::string::npos);
    // Two more frames run after the exception, and it is still the newest event: the loop goes on
    // and nothing further is sent.
    Frames(2);
    EXPECT_EQ(Sdk::Analytics::AnalyticsSdk::Current().RecentEvents().back().name, "br_exception");
}

}  // namespace
