// The authoring program over whole tables, run as the real program on a
// scratch copy of the assets: the contact sheet, validation in worker
// processes against the same validation in one process, and the table's
// goal-pose check.

#include "apps/tanglet-author/SheetLayout.h"
#include "engine/render/Texture2D.h"
#include "tests/apps/ProgramRun.h"
#include "tests/engine/core/TempFolder.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <cctype>
#include <set>
#include <sstream>

namespace {

using namespace ProgramTest;
using Tanglet::Author::SheetLayout;
using Tanglet::Author::SheetRect;

class ScratchTables {
public:
    ScratchTables() {
        fs::copy(TANGLET_TEST_ASSETS_DIR, Root(), fs::copy_options::recursive);
        Table("Pair", {"Levels/Level_001", "Levels/Level_002"});
        Table("Repeat", {"Levels/Level_001", "Levels/Level_001"});
        // The first goal body would have to rest 3 m above its goal: never complete.
        Level("Unreachable", "Level_001", [](nlohmann::ordered_json& level) {
            level["_goalPositions"][0]["position"][1] = level["_goalPositions"][0]["position"][1].get<double>() + 3.0;
        });
        // The failing level sits in the middle, so its row has index 1 and a run must carry on
        // past it to reach Level_002.
        Table("OneFails", {"Levels/Level_001", "Levels/Unreachable", "Levels/Level_002"});
        // Unchanged copies of one level under two paths: their goal poses are 0 m apart, yet
        // neither entry repeats the other.
        Level("TwinA", "Level_002", [](nlohmann::ordered_json&) {});
        Level("TwinB", "Level_002", [](nlohmann::ordered_json&) {});
        Table("Twins", {"Levels/TwinA", "Levels/TwinB"});
    }
    fs::path Root() const { return _folder.Path() / "assets"; }
    fs::path Folder() const { return _folder.Path(); }

    // args is taken by value because the scratch assets option is added to it. The last argument
    // of RunProgram asks for an offscreen run, and the output file goes beside the assets, not
    // into them.
    Outcome Author(std::vector<std::string> args) const {
        args.push_back("--assets=" + Root().string());
        return RunProgram("tanglet-author", args, Folder() / "output.txt", true);
    }

private:
    void Write(const std::string& relative, const std::string& text) const {
        std::ofstream(Root() / relative, std::ios::binary) << text;
    }
    void Table(const std::string& name, const std::vector<std::string>& levels) const {
        nlohmann::ordered_json entries = nlohmann::ordered_json::array();
        for (const std::string& level : levels) entries.push_back({{"loadPath", level}, {"guid", "0"}});
        Write("LevelTables/" + name + ".json",
              nlohmann::ordered_json{{"type", "LevelTable"}, {"_levelMetaDataList", entries}}.dump(2));
    }
    void Level(const std::string& name, const std::string& from,
               const std::function<void(nlohmann::ordered_json&)>& change) const {
        auto j = nlohmann::ordered_json::parse(ReadAll(Root() / "Levels" / (from + ".json")));
        // Named after its file, as the content builder names a level.
        j["root"]["name"] = name;
        for (auto& c : j["root"]["components"])
            if (c["type"] == "Level") change(c);
        Write("Levels/" + name + ".json", j.dump(2));
    }
    EngineTest::TempFolder _folder{"tanglet-tables"};
};

// What a run reports that does not depend on its timing or its interleaved
// log: the level rows, the goal-pose lines and the count of passes.
std::vector<std::string> Verdicts(const std::string& output) {
    // A row starts with its number (or "-") and the level's path.
    auto isRow = [](const std::string& line) {
        size_t i = line.find_first_not_of(' ');
        if (i == std::string::npos) return false;
        const size_t start = i;
        if (line[i] == '-') ++i;
        else
            while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
        if (i == start || i >= line.size() || line[i] != ' ') return false;
        i = line.find_first_not_of(' ', i);
        return i != std::string::npos && line.compare(i, 7, "Levels/") == 0;
    };
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (isRow(line) || line.rfind("goal poses", 0) == 0) {
            lines.push_back(line);
        } else if (const size_t pass = line.find(" levels pass"); pass != std::string::npos &&
                                                                  line.find(" of ") != std::string::npos &&
                                                                  std::isdigit(static_cast<unsigned char>(line[0]))) {
            lines.push_back(line.substr(0, pass + 12));
        }
    }
    return lines;
}

Engine::Bitmap Region(const Engine::Bitmap& image, const SheetRect& r) {
    Engine::Bitmap out(r.width, r.height);
    out.Blit(image, r.x, r.y, r.width, r.height, 0, 0);
    return out;
}

size_t DistinctColours(const Engine::Bitmap& image) {
    std::set<uint32_t> colours;
    for (const Engine::Rgba8& p : image.Pixels()) colours.insert(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
    return colours.size();
}

size_t DarkPixels(const Engine::Bitmap& image) {
    return size_t(std::count_if(image.Pixels().begin(), image.Pixels().end(),
                                [](const Engine::Rgba8& p) { return p.r + p.g + p.b < 3 * 100; }));
}

size_t PixelsApart(const Engine::Bitmap& a, const Engine::Bitmap& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.Pixels().size() && i < b.Pixels().size(); ++i) n += a.Pixels()[i] == b.Pixels()[i] ? 0 : 1;
    return n;
}

TEST(AuthorSheet, OneTileOfStartGoalAndLabelPerLevel) {
    ScratchTables content;
    const fs::path out = content.Folder() / "pair.png";
    const Outcome o = content.Author({"sheet", "Pair", "--out", out.string()});
    ASSERT_FALSE(o.timedOut) << o.output;
    ASSERT_EQ(o.status, 0) << o.output;
    const auto png = Engine::Texture2D::LoadPng(out);
    ASSERT_TRUE(png) << o.output;
    // The default device is the 1080 x 1920 phone.
    const SheetLayout layout = SheetLayout::For(2, 1080, 1920);
    ASSERT_EQ(png->Width(), layout.Width());
    ASSERT_EQ(png->Height(), layout.Height());
    const Engine::Bitmap& sheet = png->GetImage();
    std::vector<Engine::Bitmap> starts;
    for (int tile = 0; tile < 2; ++tile) {
        SCOPED_TRACE(tile);
        const Engine::Bitmap start = Region(sheet, layout.Start(tile)), goal = Region(sheet, layout.Goal(tile));
        // Rendered stages, not the flat stand-in of a level that could not be shown.
        EXPECT_GT(DistinctColours(start), 200u);
        EXPECT_GT(DistinctColours(goal), 200u);
        // The surplus ropes were cut and the puppet moved.
        EXPECT_GT(PixelsApart(start, goal), 1000u);
        EXPECT_GT(DarkPixels(Region(sheet, layout.Label(tile))), 100u) << "no text in the label";
        starts.push_back(start);
    }
    EXPECT_GT(PixelsApart(starts[0], starts[1]), 1000u) << "both tiles show the same level";
}

TEST(AuthorValidate, WorkersReportWhatOneProcessReports) {
    ScratchTables content;
    const Outcome serial = content.Author({"validate", "OneFails", "--orders", "2", "--jobs", "1"});
    const Outcome parallel = content.Author({"validate", "OneFails", "--orders", "2", "--jobs", "3"});
    ASSERT_FALSE(serial.timedOut || parallel.timedOut);
    EXPECT_EQ(serial.status, 1) << serial.output;
    EXPECT_EQ(parallel.status, 1) << parallel.output;
    const std::vector<std::string> rows = Verdicts(serial.output);
    ASSERT_EQ(rows.size(), 5u) << serial.output;
    // A failing order is named with its cuts, its pace and the waits before each cut.
    EXPECT_NE(rows[1].find("FAIL: order 0 (Rope"), std::string::npos) << rows[1];
    EXPECT_NE(rows[1].find("; quick cuts after "), std::string::npos) << rows[1];
    EXPECT_NE(rows[1].find(" s): not complete 6 s after the last cut"), std::string::npos) << rows[1];
    EXPECT_NE(rows[4].find("2 of 3 levels pass"), std::string::npos) << rows[4];
    EXPECT_EQ(Verdicts(parallel.output), rows) << parallel.output;
    EXPECT_NE(parallel.output.find("with 3 jobs"), std::string::npos) << parallel.output;

    // One entry of the table on its own: its row as in the table, no table check.
    const Outcome one = content.Author({"validate", "OneFails:1", "--orders", "2"});
    EXPECT_EQ(one.status, 1) << one.output;
    EXPECT_EQ(Verdicts(one.output), (std::vector<std::string>{rows[1], "0 of 1 levels pass"})) << one.output;
}

// The device check plays the table in the game, whichever table it is (this
// one is not the table a new player starts with); a level the bot is stuck
// on is named, and the levels after it are still played to the end of the
// table.
TEST(AuthorValidate, DevicesPlayOnPastAStuckLevel) {
    ScratchTables content;
    const Outcome o = content.Author({"validate", "OneFails", "--orders", "1", "--jobs", "5"});
    ASSERT_FALSE(o.timedOut) << o.output;
    EXPECT_EQ(o.status, 1) << o.output;
    for (const char* device : {"phone", "phone-notch", "phone-tall", "phone-small", "tablet"}) {
        SCOPED_TRACE(device);
        EXPECT_NE(o.output.find(fmt::format("devices: {:<12} ", device)), std::string::npos) << o.output;
        EXPECT_NE(o.output.find(fmt::format("devices: FAIL: #2 Levels/Unreachable on {}:", device)), std::string::npos)
            << o.output;
    }
    EXPECT_EQ(o.output.find("not played"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find(" 2 of 3 levels of OneFails cleared by strokes"), std::string::npos) << o.output;
}

// The joints column: the widest joint gap of every level, in the rows and,
// with --json, in the document, the same through worker processes.
TEST(AuthorValidate, JointGapsReachTheRowsAndTheJsonDocument) {
    ScratchTables content;
    const fs::path json = content.Folder() / "verdicts.json";
    const Outcome o = content.Author({"validate", "Pair", "--orders", "1", "--jobs", "2", "--json", json.string()});
    ASSERT_FALSE(o.timedOut) << o.output;
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find(" joints "), std::string::npos) << o.output;
    std::ifstream in(json);
    ASSERT_TRUE(in) << "no " << json;
    const nlohmann::json document = nlohmann::json::parse(in);
    ASSERT_EQ(document.at("levels").size(), 2u);
    EXPECT_TRUE(document.at("passed").get<bool>());
    for (const nlohmann::json& level : document.at("levels")) {
        SCOPED_TRACE(level.at("level").get<std::string>());
        const nlohmann::json& joints = level.at("joints");
        // The puppet's joints project at 2 mm: every trial stays within a pixel.
        EXPECT_GT(joints.at("widestMm").get<double>(), 0.0);
        EXPECT_LE(joints.at("widestMm").get<double>(), 3.8);
        EXPECT_LE(joints.at("widestAtRestMm").get<double>(), joints.at("widestMm").get<double>());
        EXPECT_TRUE(joints.at("ok").get<bool>());
        EXPECT_TRUE(level.at("passed").get<bool>());
    }
}

struct PoseCase {
    const char* name;
    const char* table;
    int status;
    std::vector<std::string> output;
};

// GoogleTest finds this overload by argument type and uses it to print a failing case by name
// instead of raw bytes.
void PrintTo(const PoseCase& c, std::ostream* out) { *out << c.name; }

class AuthorGoalPoses : public ::testing::TestWithParam<PoseCase> {};

TEST_P(AuthorGoalPoses, TableLine) {
    const PoseCase& c = GetParam();
    ScratchTables content;
    const Outcome o = content.Author({"validate", c.table, "--orders", "1", "--jobs", "2"});
    ASSERT_FALSE(o.timedOut) << o.output;
    EXPECT_EQ(o.status, c.status) << o.output;
    EXPECT_NE(o.output.find("2 of 2 levels pass"), std::string::npos) << o.output;
    for (const std::string& fragment : c.output)
        EXPECT_NE(o.output.find(fragment), std::string::npos) << "no \"" << fragment << "\" in:\n"
                                                              << o.output;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, AuthorGoalPoses,
    ::testing::Values(PoseCase{"IdenticalLevelsFail", "Twins", 1, {"goal poses: FAIL: #1 Levels/TwinA and #2 Levels/TwinB are 0.000 m apart, below 0.25 m", "FAIL: 1 pair alike"}},
                      PoseCase{"DifferentLevelsPass", "Pair", 0, {"alike below 0.25 m", "2 compared, none alike"}},
                      PoseCase{"ALevelListedTwiceIsNoLookAlike", "Repeat", 0, {"#2 Levels/Level_001 is #1 Levels/Level_001 again, compared once", "fewer than two to compare"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
