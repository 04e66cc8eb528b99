// The tanglet program end to end: options, headless screenshot, exit codes.

#include "engine/render/Bitmap.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#ifdef TANGLET_PROGRAM
namespace {

struct ProgramRun {
    // Stays -1 when the program could not be started or did not exit normally, so it cannot be
    // mistaken for a real exit code.
    int status = -1;
    std::string output;
};

// The arguments go through the shell, so paths in them need their own quotes. The environment text
// is handed to env, which accepts both assignments and -u options. Error output is merged in,
// letting tests search messages and reports alike.
ProgramRun RunTanglet(const std::string& args, const std::string& environment = "SDL_VIDEODRIVER=offscreen") {
    ProgramRun r;
    const std::string command = "env " + environment + " '" + std::string(TANGLET_PROGRAM) + "' " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) r.output += buffer;
    // pclose gives a wait status, not the exit code, so the code has to be unpacked from it.
    const int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

TEST(TangletProgram, HeadlessScreenshotWritesTheFrameAndExits) {
    const auto file = std::filesystem::temp_directory_path() / "tanglet-program-shot.png";
    // A picture left by an earlier run would otherwise satisfy the existence check.
    std::filesystem::remove(file);
    const ProgramRun r = RunTanglet("--scene Demo --headless --device phone-small --screenshot '" + file.string() + "' --at 0.25");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("loaded scene Demo"), std::string::npos) << r.output;
    // 0.25 s at 60 frames a second is 15 frames.
    EXPECT_NE(r.output.find("ran 15 frames"), std::string::npos) << r.output;
    ASSERT_TRUE(std::filesystem::exists(file));
    // PNG signature and the phone-small size in the header (big-endian).
    FILE* f = std::fopen(file.string().c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char header[24] = {};
    ASSERT_EQ(std::fread(header, 1, sizeof header, f), sizeof header);
    std::fclose(f);
    EXPECT_EQ(header[1], 'P');
    // The bytes are unsigned so that values above 127 do not turn negative when shifted: 720 is 2
    // * 256 + 208.
    EXPECT_EQ((header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19]), 720);
    EXPECT_EQ((header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23]), 1280);
    std::filesystem::remove(file);
}

TEST(TangletProgram, BadOptionsPrintTheUsageAndExitWithTwo) {
    for (const char* args : {"--bogus", "--frames", "--frames -3", "--device toaster", "--at 1", "--headless --at x --screenshot a.png"}) {
        const ProgramRun r = RunTanglet(args);
        EXPECT_EQ(r.status, 2) << args << "\n"
                               << r.output;
        // The word FILE is what marks the usage text, since one of the cases passes --screenshot
        // itself.
        EXPECT_NE(r.output.find("--screenshot FILE"), std::string::npos) << args << ": usage expected\n"
                                                                         << r.output;
    }
    const ProgramRun help = RunTanglet("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("phone-notch"), std::string::npos) << "the device names are listed";
}

TEST(TangletProgram, HeadlessRunWithoutScreenshotKeepsItsReport) {
    const ProgramRun r = RunTanglet("--scene Demo --headless --frames 3");
    EXPECT_EQ(r.status, 0) << r.output;
    // Three frames of 1/60 s make 0.050 s. A scene that cannot be found gives 1, apart from the 2
    // used for bad options.
    EXPECT_NE(r.output.find("ran 3 frames: game time 0.050 s"), std::string::npos) << r.output;
    const ProgramRun missing = RunTanglet("--headless --frames 1 --scene NoSuchScene");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("NoSuchScene"), std::string::npos);
}

TEST(TangletProgram, WithoutADisplayOrHeadlessItSaysSoAndFails) {
    // This replaces the default environment, so the offscreen driver is gone along with both
    // display variables.
    const ProgramRun r = RunTanglet("--frames 1", "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
}

TEST(TangletProgram, OptionsThatDoNotGoTogetherAreRefused) {
    for (const char* args : {"--levels 2", "--autoplay --replay r.txt", "--replay r.txt --frames 3", "--autoplay --levels -1"}) {
        // With --headless given, a missing display cannot be the cause of failure; that would exit
        // with 1, not 2.
        const ProgramRun r = RunTanglet(std::string("--headless ") + args);
        EXPECT_EQ(r.status, 2) << args << "\n"
                               << r.output;
    }
}

}  // namespace
#endif
