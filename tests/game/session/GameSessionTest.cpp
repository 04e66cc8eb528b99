// Whole runs of the game as the program makes them: the player bot over the
// first levels from a fresh data folder, a recording and its replay, and the
// recording file's format.

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "game/GameManager.h"
#include "game/session/GameSession.h"
#include "tests/engine/core/TempFolder.h"
#include "game/session/InputRecording.h"
#include "game/PlayData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace Tanglet::Testing {
namespace {

namespace fs = std::filesystem;

// Runs whole headless game sessions and checks what they leave behind. Each session case takes
// settings from Headless with a data folder of its own under root, and either hands them to
// GameSession::Play or drives the frames itself. It then looks at the outcome, the state hash or
// the progress that Stored reads back. Equal frame counts and hashes serve as the sign that two
// runs did the same. The InputRecording tests need no session: they feed text or files to the
// reader and check the result or the error message.
class GameSessionTest : public ::testing::Test {
protected:
    EngineTest::TempFolder folder{"tanglet-session"};
    // Initialized from folder, so it must stay declared after it.
    fs::path root = folder.Path();
    void SetUp() override {
        Engine::Log::SetEcho(false);
    }
    void TearDown() override {
        Engine::Log::SetEcho(true);
    }
    // A distinct folder name gives a run its own progress, so two runs in one case do not read
    // each other's files.
    GameSession::Settings Headless(const std::string& dataFolder) {
        GameSession::Settings s;
        s.headless = true;
        s.device = "phone-small";
        s.assets = TANGLET_TEST_ASSETS_DIR;
        s.dataDir = (root / dataFolder).string();
        fs::create_directories(s.dataDir);
        return s;
    }
    // The progress record and the stored level index a run left behind.
    std::pair<PlayData, int> Stored(const std::string& dataFolder) {
        // The run's own application is gone by now, so a temporary one is made current to lead
        // PlayData to the run's folder. It is unset again before it goes out of scope.
        Engine::Application app;
        Engine::Application::SetCurrent(&app);
        app.SetPersistentDataPath((root / dataFolder).string());
        PlayData::ResetFilePath();
        const PlayData record = PlayData::Load(99);
        // A missing key reads as -1, which cannot be mistaken for the first level's index 0.
        int index = -1;
        {
            // The inner block closes the store before the application is unset.
            Engine::PreferenceStore store(root / dataFolder / "prefs.json");
            index = store.GetInt(GameManager::_prefsKeyLevelIndex, -1);
        }
        PlayData::ResetFilePath();
        Engine::Application::SetCurrent(nullptr);
        return {record, index};
    }
};

TEST_F(GameSessionTest, TheBotClearsTheFirstLevelsFromAFirstLaunch) {
    GameSession::Settings s = Headless("fresh");
    s.autoplay = true;
    s.levels = 3;
    const GameSession::Outcome o = GameSession::Play(s);
    ASSERT_EQ(o.status, 0);
    ASSERT_EQ(o.cleared.size(), 3u);
    const char* names[] = {"Level_001", "Level_002", "Level_003"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(o.cleared[size_t(i)].index, i);
        EXPECT_EQ(o.cleared[size_t(i)].level, names[i]);
        // Each clear adds 50, so the totals are 50, 100 and 150.
        EXPECT_EQ(o.cleared[size_t(i)].gems, 50 * (i + 1));
        EXPECT_GT(o.cleared[size_t(i)].seconds, 0.5);
    }
    const auto [record, index] = Stored("fresh");
    EXPECT_EQ(record, (PlayData{150, 2, 1, {}}));
    // The run ends on the third result: the index moves on only with next.
    EXPECT_EQ(index, 2);
}

// A host that owns the frame loop (a browser) starts the session, drives its
// frames and finishes it: the same run as Play, and everything put back.
TEST_F(GameSessionTest, ASessionDrivenFrameByFrameEndsAsPlayDoes) {
    GameSession::Settings s = Headless("played");
    s.autoplay = true;
    s.levels = 1;
    const GameSession::Outcome played = GameSession::Play(s);
    ASSERT_EQ(played.status, 0);

    // Remembered by address, to show that the session installs its own application while it runs
    // and that Finish puts this one back.
    Engine::Application* outside = &Engine::Application::Current();
    GameSession::Settings d = Headless("driven");
    d.autoplay = true;
    d.levels = 1;
    GameSession session(d);
    ASSERT_TRUE(session.Start());
    ASSERT_NE(session.Loop(), nullptr);
    EXPECT_NE(&Engine::Application::Current(), outside);
    // Frame returns false on the frame that ends the run, so the loop counts one less than the
    // session does: a run of 100 frames leaves 99 here.
    uint64_t frames = 0;
    while (session.Frame()) ++frames;
    // This extra call must not count as a frame either, or driven.frames would differ from
    // played.frames below.
    EXPECT_FALSE(session.Frame());  // over: nothing runs any more
    const GameSession::Outcome driven = session.Finish();
    EXPECT_EQ(driven.status, 0);
    EXPECT_EQ(driven.frames, played.frames);
    EXPECT_EQ(frames + 1, driven.frames);  // the last frame reports the end
    EXPECT_EQ(driven.stateHash, played.stateHash);
    EXPECT_EQ(&Engine::Application::Current(), outside);
    EXPECT_FALSE(Engine::PreferenceStore::IsOpen());
}

TEST_F(GameSessionTest, TheBotBuysTheCheapestFurnitureOnceMyRoomOpens) {
    GameSession::Settings s = Headless("buyer");
    s.autoplay = true;
    s.buy = true;
    s.levels = 6;
    const GameSession::Outcome o = GameSession::Play(s);
    ASSERT_EQ(o.status, 0);
    ASSERT_EQ(o.cleared.size(), 6u);
    // My Room opens from the fifth clear (250 gems): the plant (80), then the chair (100).
    ASSERT_EQ(o.bought.size(), 2u);
    EXPECT_EQ(o.bought[0].name, "Plant");
    EXPECT_EQ(o.bought[0].gemsLeft, 170);
    EXPECT_EQ(o.bought[1].name, "Chair");
    // The sixth clear adds 50 to the 170 left after the plant, and the chair takes 100: 170 + 50 -
    // 100 = 120.
    EXPECT_EQ(o.bought[1].gemsLeft, 120);
    const auto [record, index] = Stored("buyer");
    EXPECT_EQ(record, (PlayData{120, 5, 1, {1, 2}}));
    EXPECT_EQ(index, 5);
}

TEST_F(GameSessionTest, AReplayEndsWithTheRecordedStateHash) {
    GameSession::Settings s = Headless("recorded");
    s.autoplay = true;
    s.levels = 1;
    s.record = (root / "run.txt").string();
    const GameSession::Outcome recorded = GameSession::Play(s);
    ASSERT_EQ(recorded.status, 0);

    GameSession::Settings r = Headless("replayed");
    // Autoplay stays off, so the input comes from the recording and not from a second bot.
    r.replay = s.record;
    const GameSession::Outcome replayed = GameSession::Play(r);
    ASSERT_EQ(replayed.status, 0);
    EXPECT_EQ(replayed.frames, recorded.frames);
    EXPECT_EQ(replayed.stateHash, recorded.stateHash);
    EXPECT_EQ(Stored("replayed").first, Stored("recorded").first);

    // Without the input the same frames end elsewhere.
    GameSession::Settings idle = Headless("idle");
    // The idle run lasts as many frames as the recorded one. Its different hash shows that the
    // hash depends on the input, without which the equality above would prove nothing.
    idle.frames = static_cast<long>(recorded.frames);
    EXPECT_NE(GameSession::Play(idle).stateHash, recorded.stateHash);
}

TEST_F(GameSessionTest, ADamagedRecordingIsRefusedNamingTheFile) {
    const fs::path file = root / "bad.txt";
    std::ofstream(file) << "tanglet-input 1\n3 down 10 20 1 0\n2 up 10 20 0 0\nend 9\n";
    GameSession::Settings r = Headless("bad");
    r.replay = file.string();
    // The refusal has to reach stderr even though SetUp turned the log's echo off.
    testing::internal::CaptureStderr();
    const GameSession::Outcome o = GameSession::Play(r);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(err.find(file.string()), std::string::npos) << err;
    EXPECT_NE(err.find("line 3"), std::string::npos) << err;
}

// A full device in the output's place: every write to it fails with ENOSPC.
// As root it is a node of our own in the test's folder (so that a writer that
// renames over its target cannot take the machine's /dev/full with it).
fs::path FullDevice(const fs::path& folder) {
    const fs::path own = folder / "full";
    // On Linux, major 1 and minor 7 are the numbers of /dev/full. If mknod fails even as root, as
    // it can in a container, the machine's own device is used.
    if (::geteuid() == 0 && ::mknod(own.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) return own;
    return "/dev/full";
}

TEST_F(GameSessionTest, AnOutputThatCannotBeWrittenEndsTheRunWithStatusOne) {
    const fs::path full = FullDevice(root);
    const struct {
        const char* what;
        std::function<void(GameSession::Settings&)> set;
    } cases[] = {
        {"recording", [&](GameSession::Settings& s) { s.record = full.string(); }},
        {"screenshot",
         [&](GameSession::Settings& s) {
             s.screenshot = full.string();
             // Set early, so that the screenshot comes due within the ten frames of the run.
             s.at = 0.1;
         }},
    };
    for (const auto& c : cases) {
        GameSession::Settings s = Headless(c.what);
        s.frames = 10;
        c.set(s);
        testing::internal::CaptureStderr();
        const GameSession::Outcome o = GameSession::Play(s);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(o.status, 1) << c.what << ": " << err;
        // A writer that renames a finished temporary file over its target would leave a regular
        // file here and never meet the write error.
        EXPECT_TRUE(fs::is_character_file(full)) << c.what << ": the device was replaced";
    }
}

TEST(InputRecordingFile, ALongLineIsRefusedAfterItsBoundAndQuotedShort) {
    EngineTest::TempFolder folder{"tanglet-recording"};
    // The first line holds 8,388,608 digits and must be refused for its length. The second has 15
    // + 200 = 215 bytes, under the bound of 256, so it is parsed and fails on its content.
    const struct {
        const char* what;
        std::string line;
        const char* said;
    } cases[] = {
        {"a line of 8 MB", "1 down " + std::string(8 << 20, '7') + " 2 1 0", "line 2: longer than 256 bytes"},
        {"a bad line under the bound", "1 down 1 2 1 0 " + std::string(200, 'q'), "line 2: expected"},
    };
    for (const auto& c : cases) {
        const fs::path file = folder.Path() / "run.txt";
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // Read opens the file. Truncation matters because both cases share the name.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << "tanglet-input 1\n"
                                                                << c.line << "\nend 5\n";
        std::string error;
        EXPECT_FALSE(InputRecording::Read(file, error)) << c.what;
        // The printed error is cut at 300 characters, so a failure here cannot flood the output
        // with the long line.
        EXPECT_NE(error.find(c.said), std::string::npos) << c.what << ": " << error.substr(0, 300);
        EXPECT_LT(error.size(), 300u) << c.what;
        // Cleared so that Parse cannot pass on the message Read left.
        error.clear();
        EXPECT_FALSE(InputRecording::Parse("tanglet-input 1\n" + c.line + "\nend 5\n", error)) << c.what;
        EXPECT_NE(error.find(c.said), std::string::npos) << c.what;
        EXPECT_LT(error.size(), 300u) << c.what;
    }
    // Streamed: lines split across reads still parse, and a pipe is refused at once.
    InputRecording::Recording many;
    // The growing x values vary the line lengths, so the ends of reads fall at different places
    // within a line.
    for (uint64_t i = 0; i < 20000; ++i)
        many.entries.push_back({i, {Engine::InputEventType::PointerMove, {float(i) * 0.37f, 3.0f}, true, 0}});
    many.frames = 20000;
    const fs::path file = folder.Path() / "many.txt";
    std::string error;
    ASSERT_TRUE(InputRecording::Write(file, many, error)) << error;
    const auto back = InputRecording::Read(file, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->entries, many.entries);
    const fs::path pipe = folder.Path() / "pipe";
    // Nothing ever opens the pipe for writing, so a plain blocking open for reading would hang the
    // test instead of failing it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    EXPECT_FALSE(InputRecording::Read(pipe, error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

TEST(InputRecordingFormat, RoundTripsEveryEventBitForBit) {
    InputRecording::Recording rec;
    Engine::InputEvent down{Engine::InputEventType::PointerDown, {310.2039f, 1157.6592f}, true, 0};
    // Neither 0.1 nor 1e-7 has an exact binary form, so the text must carry enough digits to
    // restore the same float.
    Engine::InputEvent move{Engine::InputEventType::PointerMove, {0.1f, 1e-7f}, true, 0};
    Engine::InputEvent key{Engine::InputEventType::KeyDown, {0, 0}, false, 'r'};
    // Two events share frame 0, so their order must survive as well. The 40 frames run on past the
    // last event at 17, and that length has to come back too.
    rec.entries = {{0, down}, {0, move}, {17, key}};
    rec.frames = 40;
    std::string error;
    const auto back = InputRecording::Parse(InputRecording::Format(rec), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->entries, rec.entries);
    EXPECT_EQ(back->frames, 40u);
}

TEST(InputRecordingFormat, ProblemsNameTheLine) {
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"", "line 1"},
        {"tanglet-input 2\nend 0\n", "line 1"},
        {"tanglet-input 1\n1 press 1 2 1 0\nend 3\n", "line 2"},
        {"tanglet-input 1\n1 down 1 2 1\nend 3\n", "line 2"},
        {"tanglet-input 1\n1 down 1 2 1 0 9\nend 3\n", "line 2"},
        {"tanglet-input 1\n1 down x 2 1 0\nend 3\n", "line 2"},
        {"tanglet-input 1\n5 down 1 2 1 0\n4 up 1 2 0 0\nend 9\n", "line 3"},
        {"tanglet-input 1\n5 down 1 2 1 0\n", "line 3"},
        {"tanglet-input 1\n5 down 1 2 1 0\nend 2\n", "line 3"},
        {"tanglet-input 1\nend 2\n1 down 1 2 1 0\n", "line 3"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(InputRecording::Parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.line), std::string::npos) << c.text << " -> " << error;
    }
}

}  // namespace
}  // namespace Tanglet::Testing
