/*
 * Checks how command-line text becomes numbers and folders, and how a termination signal becomes a
 * request that can be polled. Parsing only stores the text; a value is checked when it is fetched,
 * and a refused one gives no result and leaves a message in Error. Folder checks run on a
 * temporary tree and may create the data folder. The signal test changes handlers for the whole
 * process and therefore puts the defaults back at the end.
 */
#include "engine/core/CommandLine.h"
#include "engine/core/QuitSignals.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

using namespace Engine;

namespace {

CommandLine Options() {
    CommandLine cl("prog", "");
    cl.SharedOptions().Value("count", "N", "").Value("at", "SECONDS", "").Flag("fast", "");
    return cl;
}

// Puts the program name in front, as in a real argv. The list is taken by value, so the caller's
// copy stays unchanged.
bool ParseArgs(CommandLine& cl, std::vector<const char*> args) {
    args.insert(args.begin(), "prog");
    return cl.Parse(static_cast<int>(args.size()), args.data());
}

struct NumberCase {
    const char* text;
    std::optional<long> integer;   // --count in [0, 2147483647]
    std::optional<double> number;  // --at, at least 0
};

TEST(CommandLineTest, NumbersAreNeverNarrowedWrappedOrInfinite) {
    const NumberCase cases[] = {
        {"0", 0, 0.0},
        {"12", 12, 12.0},
        {"+7", 7, 7.0},
        {"2147483647", 2147483647, 2147483647.0},
        {"2147483648", std::nullopt, 2147483648.0},  // past int: would run none
        {"4294967297", std::nullopt, 4294967297.0},  // would wrap to 1
        {"99999999999999999999", std::nullopt, 1e20},
        {"-1", std::nullopt, std::nullopt},
        {"1.5", std::nullopt, 1.5},
        {"abc", std::nullopt, std::nullopt},
        {"12abc", std::nullopt, std::nullopt},
        {" 3", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"-inf", std::nullopt, std::nullopt},
        {"1e999", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
    };
    for (const NumberCase& c : cases) {
        CommandLine cl = Options();
        // Parsing succeeds even for "abc" and "-1": whatever follows a value option is taken as
        // its text, leading dash included.
        ASSERT_TRUE(ParseArgs(cl, {"--count", c.text, "--at", c.text})) << c.text;
        EXPECT_EQ(cl.GetInteger("count", 5, 0, 2147483647), c.integer) << c.text;
        if (!c.integer) {
            EXPECT_NE(cl.Error().find("--count"), std::string::npos) << cl.Error();
        }
        // A fresh command line, so an error left by --count cannot be mistaken for one about --at.
        CommandLine other = Options();
        ASSERT_TRUE(ParseArgs(other, {"--at", c.text}));
        // The last argument is the minimum, which is why -1 is refused although it is finite.
        EXPECT_EQ(other.GetNumber("at", 0.0, 0.0), c.number) << c.text;
        if (!c.number) {
            EXPECT_NE(other.Error().find("finite number"), std::string::npos) << other.Error();
        }
        EXPECT_EQ(CommandLine::ParseInteger(c.text, 0, 2147483647), c.integer) << c.text;
    }
}

TEST(CommandLineTest, AbsentOptionsGiveTheirFallback) {
    CommandLine cl = Options();
    ASSERT_TRUE(ParseArgs(cl, {"--fast"}));
    // The fallback must also not leave an error behind to be confused with a bad value, so it is
    // returned as a plain result.
    EXPECT_EQ(cl.GetInteger("count", 5, 0, 10), 5);
    EXPECT_EQ(cl.GetNumber("at", 0.25), 0.25);
}

TEST(CommandLineTest, SharedFoldersMustExistAndTheDataFolderBeWritableOrMade) {
    EngineTest::TempFolder folder;
    const std::string dir = folder.Path().string();
    const std::string file = folder.Write("plain.txt", "x").string();
    const std::string missing = dir + "/missing";
    const std::string fresh = dir + "/fresh/data";
    const std::string underAFile = file + "/data";
    const std::string readOnly = dir + "/read-only";
    // Without write permission for anyone; root can write here all the same, so the last case
    // below expects no problem when run as root.
    ASSERT_EQ(mkdir(readOnly.c_str(), 0555), 0);
    struct Case {
        std::vector<const char*> args;
        const char* problem;  // "" when fine
    };
    const Case cases[] = {
        {{}, ""},
        {{"--assets", dir.c_str(), "--data-dir", dir.c_str()}, ""},
        {{"--assets", missing.c_str()}, "the assets folder"},
        {{"--assets", file.c_str()}, "is not a folder"},
        {{"--data-dir", fresh.c_str()}, ""},  // made, parents too
        {{"--data-dir", underAFile.c_str()}, "cannot be made: Not a directory"},
        {{"--data-dir", file.c_str()}, "is not a folder"},
        {{"--assets", readOnly.c_str()}, ""},  // resources are only read
        {{"--data-dir", readOnly.c_str()}, geteuid() == 0 ? "" : "is not writable"},
    };
    for (const Case& c : cases) {
        CommandLine cl = Options();
        ASSERT_TRUE(ParseArgs(cl, c.args));
        const std::string problem = cl.SharedFolderProblem();
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
            // Each case that expects a problem has an option followed by its path, so args[1] is
            // that path. The case without arguments expects none and never gets here.
            EXPECT_NE(problem.find(c.args[1]), std::string::npos) << problem;
        }
    }
    // The check itself made this folder and its missing parent.
    EXPECT_TRUE(std::filesystem::is_directory(fresh));
}

TEST(QuitSignalsTest, AFirstSignalIsARequestToQuit) {
    QuitSignals::Install();
    QuitSignals::Reset();
    EXPECT_EQ(QuitSignals::Received(), 0);
    raise(SIGTERM);  // with the default action this would end the test program
    // raise returns only after the handler has run, so the result can be read without waiting.
    EXPECT_EQ(QuitSignals::Received(), SIGTERM);
    QuitSignals::Reset();
    // Without this, a later Ctrl-C or SIGTERM would only be recorded and would not end the test
    // program.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
}

}  // namespace
