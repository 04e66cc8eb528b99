// Every program's command-line contract, run as the real programs: what each
// prints and the status it ends with for odd command lines, missing and
// damaged content, a missing display and the quit signals.
//   0: done; 1: the run failed (the cause is named); 2: a malformed command line.

#include "tests/apps/ProgramRun.h"
#include "tests/engine/core/TempFolder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace ProgramTest;

// A copy of the game's assets with damage of each kind.
class ContentCopy {
public:
    // Copies the whole assets folder into a temporary one and damages only the copy. The copy has
    // to come first, because Level() reads its template, Level_001.json, from there. The names
    // made here are the ones the cases below pass on the command line, so renaming one means
    // changing its cases too.
    ContentCopy() {
        fs::copy(TANGLET_TEST_ASSETS_DIR, Root(), fs::copy_options::recursive);
        // Cut off inside the list, so it is not valid JSON. Empty.json below parses well and
        // merely lists no levels; the cases expect a different message for each.
        Write("LevelTables/Broken.json", R"({"type": "LevelTable", "_levelMetaDataList": [)");
        Write("LevelTables/Empty.json", R"({"type": "LevelTable", "_levelMetaDataList": []})");
        // The table itself is sound and its one entry names a level file that does not exist, so
        // the failure comes only when that level is loaded.
        Table("Hole", "Levels/Missing");
        Table("NoPath", "");
        // Entries the level logs and keeps: a surplus rope that is none, a
        // goal body without a transform.
        Level("NullRope", [](nlohmann::ordered_json& level) { level["_surplusRopes"][0] = nullptr; });
        // The entry stays in the list and only its transform becomes null, so the goal count is
        // unchanged.
        Level("NoGoalTransform", [](nlohmann::ordered_json& level) { level["_goalPositions"][0]["transform"] = nullptr; });
        // The damaged levels get a table each because the validate cases name a table. The bake
        // case names Levels/NoGoalTransform directly.
        Table("NullRope", "Levels/NullRope");
        Table("NoGoalTransform", "Levels/NoGoalTransform");
        // A data folder whose save record is damaged ({dir}/damaged).
        Write("../damaged/prefs.json",
              R"({"Brindle.HyperCasual.SystemService.SaveData": {"type": "string", "value": "{\"testGroupValues\": ["}})");
    }
    fs::path Root() const { return _folder.Path() / "assets"; }
    // Parent of the assets folder, put in place of "{dir}". What a case writes there stays outside
    // the content.
    fs::path Folder() const { return _folder.Path(); }
    // The path is relative to the assets folder but may climb out of it: "../damaged/prefs.json"
    // lands in Folder()/damaged. Missing parent folders are made first, since a stream does not
    // create them. The stream is a temporary, so the text is flushed and the file closed by the
    // end of the statement, before a program reads it.
    void Write(const std::string& relative, const std::string& text) const {
        fs::create_directories((Root() / relative).parent_path());
        std::ofstream(Root() / relative, std::ios::binary) << text;
    }

private:
    void Table(const std::string& name, const std::string& loadPath) const {
        // The brace depth matters to nlohmann: the two key-value pairs become one object, and the
        // braces around them make a list of that single entry.
        nlohmann::ordered_json t = {{"type", "LevelTable"},
                                    {"_levelMetaDataList", {{{"loadPath", loadPath}, {"guid", "0"}}}}};
        Write("LevelTables/" + name + ".json", t.dump(2));
    }
    // Writes a variant of Level_001 under a new name, after handing each root component of type
    // "Level" to the damage callback. The callback changes the parsed tree in place. If no
    // component has that type, the variant is written undamaged.
    void Level(const std::string& name, const std::function<void(nlohmann::ordered_json&)>& damage) const {
        // ReadAll gives an empty string for a file it cannot open, and parse throws on that, so a
        // missing template stops the test here and not later with a misleading message.
        auto j = nlohmann::ordered_json::parse(ReadAll(Root() / "Levels/Level_001.json"));
        for (auto& c : j["root"]["components"])
            if (c["type"] == "Level") damage(c);
        Write("Levels/" + name + ".json", j.dump(2));
    }
    EngineTest::TempFolder _folder{"tanglet-contract"};
};

// Rows are filled by position, so a new field belongs at the end with a default. The last three
// have defaults because only the display and signal cases need them.
struct Case {
    const char* name;
    const char* program;
    std::vector<std::string> args;  // "{assets}", "{dir}" and "{file}" are replaced
    // RunProgram reports 128 + signal for a child killed by one. A signal case expecting 0 or 1
    // therefore also shows that the program caught the signal and ended by itself; dying of SIGINT
    // would give 130.
    int status;
    // Each is searched for on its own in stdout and stderr together, so their order in the row
    // does not matter.
    std::vector<std::string> output;  // fragments that must appear
    // False leaves SDL without a chosen driver. As the display variables are unset in either case,
    // the program then finds no display.
    bool offscreen = true;
    // The signal goes out once this text shows up in the output, so that the program is known to
    // have got that far. It has no effect while signal is 0.
    std::string signalAfter = "";
    int signal = 0;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ProgramContract : public ::testing::TestWithParam<Case> {};

// tanglet-bench is made only by a tree that builds the benchmarks; every
// other program is made with the tests.
#ifdef TANGLET_BENCH_BUILT
constexpr bool kBenchBuilt = true;
#else
constexpr bool kBenchBuilt = false;
#endif

// Runs one row from any of the suites below. The content is built anew for each, so nothing one
// case writes can reach another. The steps are: check that the program exists, make the content,
// fill in the placeholders, run, then compare status and output.
TEST_P(ProgramContract, StatusAndMessage) {
    const Case& c = GetParam();
    // A program that was not built counts as a failure, so that a broken build cannot pass
    // unnoticed. The one exception is the bench in a tree that does not make it. The check stands
    // before the content copy, which a skipped case then does not pay for.
    if (!fs::exists(kBin / c.program)) {
        // The std::string makes this compare the text; two char pointers would compare addresses.
        if (c.program == std::string("tanglet-bench") && !kBenchBuilt) GTEST_SKIP() << "this tree does not build the benchmarks";
        FAIL() << kBin / c.program << " is missing";
    }
    ContentCopy content;
    // An ordinary file for "{file}". It stands where a folder is wanted, both directly and as a
    // parent, as in "{file}/none", which cannot be created.
    const fs::path file = content.Folder() / "plain-file";
    std::ofstream(file) << "x";
    std::vector<std::string> args;
    // Taken by value, because the placeholders are replaced in place and the row itself is const.
    for (std::string a : c.args) {
        // Each placeholder is replaced wherever it occurs in an argument, also behind an option
        // name: "--assets={assets}" becomes "--assets=" and the folder. The search starts over
        // from the beginning after each replacement, so it ends only as long as a path does not
        // contain its own placeholder.
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"{assets}", content.Root().string()},
                                       {"{dir}", content.Folder().string()},
                                       {"{file}", file.string()}})
            for (size_t at; (at = a.find(from)) != std::string::npos;) a.replace(at, from.size(), to);
        args.push_back(a);
    }
    // The output file lies beside the assets and not in them, so the program does not meet it as
    // content.
    const Outcome o = RunProgram(c.program, args, content.Folder() / "output.txt", c.offscreen, c.signalAfter, c.signal);
    // Stops here, because a child killed at the time limit has status 137 (128 + SIGKILL), which
    // says nothing about the contract. The output so far shows where it hung.
    ASSERT_FALSE(o.timedOut) << "still running after " << kTimeout << " s:\n"
                             << o.output;
    // 127 here means the program could not be started at all: the child exits with it when execv
    // fails.
    EXPECT_EQ(o.status, c.status) << o.output;
    for (const std::string& fragment : c.output)
        EXPECT_NE(o.output.find(fragment), std::string::npos) << "no \"" << fragment << "\" in:\n"
                                                              << o.output;
    // The status alone would not show this: AddressSanitizer ends a program with 1 by default, the
    // same status as a failed run.
    EXPECT_EQ(o.output.find("AddressSanitizer"), std::string::npos) << o.output;
    // The undefined behaviour sanitizer prints this text and by default lets the program go on, so
    // a case could otherwise pass with its expected status.
    EXPECT_EQ(o.output.find("runtime error"), std::string::npos) << o.output;
}

// Still holds the placeholder; the folder differs from case to case and is filled in by the test
// body. This is the one-argument form of the option, while other rows pass "--assets" and its
// value separately.
const std::string kAssets = "--assets={assets}";

// The numeric rows cover values that parse in part or overflow: twenty nines exceed 64 bits, and
// 1e999 exceeds a double. /dev/full can be opened but fails writes for lack of space, unlike the
// missing folder in the row before. The interrupted rows ask for far more frames or time than fit
// before the signal. A plain headless run that is stopped counts as done (0), but one that still
// owes a screenshot has failed (1).
INSTANTIATE_TEST_SUITE_P(
    Tanglet, ProgramContract,
    ::testing::Values(
        Case{"Help", "tanglet", {"--help"}, 0, {"usage: tanglet", "--assets", "--data-dir"}},
        Case{"UnknownOption", "tanglet", {"--bogus"}, 2, {"unknown option '--bogus'", "usage:"}},
        Case{"NegativeFrames", "tanglet", {"--headless", "--frames", "-1"}, 2, {"--frames"}},
        Case{"FramesBeyondRange", "tanglet", {"--headless", "--frames", "99999999999999999999"}, 2, {"--frames"}},
        Case{"TimeNaN", "tanglet", {"--screenshot", "{dir}/x.png", "--at", "nan"}, 2, {"--at", "finite"}},
        Case{"TimeInfinite", "tanglet", {"--screenshot", "{dir}/x.png", "--at", "inf"}, 2, {"--at"}},
        Case{"TimeOverflowing", "tanglet", {"--screenshot", "{dir}/x.png", "--at", "1e999"}, 2, {"--at"}},
        Case{"TimeWithoutScreenshot", "tanglet", {"--at", "1"}, 2, {"needs '--screenshot'"}},
        Case{"UnknownDevice", "tanglet", {"--device", "toaster"}, 2, {"unknown device 'toaster'"}},
        Case{"MissingAssets", "tanglet", {"--headless", "--assets", "/nonexistent"}, 1, {"/nonexistent does not exist"}},
        Case{"SoundIntoAMissingFolder", "tanglet", {"--headless", "--frames", "10", "--data-dir", "{dir}", "--audio-out", "{dir}/none/x.wav"}, 1, {"cannot write the sound", "x.wav: the wave writer could not open it"}},
        Case{"SoundIntoAFullDevice", "tanglet", {"--headless", "--frames", "10", "--data-dir", "{dir}", "--audio-out", "/dev/full"}, 1, {"cannot write the sound", "/dev/full: the wave writer could not open it"}},
        Case{"AssetsAFile", "tanglet", {"--headless", "--assets", "{file}"}, 1, {"is not a folder"}},
        Case{"MissingDataDirIsMade", "tanglet", {"--headless", "--frames", "1", "--data-dir", "{dir}/new/data"}, 0, {"new/data/prefs.json", "state hash: "}},
        Case{"DataDirAFile", "tanglet", {"--headless", "--data-dir", "{file}"}, 1, {"the data folder", "is not a folder"}},
        Case{"SceneOutsideTheAssets", "tanglet", {"--headless", "--scene", "../../x/Outside"}, 1, {"leaves the assets folder"}},
        Case{"MissingScene", "tanglet", {"--headless", "--scene", "Nowhere"}, 1, {"could not load scene 'Nowhere'"}},
        Case{"NoDisplay", "tanglet", {}, 1, {"no display"}, false},
        Case{"Headless", "tanglet", {"--headless", "--frames", "3"}, 0, {"ran 3 frames"}},
        // Another level table, through the level-table A/B group.
        Case{"LevelTableChosen", "tanglet", {"--headless", "--autoplay", "--levels", "1", "--level-table", "Generated_200", "--data-dir", "{dir}/data", kAssets}, 0, {"level   0  Gen_001", "state hash: "}},
        Case{"LevelTableMissing", "tanglet", {"--headless", "--level-table", "Nope", kAssets}, 2, {"option '--level-table': no level table 'Nope'", "(there: ", "Generated_200", "usage:"}},
        Case{"LevelTableOverADamagedRecord", "tanglet", {"--headless", "--level-table", "Gimmick_50", "--data-dir", "{dir}/damaged", kAssets}, 1, {"--level-table Gimmick_50: save record", "start the game once without choosing a group"}},
        Case{"InterruptedHeadless", "tanglet", {"--headless", "--frames", "100000000"}, 0, {"stopped by signal 2"}, true, "loaded scene", SIGINT},
        Case{"TerminatedBeforeTheScreenshot", "tanglet", {"--headless", "--screenshot", "{dir}/x.png", "--at", "100000"}, 1, {"stopped by signal 15", "before --at"}, true, "loaded scene", SIGTERM}),
    [](const auto& info) { return std::string(info.param.name); });

// 4294967297 is 2^32 + 1 and would become a valid 1 if cut to 32 bits; 2147483648 is one past the
// largest int. Both must be refused, not wrapped. Stopping validate or sheet gives 1, as the
// result is incomplete, while stopping a headless play gives 0. Their signals wait for "result",
// "sheet: #1" or "started", so the work is under way. SheetWithAMissingLevel expects both a
// written sheet and status 1: one missing level does not prevent the picture, yet the run still
// counts as failed.
INSTANTIATE_TEST_SUITE_P(
    Author, ProgramContract,
    ::testing::Values(
        Case{"HelpListsTablesAndSettings", "tanglet-author", {"--help", kAssets}, 0, {"usage: tanglet-author", "Broken", "Gimmick_50", "OutlinePink", "PastelBlue"}},
        Case{"NoCommand", "tanglet-author", {}, 2, {"expected COMMAND ARGUMENT"}},
        Case{"UnknownCommand", "tanglet-author", {"dance", "Gimmick_50"}, 2, {"unknown command 'dance'"}},
        Case{"IndexNotANumber", "tanglet-author", {"play", "Gimmick_50:abc", "--headless"}, 2, {"Gimmick_50:abc"}},
        Case{"IndexBeyondInt", "tanglet-author", {"play", "Gimmick_50:99999999999", "--headless"}, 2, {"99999999999"}},
        Case{"NegativeIndex", "tanglet-author", {"render", "Gimmick_50:-1", "--out", "{dir}/x.png"}, 2, {"Gimmick_50:-1"}},
        Case{"OrdersWrapping", "tanglet-author", {"validate", "Gimmick_50", "--orders", "4294967297"}, 2, {"--orders"}},
        Case{"OrdersPastInt", "tanglet-author", {"validate", "Gimmick_50", "--orders", "2147483648"}, 2, {"--orders"}},
        Case{"OrdersZero", "tanglet-author", {"validate", "Gimmick_50", "--orders", "0"}, 2, {"--orders"}},
        Case{"UnknownSetting", "tanglet-author", {"play", "Gimmick_50:0", "--headless", "--setting", "Bogus"}, 2, {"unknown material setting 'Bogus'", "OutlinePink"}},
        Case{"RenderWithoutOut", "tanglet-author", {"render", "Gimmick_50:0"}, 2, {"--out"}},
        Case{"MissingAssets", "tanglet-author", {"validate", "Gimmick_50", "--assets", "/nonexistent"}, 1, {"the assets folder /nonexistent does not exist"}},
        Case{"UnmakableDataDir", "tanglet-author", {"validate", "Gimmick_50", "--data-dir", "{file}/none"}, 1, {"the data folder", "cannot be made: Not a directory"}},
        Case{"PlayWithoutDisplay", "tanglet-author", {"play", "Gimmick_50:0", kAssets}, 1, {"no display", "--headless"}, false},
        Case{"PlayMissingTable", "tanglet-author", {"play", "Nope:0", "--headless", kAssets}, 1, {"no level table \"Nope\""}},
        Case{"PlayEmptyTable", "tanglet-author", {"play", "Empty:0", "--headless", kAssets}, 1, {"has no levels"}},
        Case{"PlayDamagedTable", "tanglet-author", {"play", "Broken:0", "--headless", kAssets}, 1, {"Broken.json", "could not be loaded"}},
        Case{"PlayMissingLevel", "tanglet-author", {"play", "Levels/Nope", "--headless", kAssets}, 1, {"Nope.json does not exist"}},
        Case{"ValidateMissingTable", "tanglet-author", {"validate", "Nope", kAssets}, 1, {"no level table \"Nope\""}},
        Case{"ValidateDamagedTable", "tanglet-author", {"validate", "Broken", kAssets}, 1, {"Broken.json", "could not be loaded"}},
        Case{"ValidateEmptyTable", "tanglet-author", {"validate", "LevelTables/Empty", kAssets}, 1, {"has no levels"}},
        Case{"ValidateMissingLevel", "tanglet-author", {"validate", "Hole", "--orders", "1", kAssets}, 1, {"Levels/Missing.json does not exist"}},
        Case{"ValidateEmptyLoadPath", "tanglet-author", {"validate", "NoPath", "--orders", "1", kAssets}, 1, {"an empty resource path"}},
        Case{"ValidateNullSurplusRope", "tanglet-author", {"validate", "NullRope", "--orders", "1", kAssets}, 1, {"a surplus rope entry names no rope"}},
        Case{"ValidateGoalWithoutTransform", "tanglet-author", {"validate", "NoGoalTransform", "--orders", "1", kAssets}, 1, {"a goal entry names no transform"}},
        Case{"BakeGoalWithoutTransform", "tanglet-author", {"bake", "Levels/NoGoalTransform", kAssets}, 1, {"a goal entry names no transform"}},
        Case{"BakeDamagedTable", "tanglet-author", {"bake", "Broken", kAssets}, 1, {"could not be loaded"}},
        Case{"RenderMissingTable", "tanglet-author", {"render", "Nope:0", "--out", "{dir}/x.png", kAssets}, 1, {"no level table \"Nope\""}},
        Case{"InterruptedValidate", "tanglet-author", {"validate", "Gimmick_50", kAssets}, 1, {"stopped by signal 2"}, true, "result", SIGINT},
        Case{"InterruptedPlay", "tanglet-author", {"play", "Gimmick_50:0", "--headless", "--frames", "100000000", kAssets}, 0, {"stopped by signal 15"}, true, "started", SIGTERM},
        Case{"InterruptedSerialValidate", "tanglet-author", {"validate", "Gimmick_50", "--jobs", "1", kAssets}, 1, {"stopped by signal 15"}, true, "result", SIGTERM},
        Case{"JobsZero", "tanglet-author", {"validate", "Gimmick_50", "--jobs", "0"}, 2, {"--jobs"}},
        Case{"JobsNotANumber", "tanglet-author", {"validate", "Gimmick_50", "--jobs", "all"}, 2, {"--jobs"}},
        Case{"JobsPastInt", "tanglet-author", {"validate", "Gimmick_50", "--jobs", "4294967297"}, 2, {"--jobs"}},
        Case{"ValidateMissingSingleLevel", "tanglet-author", {"validate", "Levels/Nope", kAssets}, 1, {"Nope.json does not exist"}},
        Case{"ValidateEntryOfMissingTable", "tanglet-author", {"validate", "Nope:0", kAssets}, 1, {"no level table \"Nope\""}},
        Case{"SheetWithoutOut", "tanglet-author", {"sheet", "Gimmick_50"}, 2, {"sheet needs --out"}},
        Case{"SheetMissingTable", "tanglet-author", {"sheet", "Nope", "--out", "{dir}/x.png", kAssets}, 1, {"no level table \"Nope\""}},
        Case{"SheetEmptyTable", "tanglet-author", {"sheet", "Empty", "--out", "{dir}/x.png", kAssets}, 1, {"has no levels"}},
        Case{"SheetOfALevel", "tanglet-author", {"sheet", "Levels/Level_001", "--out", "{dir}/x.png", kAssets}, 1, {"is not a level table"}},
        Case{"SheetIntoAFile", "tanglet-author", {"sheet", "Gimmick_50", "--out", "{file}/x.png", kAssets}, 1, {"cannot write", "is not a folder"}},
        Case{"SheetIntoMissingFolder", "tanglet-author", {"sheet", "Gimmick_50", "--out", "{dir}/none/x.png", kAssets}, 1, {"cannot write", "does not exist"}},
        Case{"SheetWithAMissingLevel", "tanglet-author", {"sheet", "Hole", "--out", "{dir}/x.png", kAssets}, 1, {"#1 Levels/Missing", "Missing.json does not exist", "wrote"}},
        Case{"SheetOntoAFolder", "tanglet-author", {"sheet", "Gimmick_50", "--out", "{dir}", kAssets}, 1, {"is a folder"}},
        Case{"InterruptedSheet", "tanglet-author", {"sheet", "Gimmick_50", "--out", "{dir}/x.png", kAssets}, 1, {"stopped by signal 15", "nothing written"}, true, "sheet: #1", SIGTERM}),
    [](const auto& info) { return std::string(info.param.name); });

// These need no content, since they end at the command line. The two bench rows are skipped in a
// tree without the benchmarks.
INSTANTIATE_TEST_SUITE_P(
    Others, ProgramContract,
    ::testing::Values(Case{"ContentHelp", "tanglet-content", {"--help"}, 0, {"usage: tanglet-content"}},
                      Case{"ContentUnknownOption", "tanglet-content", {"--bogus"}, 2, {"unknown option '--bogus'"}},
                      Case{"SoundsHelp", "tanglet-sounds", {"--help"}, 0, {"usage: tanglet-sounds"}},
                      Case{"SoundsUnknownOption", "tanglet-sounds", {"--bogus"}, 2, {"usage: tanglet-sounds"}},
                      Case{"BenchHelp", "tanglet-bench", {"--help"}, 0, {"usage: tanglet-bench"}},
                      Case{"BenchUnknownOption", "tanglet-bench", {"--bogus"}, 2, {"unknown option '--bogus'"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The game with the level editor and the design writer.
INSTANTIATE_TEST_SUITE_P(
    Editor, ProgramContract,
    ::testing::Values(
        Case{"GameTakesNoArgument", "tanglet-author", {"game", "Level_001"}, 2, {"game takes no argument"}},
        Case{"SaveWithoutLevel", "tanglet-author", {"save"}, 2, {"expected COMMAND ARGUMENT"}},
        Case{"TableOutsideTheGame", "tanglet-author", {"play", "Gimmick_50:0", "--headless", "--table", "Gimmick_50"}, 2, {"belong to the game command"}},
        Case{"GameMissingTable", "tanglet-author", {"game", "--headless", "--table", "Nope", kAssets}, 1, {"no level table \"Nope\""}},
        Case{"GameWithoutDisplay", "tanglet-author", {"game", kAssets}, 1, {"no display", "--headless"}, false},
        Case{"GameHeadlessInEditMode", "tanglet-author", {"game", "--headless", "--edit", "--frames", "20", "--data-dir", "{dir}", kAssets}, 0, {"level 0 (Level_001) on stage"}},
        Case{"SaveMissingLevel", "tanglet-author", {"save", "Levels/Nope", "--out", "{dir}/x.json", kAssets}, 1, {"Nope.json does not exist"}},
        Case{"SaveNoLevel", "tanglet-author", {"save", "Templates/Rope", "--out", "{dir}/x.json", kAssets}, 1, {"not a level template"}},
        Case{"SaveUnderAFile", "tanglet-author", {"save", "Levels/Level_001", "--out", "{file}/x.json", kAssets}, 1, {"plain-file"}},
        Case{"Save", "tanglet-author", {"save", "Gimmick_50:2", "--out", "{dir}/designs/Level_003.json", kAssets}, 0, {"wrote", "Level_003.json", "4 ropes, 1 props, 6 goal bodies"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
