/*
 * Tests the way of an event from the wrapper's queue to the analytics SDK. Events wait until the
 * dependency check has passed and user properties have been given; then the queue goes out in
 * order and later events are sent at once. In China, or after a failed check, nothing is sent. The
 * cases step frames until the check is over and read what the SDK recorded, the log or the journal
 * file.
 */
#include "hypercasual/FileWriter.h"
#include "hypercasual/firebase/FirebaseWrapper.h"

#include "tests/hypercasual/HubFixture.h"

#include <fstream>

namespace {

using namespace HubTest;
using Brindle::FirebaseWrapper;
using Param = FirebaseWrapper::Param;
using Sdk::Analytics::AnalyticsSdk;

struct FirebaseWrapperTest : HubFixture {
    Brindle::HyperCasual::FileWriter writer;
    std::unique_ptr<FirebaseWrapper> firebase;

    void SetUp() override {
        HubFixture::SetUp();
        firebase = std::make_unique<FirebaseWrapper>(writer, (folder.Path() / "cache.json").string());
    }
    // The wrapper goes before the base fixture is torn down, the reverse of SetUp.
    void TearDown() override {
        firebase.reset();
        HubFixture::TearDown();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : Events()) names.push_back(e.name);
        return names;
    }
    // Stops after 60 frames, 1 s, without failing, so a case has to check the outcome itself.
    void RunUntilChecked() {
        for (int i = 0; i < 60 && firebase->AnalyticsInitializing(); ++i) Frames(1);
    }
};

TEST_F(FirebaseWrapperTest, QueuedEventsWaitForTheCheckAndTheUserPropertiesThenGoInOrder) {
    // Added before Initialize: the queue takes events from the moment the wrapper exists.
    firebase->AddEvent("first");
    firebase->Initialize(false, false);
    firebase->AddEvent(FirebaseWrapper::EventType::LevelStart, {Param("total_play_time", 1.5)});
    RunUntilChecked();
    EXPECT_TRUE(firebase->AnalyticsReady());
    EXPECT_TRUE(Names().empty());  // no user properties yet
    // The third event is app_open, which Initialize queues itself; that is why it lies between
    // "first" and "level_start" below.
    EXPECT_EQ(firebase->QueuedEventCount(), 3u);

    Engine::LogCapture log;
    firebase->SetUserProperty({{"test_group_0", "Data_1"}});
    EXPECT_EQ(Names(), (std::vector<std::string>{"first", "app_open", "level_start"}));
    EXPECT_TRUE(log.Contains("[FirebaseManager.UserProperty.Send]\n\ttest_group_0 = Data_1\n"));
    firebase->AddEvent("later");
    EXPECT_EQ(Names().back(), "later");

    // Once analytics is up, a changed property reaches the SDK inside the call, with no frame
    // needed.
    firebase->SetUserProperty({{"test_group_0", "Data_2"}});
    EXPECT_EQ(AnalyticsSdk::Current().UserProperties().at("test_group_0"), "Data_2");
}

TEST_F(FirebaseWrapperTest, AppOpenCarriesTheMillisecondsSinceStart) {
    // 90 frames at 60 per second give the 1500 ms expected below. The value is fixed when
    // Initialize queues the event, so frames spent on the check must not add to it.
    Frames(90);  // 1.5 s
    firebase->Initialize(false, false);
    firebase->SetUserProperty({});
    RunUntilChecked();
    const auto* open = LastEvent("app_open");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(ValueOf<int64_t>(*open, "arg"), 1500);
}

TEST_F(FirebaseWrapperTest, InChinaNothingEverReachesTheSdk) {
    Engine::LogCapture log;
    // The second argument says that the player is in China.
    firebase->Initialize(false, true);
    EXPECT_TRUE(log.Contains("FirebaseManager() IsInChina() == true. skip all."));
    EXPECT_FALSE(firebase->AnalyticsInitializing());
    // Remote config counts as ready although nothing was fetched, so code waiting for it is not
    // held up.
    EXPECT_TRUE(firebase->RemoteConfigReady());
    firebase->SetUserProperty({{"a", "b"}});
    firebase->AddEvent("dropped");
    Frames(60);
    EXPECT_EQ(AnalyticsSdk::Current().EventCount(), 0u);
    // The event is dropped, not kept for later.
    EXPECT_EQ(firebase->QueuedEventCount(), 0u);
}

TEST_F(FirebaseWrapperTest, FailedCheckKeepsTheQueueUnsentAndDropsLaterEvents) {
    // Set before Initialize, which starts the check.
    AnalyticsSdk::Current().Settings().dependencyStatus = "UnavailableMissing";
    firebase->Initialize(false, false);
    firebase->SetUserProperty({});
    Engine::LogCapture log;
    RunUntilChecked();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Firebase Dependencies error: UnavailableMissing"));
    EXPECT_TRUE(log.Contains("FirebaseApp.CheckAndFixDependenciesAsync End: time="));
    firebase->AddEvent("dropped");
    // app_open was queued before the check failed and stays there. "dropped" came afterwards and
    // is not queued, so the count is 1 and not 2.
    EXPECT_EQ(firebase->QueuedEventCount(), 1u);  // the app-open event
    EXPECT_EQ(AnalyticsSdk::Current().EventCount(), 0u);
}

TEST_F(FirebaseWrapperTest, ACheckThatCannotStartSkipsAnalytics) {
    AnalyticsSdk::Current().Settings().dependencyCheckThrows = true;
    Engine::LogCapture log;
    // The exception is caught and logged inside this call, and the states below are settled
    // without a single frame.
    firebase->Initialize(false, false);
    EXPECT_EQ(log.Count(Engine::LogLevel::Exception), 1u);
    EXPECT_FALSE(firebase->AnalyticsInitializing());
    EXPECT_FALSE(firebase->RemoteConfigInitializing());
    EXPECT_TRUE(firebase->RemoteConfigReady());
}

TEST_F(FirebaseWrapperTest, ParametersConvertByTypeAndStringsAreCutAt99Units) {
    firebase->Initialize(false, false);
    firebase->SetUserProperty({});
    RunUntilChecked();
    const std::string longText(150, 'x');
    std::string wide;
    for (int i = 0; i < 60; ++i) wide += "\xF0\x9F\x8E\x88";  // U+1F388, two UTF-16 units each
    // Forces a value type that the conversion does not handle. The parameter must keep its place
    // as an empty slot, index 5, so the count stays 7 and "ratio" does not move up.
    Param odd("odd", int64_t{1});
    odd.valueType = static_cast<Param::ValueType>(7);
    firebase->AddEvent("typed", {Param(Param::Type::LevelName, "Level_001"), Param(Param::Type::Index, 4),
                                 Param("long", longText), Param("none", static_cast<const char*>(nullptr)),
                                 Param("wide", wide), odd, Param("ratio", 0.25)});
    firebase->AddEvent("bare", {});
    const auto events = Events();
    // "bare" was added last, so "typed" is the one before it; the reference points into the local
    // copy of the events.
    const auto& typed = events[events.size() - 2];
    ASSERT_EQ(typed.parameters.size(), 7u);
    EXPECT_EQ(ValueOf<std::string>(typed, "level_name"), "Level_001");
    EXPECT_EQ(ValueOf<int64_t>(typed, "index"), 4);
    EXPECT_EQ(ValueOf<std::string>(typed, "long"), std::string(99, 'x'));
    // A null text arrives as an empty string, not as an empty slot.
    EXPECT_EQ(ValueOf<std::string>(typed, "none"), "");
    // Each character takes two units, so 99 units would end in the middle of the 50th. The cut
    // falls back to 49 whole characters, 98 units, which are 49 * 4 = 196 bytes of UTF-8.
    EXPECT_EQ(ValueOf<std::string>(typed, "wide").size(), 49u * 4);  // a pair is never split
    EXPECT_FALSE(typed.parameters[5].has_value());
    EXPECT_DOUBLE_EQ(ValueOf<double>(typed, "ratio"), 0.25);
    EXPECT_EQ(events.back().name, "bare");
    EXPECT_TRUE(events.back().parameters.empty());
}

TEST_F(FirebaseWrapperTest, ErrorEventCarriesItsMessage) {
    firebase->Initialize(false, false);
    firebase->SetUserProperty({});
    RunUntilChecked();
    // The message travels as the "arg" parameter, the same name app_open uses for its
    // milliseconds.
    firebase->AddErrorEvent("AddService.InterstitialDisplayFailed");
    const auto* e = LastEvent("br_error");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(ValueOf<std::string>(*e, "arg"), "AddService.InterstitialDisplayFailed");
}

TEST_F(FirebaseWrapperTest, EventsAreJournaledWithTypedValues) {
    firebase->Initialize(false, false);
    firebase->SetUserProperty({{"test_group_0", "Data_1"}});
    RunUntilChecked();
    firebase->AddEvent(FirebaseWrapper::EventType::LevelEnd,
                       {Param("level_time", 12.5), Param("total_Income", 0), Param("placement", "interstitial")});
    // Writes out pending journal lines, which might otherwise not be in the file when it is read.
    Sdk::Journal::FlushAll();
    std::ifstream in(folder.Path() / "data" / "sdk" / "analytics.jsonl");
    std::vector<Engine::Json> lines;
    // Each line is a JSON object of its own, so the file is parsed line by line.
    for (std::string line; std::getline(in, line);) lines.push_back(Engine::Json::parse(line));
    ASSERT_FALSE(lines.empty());
    const Engine::Json& last = lines.back();
    EXPECT_EQ(last["op"], "logEvent");
    EXPECT_EQ(last["name"], "level_end");
    EXPECT_EQ(last["params"][0], (Engine::Json{{"name", "level_time"}, {"type", "double"}, {"value", 12.5}}));
    // The type comes from the argument's C++ type, not its value: a plain 0 is journaled as "int",
    // while 12.5 above is "double".
    EXPECT_EQ(last["params"][1], (Engine::Json{{"name", "total_Income"}, {"type", "int"}, {"value", 0}}));
    EXPECT_EQ(last["params"][2]["type"], "string");
    bool sawProperty = false;
    // Property lines come before the last event, so the whole file is searched and one match is
    // enough.
    for (const auto& l : lines) sawProperty |= l["op"] == "setUserProperty" && l["value"] == "Data_1";
    EXPECT_TRUE(sawProperty);
}

}  // namespace
