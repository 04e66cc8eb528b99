// The content builder's design reader on designs it must refuse: each one
// is a logged error naming the file and the place, never an exception, so
// that the builder can go on to the next design and end with status 1.

#include "engine/core/Log.h"
#include "tests/engine/core/TempFolder.h"
#include "tools/content-builder/LevelDesign.h"

#include <gtest/gtest.h>

#include <string>

namespace Tanglet::Testing {
namespace {

// Drives the design reader with a table of broken designs. Each row becomes a parameter of one
// test, which writes the text into a scratch folder, reads it with log echo off and looks in the
// captured log for the file's path followed by the row's place. A plain test at the end reads a
// well-formed design, so a reader that refused everything would not pass.
struct BadDesign {
    const char* name;
    std::string text;
    const char* place;  // in the logged error, after the file
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failing row would be shown as the raw bytes of the struct.
void PrintTo(const BadDesign& d, std::ostream* out) { *out << d.name; }

// A well-formed rope that the rows wrap in their own text, so that the fault under test is the one
// thing wrong. It is 57 characters long, and the column expected for the NUL row counts on that.
constexpr const char* kRope = R"({"body": "LowerArmL", "point": "hand", "anchor": [-1, 3]})";

class DesignReadTest : public ::testing::TestWithParam<BadDesign> {};

TEST_P(DesignReadTest, IsALoggedErrorNamingTheFileAndThePlace) {
    const BadDesign& d = GetParam();
    EngineTest::TempFolder folder("tanglet-design");
    const auto file = folder.Write("Level_900.json", d.text);
    Engine::Log::SetEcho(false);
    Engine::LogCapture log;
    // Declared outside the macro because EXPECT_NO_THROW runs its statement in a block of its own,
    // and the result is checked after it.
    std::optional<Content::LevelDesign> read;
    EXPECT_NO_THROW(read = Content::ReadLevelDesign(file));
    // Echo comes back before the checks. Nothing between the two calls can leave the test early,
    // since a throw is caught by EXPECT_NO_THROW, so later tests do not inherit a silent log.
    Engine::Log::SetEcho(true);
    EXPECT_FALSE(read);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, file.string() + ": " + d.place))
        << (log.Entries().empty() ? "nothing logged" : log.Entries().back().text);
}

// Columns count from 1. NotJson holds 11 characters, so the error is at column 12, just past the
// end. In NulAfterTheDesign the opening takes 11, the rope 57 and the closing brackets 2, which
// puts the NUL at 71; it is appended as a char because a plain C string would end there. 1e300
// fits a double but not a float. The lambda turns each row's name into the test's name, so names
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Designs, DesignReadTest,
    ::testing::Values(
        BadDesign{"SurplusNotABoolean",
                  R"({"ropes": [{"body": "LowerArmL", "point": "hand", "anchor": [-1, 3], "surplus": 1}]})",
                  "ropes[0].surplus: expected true or false, found 1"},
        BadDesign{"RopeNotAnObject", std::string(R"({"ropes": [)") + kRope + R"(, "LowerArmR"]})",
                  "ropes[1]: expected an object, found \"LowerArmR\""},
        BadDesign{"PropNotAnObject", std::string(R"({"ropes": [)") + kRope + R"(], "props": [7]})",
                  "props[0]: expected an object, found 7"},
        BadDesign{"PuppetNotAnObject", std::string(R"({"puppet": [0, 1], "ropes": [)") + kRope + "]}",
                  "puppet: expected an object"},
        BadDesign{"NumberBeyondAFloat",
                  R"({"ropes": [{"body": "LowerArmL", "point": "hand", "anchor": [-1, 3], "slack": 1e300}]})",
                  "ropes[0].slack: expected a number, found 1e+300"},
        BadDesign{"GoalBodyNotAName", std::string(R"({"ropes": [)") + kRope + R"(], "goalBodies": ["Head", {"a": 1}]})",
                  "goalBodies[1]: expected a puppet part or prop name"},
        BadDesign{"NotJson", R"({"ropes": [)", "malformed JSON at line 1, column 12"},
        BadDesign{"NulAfterTheDesign", std::string(R"({"ropes": [)") + kRope + "]}" + '\0' + "x",
                  "malformed JSON at line 1, column 71: a NUL byte"},
        BadDesign{"NotAnObject", "[1, 2]", "a level design is a JSON object"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DesignRead, AGoodDesignReadsItsRopes) {
    EngineTest::TempFolder folder("tanglet-design");
    const auto file = folder.Write(
        "Level_901.json", R"({"ropes": [{"body": "LowerArmL", "point": "hand", "anchor": [-1, 3], "surplus": true}]})");
    const auto read = Content::ReadLevelDesign(file);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->ropes.size(), 1u);
    EXPECT_TRUE(read->ropes[0].surplus);
    // The text has no name in it: the design is called after its file, without the extension.
    EXPECT_EQ(read->name, "Level_901");
}

}  // namespace
}  // namespace Tanglet::Testing
