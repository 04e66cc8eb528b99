/*
 * Checks the journal, the simulator settings and the program options by writing real files and
 * reading them back. Most tests run on a fixture that gives each one a temporary folder and an
 * application of its own. Journal tests write through the shared writer, call FlushAll and then
 * parse the lines from disk. Settings tests select a file with UseFile and then ask for a section,
 * the seed or a random stream. The current application, the selected settings file and the journal
 * writer outlive a single test, so the first two are put back and the writer's drop counter is
 * compared by difference.
 */
#include "engine/core/FieldTraits.h"
#include "sdk/common/Journal.h"
#include "sdk/common/ProgramOptions.h"
#include "sdk/common/Reachability.h"
#include "sdk/common/SimulatorSettings.h"

#include "tests/engine/core/TempFolder.h"

#include "engine/core/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Engine::Json;

// A file that cannot be opened gives an empty vector, so a missing journal shows up as a wrong
// line count.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The folder is declared before the application, so it is built first and destroyed last.
struct SdkCommonFixture : ::testing::Test {
    EngineTest::TempFolder folder{"tanglet-sdk"};
    Engine::Application app;
    Engine::Application* previousApp = nullptr;

    void SetUp() override {
        Engine::Log::SetEcho(false);
        // The data path is set before the application becomes current, so code that asks the
        // current application finds the test's folder.
        app.SetPersistentDataPath((folder.Path() / "data").string());
        previousApp = Engine::Application::SetCurrent(&app);
    }
    void TearDown() override {
        // The settings file is static state and would stay selected for the next test. The
        // previous application is restored because app dies with the fixture and the current
        // pointer would dangle.
        Sdk::SimulatorSettings::UseFile({});
        Engine::Application::SetCurrent(previousApp);
    }
};

using JournalTest = SdkCommonFixture;

TEST_F(JournalTest, WritesOneTypedObjectPerCallInOrderUnderTheDataFolder) {
    Engine::Runtime runtime;
    // Three frames of 0.5 s put the clock at 1.5 s, which the first line must show as time 1.500
    // and frame 3.
    runtime.RunFrames(3, 0.5f);
    Sdk::Journal journal("analytics");
    journal.Write("logEvent", Json{{"name", "level_end"},
                                   {"params", Json::array({Sdk::Journal::Param("level_time", 12.5),
                                                           Sdk::Journal::Param("total_Income", int64_t{0}),
                                                           Sdk::Journal::Param("placement", "banner")})}});
    journal.Write("setUserProperty", Json{{"name", "test_group_0"}, {"value", "Data_1"}});
    // The lines are read back through a separate stream, so they have to reach the disk first.
    Sdk::Journal::FlushAll();

    EXPECT_EQ(journal.File(), folder.Path() / "data" / "sdk" / "analytics.jsonl");
    const auto lines = ReadLines(journal.File());
    ASSERT_EQ(lines.size(), 2u);
    const Json first = Json::parse(lines[0]);
    // rfind with position 0 tests for a prefix. The raw text is compared because parsing would
    // lose the key order and the three decimals of 1.500.
    EXPECT_EQ(lines[0].rfind(R"({"time":1.500,"frame":3,"op":"logEvent","name":"level_end")", 0), 0u) << lines[0];
    EXPECT_EQ(first["params"][0]["type"], "double");
    EXPECT_DOUBLE_EQ(first["params"][0]["value"].get<double>(), 12.5);
    EXPECT_EQ(first["params"][1]["type"], "int");
    // A zero passed as int64_t has to stay an integer in the JSON as well as in its type label.
    EXPECT_TRUE(first["params"][1]["value"].is_number_integer());
    EXPECT_EQ(first["params"][2]["value"], "banner");
    EXPECT_EQ(Json::parse(lines[1])["op"], "setUserProperty");
}

TEST_F(JournalTest, AppendsAcrossRunsAndSurvivesTextThatIsNotUtf8) {
    {
        // The scope ends the first journal before the second opens the same name, as two runs
        // would. Two lines afterwards prove that opening appends.
        Sdk::Journal journal("ads");
        journal.Write("first");
    }
    Sdk::Journal again("ads");
    // The byte 0xff never occurs in UTF-8. The line must still parse, but what becomes of the byte
    // is left open.
    again.Write("second", Json{{"text", std::string("bad \xff byte")}});
    Sdk::Journal::FlushAll();
    const auto lines = ReadLines(again.File());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Json::parse(lines[0])["op"], "first");
    EXPECT_EQ(Json::parse(lines[1])["op"], "second");
}

TEST_F(JournalTest, ALongHistoryMovesAsideWhenTheFileIsFirstOpened) {
    const auto file = folder.Path() / "long.jsonl";
    // Growing a one-byte file to exactly kRotateBytes shows that the limit itself already triggers
    // the move. The older ".1" file is there to be replaced, which its size shows at the end.
    std::filesystem::resize_file(folder.Write("long.jsonl", "x"), Sdk::JournalWriter::Sink::kRotateBytes);
    folder.Write("long.jsonl.1", "older");
    Sdk::Journal journal("long", file);
    journal.Write("fresh");
    Sdk::Journal::FlushAll();
    EXPECT_EQ(ReadLines(file).size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(folder.Path() / "long.jsonl.1"), Sdk::JournalWriter::Sink::kRotateBytes);
}

TEST_F(JournalTest, UnwritableFolderDropsItsLinesWithoutStoppingOthers) {
    // A regular file in the place of the parent folder makes opening fail whatever permissions the
    // test runs with.
    folder.Write("blocked", "a file where the folder should be");
    Sdk::Journal blocked("x", folder.Path() / "blocked" / "x.jsonl");
    Sdk::Journal fine("y", folder.Path() / "y.jsonl");
    // The counter belongs to the writer shared by the whole process, so only its growth can be
    // tested.
    const size_t droppedBefore = Sdk::JournalWriter::Shared().DroppedLines();
    blocked.Write("lost");
    fine.Write("kept");
    Sdk::Journal::FlushAll();
    EXPECT_EQ(Sdk::JournalWriter::Shared().DroppedLines(), droppedBefore + 1);
    EXPECT_EQ(ReadLines(fine.File()).size(), 1u);
}

TEST(JournalTextTest, HandWrittenJsonReadsBackWithItsTypes) {
    const std::string texts[] = {"plain", "quote \" and \\ slash", "line\nfeed\ttab\x01", "日本語 \xF0\x9F\x8E\x88",
                                 std::string("bad \xff\xc0 bytes")};
    for (const std::string& t : texts) {
        std::string out;
        Sdk::Journal::JsonText::String(out, t);
        const Json back = Json::parse(out);
        // Valid text, control characters included, must come back byte for byte. The one text with
        // 0xff need only come back as a string.
        if (t.find('\xff') == std::string::npos) {
            EXPECT_EQ(back.get<std::string>(), t) << out;
        } else {
            EXPECT_TRUE(back.is_string()) << out;
        }
    }
    // Each finite number needs a point or an exponent, or a parser would read it as an integer:
    // 1.0 stays "1.0" and not "1". JSON has no NaN, so that becomes null and skips the float
    // check.
    const std::pair<double, const char*> numbers[] = {{1.0, "1.0"}, {12.5, "12.5"}, {0.0123, "0.0123"}, {1e300, "1e+300"}, {-0.0, "-0.0"}, {std::nan(""), "null"}};
    for (const auto& [value, text] : numbers) {
        std::string out;
        Sdk::Journal::JsonText::Double(out, value);
        EXPECT_EQ(out, text);
        if (std::isfinite(value)) {
            EXPECT_TRUE(Json::parse(out).is_number_float()) << out;
        }
    }
    std::string params;
    Sdk::Journal::JsonText::Param(params, "n", int64_t{-7});
    // The text builder and the Json builder must describe a parameter identically.
    EXPECT_EQ(Json::parse(params), Sdk::Journal::Param("n", int64_t{-7}));
}

// The defaults of delay and name are not zero or empty, so a fallback to them can be told from a
// blank value.
struct Sample {
    float delay = 1.5f;
    bool fails = false;
    std::string name = "default";
    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        f("delay", &Sample::delay);
        f("fails", &Sample::fails);
        f("name", &Sample::name);
    }
};

using SimulatorSettingsTest = SdkCommonFixture;

TEST_F(SimulatorSettingsTest, SectionOverridesOnlyTheMembersItNames) {
    Sdk::SimulatorSettings::UseFile(folder.Write("sim.json", R"({"seed": 7, "sample": {"delay": 0.25}})"));
    const Sample s = Sdk::SimulatorSettings::Section<Sample>("sample");
    EXPECT_FLOAT_EQ(s.delay, 0.25f);
    EXPECT_FALSE(s.fails);
    EXPECT_EQ(s.name, "default");
    EXPECT_EQ(Sdk::SimulatorSettings::Seed(), 7u);
    EXPECT_EQ(Sdk::SimulatorSettings::Section<Sample>("absent").delay, 1.5f);
}

struct DamagedCase {
    const char* label;
    const char* text;     // nullptr: the named file does not exist
    const char* message;  // a fragment of the error logged
    friend void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.label; }
};

// The fixture already derives from Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class SimulatorSettingsDamage : public SdkCommonFixture, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(SimulatorSettingsDamage, LogsFileAndPlaceAndFallsBackToDefaults) {
    const DamagedCase& c = GetParam();
    const auto file = c.text ? folder.Write("sim.json", c.text) : folder.Path() / "missing.json";
    Sdk::SimulatorSettings::UseFile(file);
    // Capture starts after UseFile, so the errors have to come from the reads below and not from
    // choosing the file.
    Engine::LogCapture log;
    const Sample s = Sdk::SimulatorSettings::Section<Sample>("sample");
    EXPECT_FLOAT_EQ(s.delay, 1.5f);
    EXPECT_EQ(s.name, "default");
    EXPECT_EQ(Sdk::SimulatorSettings::Seed(), Sdk::SimulatorSettings::DefaultSeed);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, file.string())) << c.label;
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, c.message)) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimulatorSettingsDamage,
    ::testing::Values(DamagedCase{"not JSON", R"({"sample": {"delay": 0.2,)", "not valid JSON"},
                      DamagedCase{"not an object", "[1, 2]", "expected an object of sections"},
                      DamagedCase{"wrong member type", R"({"seed": -3, "sample": {"delay": "soon"}})", "/sample/delay"},
                      DamagedCase{"missing named file", nullptr, "missing.json"}),
    [](const auto& info) {
        // Test names may not hold spaces, so "not JSON" becomes "not_JSON". The cast matters
        // because isalnum is undefined for negative values.
        std::string n = info.param.label;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(SimulatorSettingsTest, ShippedFileReadsWithoutComplaint) {
    Engine::LogCapture log;
    Sdk::SimulatorSettings::UseFile(std::filesystem::path(TANGLET_TEST_ASSETS_DIR) / Sdk::SimulatorSettings::ResourceFile);
    // The value is dropped; the call is there to make the settings be read while the log is
    // captured.
    Sdk::SimulatorSettings::Seed();
    EXPECT_EQ(log.Count(Engine::LogLevel::Error) + log.Count(Engine::LogLevel::Warning), 0u);
}

TEST_F(SimulatorSettingsTest, RandomStreamsRepeatPerSeedAndDifferPerName) {
    Sdk::SimulatorSettings::UseFile(folder.Write("sim.json", R"({"seed": 99})"));
    // Two streams of the same name start at the same value even though the first has been drawn
    // from, so they share no position.
    auto a = Sdk::SimulatorSettings::Random("mediation");
    auto b = Sdk::SimulatorSettings::Random("mediation");
    auto c = Sdk::SimulatorSettings::Random("review");
    const auto first = a();
    EXPECT_EQ(first, b());
    EXPECT_NE(first, c());
}

TEST_F(SdkCommonFixture, ProgramOptionsNameTheSettingsFileAndGoOffline) {
    const auto file = folder.Write("mine.json", R"({"seed": 5})");
    Engine::CommandLine cl("prog", "test");
    cl.SharedOptions();
    // argv keeps a pointer into this string, so it must outlive the parse.
    const std::string fileArg = file.string();
    const char* argv[] = {"prog", "--offline", "--sdk-settings", fileArg.c_str()};
    ASSERT_TRUE(cl.Parse(4, argv)) << cl.Error();
    Sdk::ApplyProgramOptions(cl);
    EXPECT_FALSE(Sdk::IsInternetReachable());
    EXPECT_EQ(Sdk::SimulatorSettings::File(), file);
    EXPECT_EQ(Sdk::SimulatorSettings::Seed(), 5u);

    // Without --offline the second call must switch the network back on, so applying the options
    // sets the state both ways.
    Engine::CommandLine plain("prog", "test");
    plain.SharedOptions();
    const char* none[] = {"prog"};
    ASSERT_TRUE(plain.Parse(1, none));
    Sdk::ApplyProgramOptions(plain);
    EXPECT_TRUE(Sdk::IsInternetReachable());
    Sdk::SetInternetReachable(false);
    EXPECT_EQ(app.InternetReachability(), Engine::NetworkReachability::NotReachable);
}

}  // namespace
