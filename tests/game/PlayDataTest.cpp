// The progress file: byte layout, round trip, damaged files and the
// atomic replacement.

#include "engine/core/Application.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "game/PlayData.h"
#include "tests/engine/core/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace Tanglet::Testing {
namespace {

namespace fs = std::filesystem;

// Gives each test its own application and an empty folder for the progress file. The log is
// captured so that tests can count messages, and its echo is off while a test runs.
class PlayDataTest : public ::testing::Test {
protected:
    Engine::Application app;
    Engine::LogCapture log;
    EngineTest::TempFolder folder{"tanglet-playdata"};
    // Initialized from folder, so it must stay declared after it.
    fs::path dir = folder.Path();

    void SetUp() override {
        Engine::Log::SetEcho(false);
        Engine::Application::SetCurrent(&app);
        app.SetPersistentDataPath(dir.string());
        // Comes after the data path is set, so that FilePath() is next worked out from this test's
        // folder and not from an earlier one.
        PlayData::ResetFilePath();
    }
    void TearDown() override {
        PlayData::ResetFilePath();
        // The application is a member of the fixture, so the current pointer must be cleared
        // before the fixture goes away.
        Engine::Application::SetCurrent(nullptr);
        Engine::Log::SetEcho(true);
    }
    void WriteFile(const std::vector<uint8_t>& bytes) {
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // the bytes are on disk before a test calls Load.
        std::ofstream(PlayData::FilePath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<uint8_t> ReadFile() { return Engine::AtomicFile::ReadAllBytes(PlayData::FilePath()).bytes; }
};

TEST_F(PlayDataTest, FileIsThePrefixThenTheJsonScrambledWithKeyAndPrefix) {
    const PlayData record{50, 0, 1, {3}};
    const std::string text = R"({"gemAmount":50,"completedLevelIndex":0,"dataVersion":1,"unlockedFurnitureIds":[3]})";
    EXPECT_EQ(record.ToJson(), text);
    EXPECT_EQ(PlayData::FilePath(), dir.string() + "/tgplaydata");

    const int32_t prefix = -123456789;  // 0xF8A432EB
    const std::vector<uint8_t> bytes = record.Encode(prefix);
    ASSERT_EQ(bytes.size(), 4 + text.size());
    // The prefix is stored with its lowest byte first, so 0xF8A432EB becomes EB 32 A4 F8. A
    // negative value also shows that the sign bit survives.
    const uint8_t p[4] = {0xEB, 0x32, 0xA4, 0xF8};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes[size_t(i)], p[i]) << i;
    const auto key = PlayData::Key();
    ASSERT_EQ(key.size(), 16u);
    // The key repeats every 16 bytes and the prefix every 4, both counted from the start of the
    // text and not of the file. For j = 21 the text byte is combined with key[5] and p[1].
    for (size_t j = 0; j < text.size(); ++j)
        EXPECT_EQ(bytes[4 + j], uint8_t(uint8_t(text[j]) ^ key[j % 16] ^ p[j % 4])) << j;
    EXPECT_EQ(PlayData::Decode(bytes), record);
}

TEST_F(PlayDataTest, ChangingAStoredByteChangesOnlyThatTextByte) {
    const PlayData record{7, 2, 1, {}};
    std::vector<uint8_t> bytes = record.Encode(99);
    const std::string text = record.ToJson();
    // {"gemAmount":7 -> the digit sits at text offset 13.
    ASSERT_EQ(text[13], '7');
    // The 4 skips the prefix. '7' ^ '9' is 0x0E, and flipping those bits in the stored byte flips
    // the same bits in the decoded one, turning 0x37 into 0x39.
    bytes[4 + 13] ^= uint8_t('7' ^ '9');
    EXPECT_EQ(PlayData::Decode(bytes).gemAmount, 9);
}

TEST_F(PlayDataTest, SaveAndLoadKeepEveryFieldAndTheOrderOfPurchases) {
    const PlayData record{1250, 17, 2, {5, 1, 9}};
    ASSERT_TRUE(record.Save());
    const std::vector<uint8_t> first = ReadFile();
    EXPECT_EQ(PlayData::Load(1), record);  // the stored version wins over the caller's
    ASSERT_TRUE(record.Save());
    // A fresh prefix each time: different bytes, the same record.
    EXPECT_NE(ReadFile(), first);
    EXPECT_EQ(PlayData::Load(1), record);
    // The replacement leaves no temporary file behind.
    int files = 0;
    // Counts whatever is in the folder, so a leftover under any name would raise the total above
    // the one progress file.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 1);
    EXPECT_EQ(log.Count(Engine::LogLevel::Exception), 0u);
}

TEST_F(PlayDataTest, MissingFileIsANewRecordWithoutAMessage) {
    EXPECT_EQ(PlayData::Load(3), (PlayData{0, -1, 3, {}}));
    EXPECT_TRUE(log.Entries().empty());
    // Loading must not create the file; only a save does.
    EXPECT_FALSE(fs::exists(PlayData::FilePath()));
}

TEST_F(PlayDataTest, DamagedFilesLoadAsANewRecordAfterOneExceptionAndStayOnDisk) {
    // Builds a file with valid scrambling around the given text, so that a case fails on its
    // content and not on the way to it.
    auto scrambled = [](const std::string& text) {
        std::vector<uint8_t> bytes = {1, 2, 3, 4};
        // Mixing the prefix into the key once is enough: 4 divides 16, so the combined pattern
        // repeats every 16 bytes and can be indexed with j % 16 alone.
        const std::vector<uint8_t> key = PlayData::XOR(PlayData::Key(), std::vector<uint8_t>{1, 2, 3, 4});
        for (size_t j = 0; j < text.size(); ++j) bytes.push_back(uint8_t(text[j]) ^ key[j % 16]);
        return bytes;
    };
    // The first two cases are raw bytes, one too short for a prefix and one with no text after it.
    // The number cases step over different limits: 99999999999 and 2187483647 are above the 32-bit
    // maximum of 2147483647, and 18446744073709551615 is 2^64 - 1, which does not even fit a
    // signed 64-bit value.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"three bytes", {1, 2, 3}},
        {"prefix only", {1, 2, 3, 4}},
        {"not JSON", scrambled("{gemAmount:5")},
        {"not an object", scrambled("[1,2]")},
        {"a string for a number", scrambled(R"({"gemAmount":"5"})")},
        {"ids not numbers", scrambled(R"({"unlockedFurnitureIds":["a"]})")},
        {"out of range", scrambled(R"({"gemAmount":99999999999})")},
        {"an id out of range", scrambled(R"({"unlockedFurnitureIds":[3,2187483647]})")},
        {"beyond the signed 64-bit range", scrambled(R"({"gemAmount":18446744073709551615})")},
    };
    for (const auto& c : cases) {
        // Without this the exceptions of earlier cases would add up and the count of one would
        // fail from the second case on.
        log.Clear();
        WriteFile(c.bytes);
        EXPECT_EQ(PlayData::Load(2), (PlayData{0, -1, 2, {}})) << c.what;
        EXPECT_EQ(log.Count(Engine::LogLevel::Exception), 1u) << c.what;
        EXPECT_TRUE(log.Contains("tgplaydata")) << c.what;
        // The damaged bytes must still be there, so Load may not replace them with the new record.
        EXPECT_EQ(ReadFile(), c.bytes) << c.what;
    }
}

TEST_F(PlayDataTest, UnknownMembersAreSkippedAndMissingOnesKeepNewValues) {
    std::vector<uint8_t> bytes = {9, 9, 9, 9};
    const std::string text = R"({"gemAmount":70,"extra":{"a":1},"unlockedFurnitureIds":[2]})";
    const std::vector<uint8_t> key = PlayData::XOR(PlayData::Key(), std::vector<uint8_t>{9, 9, 9, 9});
    for (size_t j = 0; j < text.size(); ++j) bytes.push_back(uint8_t(text[j]) ^ key[j % 16]);
    // The text has no completedLevelIndex and no dataVersion, so these keep -1 and 1, while the
    // nested "extra" object is passed over without disturbing the ids after it.
    EXPECT_EQ(PlayData::Decode(bytes), (PlayData{70, -1, 1, {2}}));
}

TEST_F(PlayDataTest, FailedSaveIsLoggedAndKeepsTheOldFile) {
    const PlayData old{10, 0, 1, {}};
    ASSERT_TRUE(old.Save());
    const std::vector<uint8_t> before = ReadFile();
    // Replacing the file means creating and renaming entries in its folder, which needs write
    // permission on the folder itself. Reading stays allowed, so the old file can still be
    // compared.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    const bool saved = PlayData{20, 1, 1, {}}.Save();
    // Restored before the skip and the checks, so that the temporary folder can be removed however
    // the test ends.
    fs::permissions(dir, fs::perms::owner_all);
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    EXPECT_FALSE(saved);
    EXPECT_EQ(log.Count(Engine::LogLevel::Exception), 1u);
    EXPECT_EQ(ReadFile(), before);
}

TEST_F(PlayDataTest, LoadClearsTheTemporaryFileOfASaveCutShortAndKeepsTheRecord) {
    const PlayData saved{40, 3, 1, {2, 9}};
    ASSERT_TRUE(saved.Save());
    const fs::path stray = dir / "tgplaydata.tmp-Ab12Cd";  // a save killed before its rename
    std::ofstream(stray, std::ios::binary) << "half";
    EXPECT_EQ(PlayData::Load(1), saved);
    EXPECT_FALSE(fs::exists(stray));
    EXPECT_EQ(log.Count(Engine::LogLevel::Exception), 0u);
}

TEST(PlayDataXor, RepeatsTheKeyOverLongerData) {
    // XOR with zero leaves a byte as it is, so the output shows the key itself: out[15] is 16 and
    // out[16] starts again at 1.
    std::vector<uint8_t> data(20, 0), key(16);
    for (int i = 0; i < 16; ++i) key[size_t(i)] = uint8_t(i + 1);
    const std::vector<uint8_t> out = PlayData::XOR(data, key);
    ASSERT_EQ(out.size(), 20u);
    for (size_t i = 0; i < 20; ++i) EXPECT_EQ(out[i], key[i % 16]);
    EXPECT_TRUE(PlayData::XOR(std::vector<uint8_t>{}, key).empty());
}

}  // namespace
}  // namespace Tanglet::Testing
