// `tanglet-author generate` run as the real program on a scratch copy of
// the assets: its option errors, the same files from the same seed with
// any number of jobs, kept levels that pass the validation and differ, and
// a candidate turned down with its reason.

#include "tests/apps/ProgramRun.h"
#include "tests/engine/core/TempFolder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>

namespace {

using namespace ProgramTest;

// Cheap enough for the sanitizer build: two seeded orders per level, two
// reference levels.
const std::vector<std::string> kQuick = {"--seed", "1", "--count", "2", "--orders", "2", "--against", "Pair"};

class Scratch {
public:
    Scratch() {
        fs::copy(TANGLET_TEST_ASSETS_DIR, Root(), fs::copy_options::recursive);
        const nlohmann::json pair = {{"type", "LevelTable"},
                                     {"_levelMetaDataList",
                                      {{{"loadPath", "Levels/Level_001"}, {"guid", "0"}},
                                       {{"loadPath", "Levels/Level_002"}, {"guid", "0"}}}}};
        std::ofstream(Root() / "LevelTables/Pair.json") << pair.dump(2);
    }
    fs::path Root() const { return _folder.Path() / "assets"; }
    fs::path Folder() const { return _folder.Path(); }

    Outcome Author(std::vector<std::string> args) const {
        args.push_back("--assets=" + Root().string());
        return RunProgram("tanglet-author", args, Folder() / "output.txt", true);
    }
    Outcome Generate(const fs::path& out, std::vector<std::string> extra) const {
        std::vector<std::string> args = {"generate", "--out", out.string()};
        args.insert(args.end(), kQuick.begin(), kQuick.end());
        args.insert(args.end(), extra.begin(), extra.end());
        return Author(args);
    }

private:
    EngineTest::TempFolder _folder{"tanglet-generate"};
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The count of a tally row ("rejected: intact     3   25.0%"): the word before the share.
int TallyCount(const std::string& row) {
    std::istringstream words(row);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    return w.size() >= 2 ? std::stoi(w[w.size() - 2]) : -1;
}

std::map<std::string, std::string> FilesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) files[e.path().filename().string()] = ReadAll(e.path());
    return files;
}

TEST(GenerateOptions, MissingOrMalformedOptionsEndWithTheUsage) {
    Scratch s;
    const std::string out = (s.Folder() / "out").string();
    const std::string file = (s.Folder() / "output.txt").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {{"generate", "--count", "2", "--out", out}, 2, "generate needs --seed"},
        {{"generate", "--seed", "1", "--out", out}, 2, "generate needs --count"},
        {{"generate", "--seed", "1", "--count", "2"}, 2, "generate needs --out"},
        {{"generate", "--seed", "x", "--count", "2", "--out", out}, 2, "seed"},
        {{"generate", "--seed", "-1", "--count", "2", "--out", out}, 2, "seed"},
        {{"generate", "--seed", "1", "--count", "0", "--out", out}, 2, "count"},
        {{"generate", "--seed", "1", "--count", "2", "--out", out, "--gimmicks", "hat,hats"}, 2, "'hats'"},
        {{"generate", "--seed", "1", "--count", "2", "--out", out, "--prefix", "../up"}, 2, "--prefix"},
        {{"generate", "Gimmick_50", "--seed", "1", "--count", "2", "--out", out}, 2, "takes no argument"},
        {{"validate", "Gimmick_50", "--seed", "1"}, 2, "'--seed' belongs to the generate command"},
        {{"generate", "--seed", "1", "--count", "2", "--out", out, "--against", "NoSuchTable"}, 1, "NoSuchTable"},
        // The output folder is a file.
        {{"generate", "--seed", "1", "--count", "2", "--out", file}, 1, "--out"},
    };
    for (const Case& c : cases) {
        const Outcome o = s.Author(c.args);
        SCOPED_TRACE(c.args[0] + " ... " + c.args.back());
        ASSERT_FALSE(o.timedOut);
        EXPECT_EQ(o.status, c.status) << o.output;
        EXPECT_NE(o.output.find(c.says), std::string::npos) << o.output;
    }
}

// One generation shared by the cases below: seed 1, two levels, written as
// the table "GenT" too.
class Generation : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch = new Scratch();
        first = new Outcome(scratch->Generate(scratch->Folder() / "a", {"--jobs", "2", "--verbose", "--write-table", "GenT"}));
    }
    static void TearDownTestSuite() {
        delete first;
        delete scratch;
    }
    static Scratch* scratch;
    static Outcome* first;
};
Scratch* Generation::scratch = nullptr;
Outcome* Generation::first = nullptr;

TEST_F(Generation, TheSameSeedWritesTheSameFilesWithAnyNumberOfJobs) {
    ASSERT_FALSE(first->timedOut) << first->output;
    ASSERT_EQ(first->status, 0) << first->output;
    const Outcome again = scratch->Generate(scratch->Folder() / "b", {"--jobs", "1"});
    ASSERT_EQ(again.status, 0) << again.output;
    const auto a = FilesIn(scratch->Folder() / "a"), b = FilesIn(scratch->Folder() / "b");
    EXPECT_EQ((std::set<std::string>{"Gen_001.json", "Gen_002.json"}), [&] {
        std::set<std::string> names;
        for (const auto& [name, text] : a) names.insert(name);
        return names;
    }());
    EXPECT_EQ(a, b);
    // Each design carries its difficulty figure, as the table printed it.
    for (const auto& [name, text] : a) {
        const auto j = nlohmann::json::parse(text);
        ASSERT_TRUE(j.contains("difficulty")) << text;
        ASSERT_TRUE(j.contains("generated")) << text;
        std::ostringstream figure;
        figure << std::fixed << std::setprecision(2) << j["difficulty"]["figure"].get<double>();
        const std::string level = name.substr(0, name.size() - 5);
        const size_t row = first->output.find("  " + level + " ");
        ASSERT_NE(row, std::string::npos) << first->output;
        const std::string line = first->output.substr(row, first->output.find('\n', row) - row);
        EXPECT_NE(line.find(" " + figure.str() + " "), std::string::npos) << line;
    }
}

TEST_F(Generation, KeptLevelsPassTheValidationAndShowDifferentGoalPoses) {
    ASSERT_EQ(first->status, 0) << first->output;
    const Outcome v = scratch->Author({"validate", "GenT", "--orders", "2", "--jobs", "2"});
    EXPECT_EQ(v.status, 0) << v.output;
    EXPECT_NE(v.output.find("2 of 2 levels pass"), std::string::npos) << v.output;
    EXPECT_NE(v.output.find("none alike"), std::string::npos) << v.output;
    // The tally accounts for every candidate: kept, spare and each reason.
    int tried = -1, sum = 0;
    for (const std::string& row : Lines(first->output)) {
        if (row.starts_with("tried ")) tried = TallyCount(row);
        if (row.starts_with("kept ") || row.starts_with("spare ") || row.starts_with("rejected: ")) sum += TallyCount(row);
    }
    EXPECT_GT(tried, 0) << first->output;
    EXPECT_EQ(sum, tried) << first->output;
}

TEST_F(Generation, ACandidateLikeAReferenceLevelIsRejectedNamingIt) {
    ASSERT_EQ(first->status, 0) << first->output;
    // The same seed against the levels it made: the same candidates come up
    // and each kept one is now the level already there (up to the last
    // candidate the table took; a spare kept after it is not in the table).
    int candidates = 0;
    for (const auto& [name, text] : FilesIn(scratch->Folder() / "a"))
        candidates = std::max(candidates, nlohmann::json::parse(text)["generated"]["candidate"].get<int>() + 1);
    ASSERT_GT(candidates, 0) << first->output;
    const Outcome o = scratch->Generate(scratch->Folder() / "c", {"--jobs", "2", "--verbose", "--against", "GenT",
                                                                  "--max-candidates", std::to_string(candidates)});
    EXPECT_EQ(o.status, 1) << o.output;
    EXPECT_NE(o.output.find("only 0 of 2 levels passed after " + std::to_string(candidates) + " candidates"),
              std::string::npos)
        << o.output;
    int alike = 0, rejected = 0;
    for (const std::string& row : Lines(o.output)) {
        if (!row.starts_with("candidate ")) continue;
        if (row.find("rejected (goal alike): goal pose 0.000 m from Levels/GenT/Gen_00") != std::string::npos) ++alike;
        // Every candidate names the validation column (or the stage rule)
        // that turned it down, and what went wrong.
        const size_t reason = row.find(": rejected (");
        const size_t problem = row.find("): ", reason);
        ASSERT_NE(reason, std::string::npos) << row;
        ASSERT_NE(problem, std::string::npos) << row;
        EXPECT_GT(problem, reason + 12) << row;
        EXPECT_GT(row.size(), problem + 3) << row;
        ++rejected;
    }
    EXPECT_EQ(alike, 2) << o.output;
    EXPECT_EQ(rejected, candidates) << o.output;
}

}  // namespace
