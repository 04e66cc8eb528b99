// The progress file: byte layout, round trip, damaged files and the
// atomic replacement.

#include "engine/core/Application.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "game/PlayData.h"
#include "tests/engine/core/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Tanglet::Testing {
namespace {

namespace fs = std::filesystem;

// Gives each test its own Application and temporary folder, so the progress file starts out
// absent. Member order matters: dir is initialised from folder and must be declared after it.
class PlayDataTest : public ::testing::Test {
protected:
    Engine::Application app;
    Engine::LogCapture log;
    EngineTest::TempFolder folder{"tanglet-playdata"};
    fs::path dir = folder.Path();

    void SetUp() override {
        Engine::Log::SetEcho(false);
        Engine::Application::SetCurrent(&app);
        app.SetPersistentDataPath(dir.string());
        // Comes after the data path is set, so that the file path is worked out for this test's
        // folder and not an earlier one.
        PlayData::ResetFilePath();
    }
    void TearDown() override {
        PlayData::ResetFilePath();
        // TearDown runs before the members are destroyed, so the current pointer is cleared while
        // app still exists.
        Engine::Application::SetCurrent(nullptr);
        Engine::Log::SetEcho(true);
    }
    // Writes raw bytes past Save, so a test can plant content that Save would not produce. The
    // temporary stream closes at the end of the statement, which flushes the bytes before Load
    // reads them.
    void WriteFile(const std::vector<uint8_t>& bytes) {
        std::ofstream(PlayData::FilePath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<uint8_t> ReadFile() { return Engine::AtomicFile::ReadAllBytes(PlayData::FilePath()).bytes; }
    // What Load moved out of the way, "tgplaydata.<why>-<time>".
    std::vector<fs::path> AsideFiles() const {
        // The dot in the prefix leaves out the progress file itself, and names starting with
        // "tgplaydata.tmp-" are left out as well. Directory order is unspecified, so callers
        // should not rely on the order of the result.
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().starts_with("tgplaydata.") &&
                !e.path().filename().string().starts_with("tgplaydata.tmp-"))
                out.push_back(e.path());
        return out;
    }
};

TEST_F(PlayDataTest, FileIsThePrefixThenTheJsonScrambledWithKeyAndPrefix) {
    const PlayData record{50, 0, 1, {3}};
    const std::string text = R"({"gemAmount":50,"completedLevelIndex":0,"dataVersion":1,"unlockedFurnitureIds":[3]})";
    EXPECT_EQ(record.ToJson(), text);
    EXPECT_EQ(PlayData::FilePath(), dir.string() + "/tgplaydata");

    // The prefix is stored lowest byte first, so 0xF8A432EB becomes EB 32 A4 F8 on disk whatever
    // the sign of the number.
    const int32_t prefix = -123456789;  // 0xF8A432EB
    const std::vector<uint8_t> bytes = record.Encode(prefix);
    ASSERT_EQ(bytes.size(), 4 + text.size());
    const uint8_t p[4] = {0xEB, 0x32, 0xA4, 0xF8};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes[size_t(i)], p[i]) << i;
    const auto key = PlayData::Key();
    ASSERT_EQ(key.size(), 16u);
    // The key repeats every 16 bytes and the prefix every 4, both counted from the start of the
    // text: text byte 17 is mixed with key[1] and p[1].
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
    // XOR cancels out: the stored byte is '7' ^ k, and applying '7' ^ '9' (0x0E) turns it into '9'
    // ^ k, which decodes as '9' without knowing k.
    bytes[4 + 13] ^= uint8_t('7' ^ '9');
    EXPECT_EQ(PlayData::Decode(bytes).gemAmount, 9);
}

TEST_F(PlayDataTest, SaveAndLoadKeepEveryFieldAndTheOrderOfPurchases) {
    // The ids are deliberately unsorted, so a save or load that sorted them would fail the
    // comparison.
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
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 1);
    EXPECT_EQ(log.Count(Engine::LogLevel::Exception), 0u);
}

TEST_F(PlayDataTest, MissingFileIsANewRecordWithoutAMessage) {
    // The caller's version goes into the new record, and -1 is the completed level index it starts
    // with. The last check shows that Load does not create the file.
    EXPECT_EQ(PlayData::Load(3), (PlayData{0, -1, 3, {}}));
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_FALSE(fs::exists(PlayData::FilePath()));
}

TEST_F(PlayDataTest, DamagedFilesLoadAsANewRecordAfterOneExceptionAndAreMovedAsideWhole) {
    // Builds a file body by hand with the prefix 1 2 3 4. Folding the prefix into the 16-byte key
    // once is enough because 4 divides 16: text byte 18 uses key[2], which already holds prefix
    // byte 3.
    auto scrambled = [](const std::string& text) {
        std::vector<uint8_t> bytes = {1, 2, 3, 4};
        const std::vector<uint8_t> key = PlayData::XOR(PlayData::Key(), std::vector<uint8_t>{1, 2, 3, 4});
        for (size_t j = 0; j < text.size(); ++j) bytes.push_back(uint8_t(text[j]) ^ key[j % 16]);
        return bytes;
    };
    // The cases run from bytes too short to hold a prefix, through broken JSON, to well-formed
    // JSON with unacceptable values. One bad value rejects the whole record: the id 2187483647
    // exceeds the int32 limit 2147483647 and takes the valid id 3 down with it, and the negative
    // gem count discards level index 3. The NUL case catches a parser that stops at the first zero
    // byte.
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
        {"a negative gem count", scrambled(R"({"gemAmount":-5,"completedLevelIndex":3})")},
        {"a NUL after a whole record", scrambled(std::string(R"({"gemAmount":5})") + '\0' + "junk")},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the count of one exception below belongs to this load alone.
        log.Clear();
        WriteFile(c.bytes);
        EXPECT_EQ(PlayData::Load(2), (PlayData{0, -1, 2, {}})) << c.what;
        EXPECT_EQ(log.Count(Engine::LogLevel::Exception), 1u) << c.what;
        EXPECT_TRUE(log.Contains("tgplaydata")) << c.what;
        EXPECT_TRUE(log.Contains("Moved it aside to " + (dir / "tgplaydata.damaged-").string())) << c.what;
        // The damaged bytes stay, whole, under the aside name; the first
        // save then finds the place free and replaces nothing of the player's.
        EXPECT_FALSE(fs::exists(PlayData::FilePath())) << c.what;
        const std::vector<fs::path> aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u) << c.what;
        EXPECT_EQ(Engine::AtomicFile::ReadAllBytes(aside[0]).bytes, c.bytes) << c.what;
        ASSERT_TRUE((PlayData{50, 0, 2, {}}).Save());
        EXPECT_EQ(Engine::AtomicFile::ReadAllBytes(aside[0]).bytes, c.bytes) << c.what;
        // The next case expects exactly one aside file, so this one has to go. The record just
        // saved may stay, since WriteFile truncates it.
        fs::remove(aside[0]);
    }
}

TEST_F(PlayDataTest, AFileInTheWayThatCannotBeReadIsMovedAsideUntouched) {
    // Each case plants something at the progress path that a plain read cannot handle. Opening a
    // named pipe for reading normally blocks until a writer appears, so a Load that opened it that
    // way would hang. The folder holds a file, so it cannot be mistaken for an empty one. Seeking
    // to 64 << 20 = 67108864 and writing one byte gives 67108865 bytes, and that case is labelled
    // "damaged" rather than "unreadable".
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* label;
        const char* said;
    } cases[] = {
        {"a named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "unreadable", "named pipe"},
        {"a folder",
         [](const fs::path& p) {
             fs::create_directory(p);
             std::ofstream(p / "inside") << "kept";
         },
         "unreadable", "folder"},
        {"a file far too big",
         [](const fs::path& p) {
             std::ofstream out(p, std::ios::binary);
             out.seekp(64 << 20);
             out.put('x');
         },
         "damaged", "67108865 bytes"},
    };
    for (const auto& c : cases) {
        log.Clear();
        c.make(PlayData::FilePath());
        // Taken before Load so the type can be compared after the move; symlink_status looks at
        // the entry without opening it.
        const fs::file_type type = fs::symlink_status(PlayData::FilePath()).type();
        EXPECT_EQ(PlayData::Load(2), (PlayData{0, -1, 2, {}})) << c.what;
        EXPECT_EQ(log.Count(Engine::LogLevel::Exception), 1u) << c.what;
        EXPECT_TRUE(log.Contains(c.said)) << c.what;
        const std::vector<fs::path> aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u) << c.what;
        EXPECT_TRUE(aside[0].filename().string().starts_with(std::string("tgplaydata.") + c.label + "-")) << aside[0];
        EXPECT_EQ(fs::symlink_status(aside[0]).type(), type) << c.what;
        EXPECT_TRUE((PlayData{1, 0, 2, {}}).Save()) << c.what;
        // The folder case is not empty, so a plain remove would fail on it. Both names are cleared
        // to leave the path free for the next case.
        fs::remove_all(aside[0]);
        fs::remove(PlayData::FilePath());
    }
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(PlayDataTest, ADamagedFileThatCannotBeMovedAsideIsNeverSavedOver) {
    WriteFile({1, 2, 3});
    if (::geteuid() == 0) {
        // Root renames anywhere; what stops it is that every aside name of
        // this second (and the next few) already holds an earlier copy.
        const auto now = std::chrono::system_clock::now();
        // Covers three one-second stamps, since the clock may tick before Load picks a name. Each
        // stamp gets the bare name plus the suffixes -2 to -1000, 1000 files in all.
        for (int second = 0; second < 3; ++second) {
            const std::time_t t = std::chrono::system_clock::to_time_t(now + std::chrono::seconds(second));
            std::tm utc{};
            gmtime_r(&t, &utc);
            char stamp[32];
            std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
            const std::string base = PlayData::FilePath() + ".damaged-" + stamp;
            std::ofstream(base) << "earlier";
            for (int n = 2; n <= 1000; ++n) std::ofstream(base + "-" + std::to_string(n)) << "earlier";
        }
    } else {
        // Renaming needs write permission on the folder, so without it the move fails while the
        // file can still be read.
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    }
    EXPECT_EQ(PlayData::Load(2), (PlayData{0, -1, 2, {}}));
    EXPECT_TRUE(log.Contains("could not be moved aside"));
    // Write access is back before the save, so the refusal below has to come from the failed move
    // and not from the folder's mode.
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_FALSE((PlayData{50, 0, 2, {}}).Save());
    EXPECT_EQ(ReadFile(), (std::vector<uint8_t>{1, 2, 3}));
    for (const fs::path& earlier : AsideFiles()) EXPECT_EQ(Engine::AtomicFile::ReadAllText(earlier).text, "earlier");
}

// The result is clamped to 0..2147483647: 2147483637 + 50 gives the maximum, and 20 - 30 gives 0.
// The INT64_MAX case matters because adding 5 to it in 64 bits would overflow before a clamp could
// act.
TEST(PlayDataGems, EarningAndSpendingStayWithinZeroAndTheLargestCount) {
    constexpr int32_t most = std::numeric_limits<int32_t>::max();
    const struct {
        int32_t gems;
        int64_t change;
        int32_t after;
    } cases[] = {
        {0, 50, 50},
        {most - 10, 50, most},
        {most, 50, most},
        {100, -30, 70},
        {20, -30, 0},
        {most, -most, 0},
        {5, INT64_MAX, most},
        {5, INT64_MIN, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PlayData::GemsAfter(c.gems, c.change), c.after) << c.gems << " " << c.change;
}

TEST_F(PlayDataTest, UnknownMembersAreSkippedAndMissingOnesKeepNewValues) {
    std::vector<uint8_t> bytes = {9, 9, 9, 9};
    const std::string text = R"({"gemAmount":70,"extra":{"a":1},"unlockedFurnitureIds":[2]})";
    const std::vector<uint8_t> key = PlayData::XOR(PlayData::Key(), std::vector<uint8_t>{9, 9, 9, 9});
    for (size_t j = 0; j < text.size(); ++j) bytes.push_back(uint8_t(text[j]) ^ key[j % 16]);
    // Decode takes no version from a caller, so the missing dataVersion comes out as 1 and the
    // missing level index as -1.
    EXPECT_EQ(PlayData::Decode(bytes), (PlayData{70, -1, 1, {2}}));
}

TEST_F(PlayDataTest, FailedSaveIsLoggedAndKeepsTheOldFile) {
    const PlayData old{10, 0, 1, {}};
    ASSERT_TRUE(old.Save());
    const std::vector<uint8_t> before = ReadFile();
    // The old file itself stays writable, but no new file can be created beside it. A save that
    // overwrote in place would therefore succeed and fail this test.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    const bool saved = PlayData{20, 1, 1, {}}.Save();
    // Restored before the skip and the assertions, so the folder is writable again however the
    // test ends.
    fs::permissions(dir, fs::perms::owner_all);
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    EXPECT_FALSE(saved);
    EXPECT_EQ(log.Count(Engine::LogLevel::Exception), 1u);
    EXPECT_EQ(ReadFile(), before);
}

TEST_F(PlayDataTest, LoadClearsTheTemporaryFileOfASaveCutShortAndKeepsTheRecord) {
    const PlayData saved{40, 3, 1, {2, 9}};
    // The real save comes first, so Load finds a whole record and a stray side by side and must
    // remove only the stray.
    ASSERT_TRUE(saved.Save());
    const fs::path stray = dir / "tgplaydata.tmp-Ab12Cd";  // a save killed before its rename
    std::ofstream(stray, std::ios::binary) << "half";
    EXPECT_EQ(PlayData::Load(1), saved);
    EXPECT_FALSE(fs::exists(stray));
    EXPECT_EQ(log.Count(Engine::LogLevel::Exception), 0u);
}

TEST(PlayDataXor, RepeatsTheKeyOverLongerData) {
    // Zero data makes the output equal to the repeated key: bytes 16 to 19 come out as 1, 2, 3, 4
    // again. The output length follows the first argument, so data and key are not interchangeable
    // when their lengths differ.
    std::vector<uint8_t> data(20, 0), key(16);
    for (int i = 0; i < 16; ++i) key[size_t(i)] = uint8_t(i + 1);
    const std::vector<uint8_t> out = PlayData::XOR(data, key);
    ASSERT_EQ(out.size(), 20u);
    for (size_t i = 0; i < 20; ++i) EXPECT_EQ(out[i], key[i % 16]);
    EXPECT_TRUE(PlayData::XOR(std::vector<uint8_t>{}, key).empty());
}

}  // namespace
}  // namespace Tanglet::Testing
