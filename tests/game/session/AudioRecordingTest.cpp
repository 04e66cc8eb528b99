// `tanglet --audio-out FILE.wav`: the mix of a headless run recorded in the
// run's own time through OpenAL Soft's loopback device. The file is as long
// as the run (within a frame), it holds the game's sound, and the same run
// writes the same bytes.

#include "engine/audio/AudioSystem.h"
#include "engine/audio/sndfile/SoundFile.h"
#include "engine/core/Log.h"
#include "game/session/GameSession.h"
#include "tests/engine/core/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace Tanglet::Testing {
namespace {

namespace fs = std::filesystem;

class AudioRecordingTest : public ::testing::Test {
protected:
    EngineTest::TempFolder folder{"tanglet-recording"};
    Engine::AudioOutput before = Engine::AudioSystem::Configured();
    void SetUp() override { Engine::Log::SetEcho(false); }
    void TearDown() override {
        Engine::AudioSystem::Configure(before);
        Engine::Log::SetEcho(true);
    }
    GameSession::Outcome Record(const std::string& name) {
        Engine::AudioSystem::Configure({Engine::AudioOutput::Kind::WaveFile, folder.Path() / (name + ".wav")});
        GameSession::Settings s;
        s.headless = true;
        s.device = "phone-small";
        s.assets = TANGLET_TEST_ASSETS_DIR;
        s.dataDir = (folder.Path() / name).string();
        fs::create_directories(s.dataDir);
        s.autoplay = true;
        s.levels = 1;
        return GameSession::Play(s);
    }
    static std::string Bytes(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(AudioRecordingTest, TheFileLastsAsLongAsTheRunAndRepeatsByteForByte) {
    const GameSession::Outcome first = Record("first");
    ASSERT_EQ(first.status, 0);
    Engine::SoundFile::Pcm pcm;
    std::string error;
    ASSERT_TRUE(Engine::SoundFile::Read(folder.Path() / "first.wav", pcm, error)) << error;
    ASSERT_EQ(pcm.channels, 2);
    ASSERT_GT(pcm.frequency, 0);
    const double seconds = static_cast<double>(pcm.samples.size() / 2) / pcm.frequency;
    EXPECT_NEAR(seconds, first.gameSeconds, GameSession::kFrameDelta + 1e-6);
    EXPECT_NEAR(seconds, static_cast<double>(first.frames) * GameSession::kFrameDelta, GameSession::kFrameDelta + 1e-6);
    // The tune and the effects are in it, not silence.
    int16_t loudest = 0;
    for (int16_t v : pcm.samples) loudest = std::max<int16_t>(loudest, static_cast<int16_t>(std::abs(v)));
    EXPECT_GT(loudest, 1000);

    const GameSession::Outcome second = Record("second");
    ASSERT_EQ(second.status, 0);
    EXPECT_EQ(second.frames, first.frames);
    EXPECT_TRUE(Bytes(folder.Path() / "first.wav") == Bytes(folder.Path() / "second.wav"));
}

}  // namespace
}  // namespace Tanglet::Testing
