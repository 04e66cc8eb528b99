/*
 * Checks how the remote configuration table is read from its JSON cache, converted by the typed
 * getters and written back. The wrapper loads the cache in its constructor, so each test puts the
 * file in place, and starts any log capture it needs for loading, before calling Make. Saving goes
 * through the file writer, which has to be drained before the result is read from disk.
 */
#include "hypercasual/FileWriter.h"
#include "hypercasual/firebase/FirebaseWrapper.h"

#include "tests/hypercasual/HubFixture.h"

#include "engine/core/AtomicFile.h"

namespace {

using namespace HubTest;
using Brindle::FirebaseWrapper;

// The writer is a fixture member so that it outlives the wrappers the tests create as locals,
// which are constructed with it.
struct RemoteConfigCacheTest : HubFixture {
    Brindle::HyperCasual::FileWriter writer;
    std::filesystem::path cache;

    void SetUp() override {
        HubFixture::SetUp();
        cache = folder.Path() / "data" / std::string(FirebaseWrapper::CacheFileName);
    }
    // The empty path makes the wrapper choose its default location, which lies in the data folder
    // set by the base fixture. It must agree with `cache`, or the tests would write one file and
    // load another.
    std::unique_ptr<FirebaseWrapper> Make() { return std::make_unique<FirebaseWrapper>(writer, std::string()); }
    void WriteCache(const std::string& text) { folder.Write("data/" + std::string(FirebaseWrapper::CacheFileName), text); }
    // Frames advance only simulated time, so the short sleep gives the writer real time to finish.
    // It gives up after 2000 rounds, at least 2 s.
    void Drain() {
        for (int i = 0; i < 2000 && !writer.Idle(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(writer.Idle());
    }
};

// The indentation and key order matter, since the save test compares its output with this text
// byte for byte. The values cover digits only, a decimal point, upper-case TRUE, a word that is no
// boolean, and 40 characters for the shortened dump.
constexpr const char* kCache = R"({
    "overrideEnabled": false,
    "items": [
        {
            "key": "interval",
            "stringValue": "12"
        },
        {
            "key": "ratio",
            "stringValue": "1.5"
        },
        {
            "key": "flag",
            "stringValue": "TRUE"
        },
        {
            "key": "word",
            "stringValue": "yes"
        },
        {
            "key": "long",
            "stringValue": "0123456789012345678901234567890123456789"
        }
    ]
})";

TEST_F(RemoteConfigCacheTest, LoadsTheCacheAtConstructionAndDumpsIt) {
    WriteCache(kCache);
    Engine::LogCapture log;
    auto firebase = Make();
    EXPECT_EQ(firebase->RemoteConfigCachePath(), cache.string());
    EXPECT_TRUE(firebase->RemoteConfigReady());
    EXPECT_FALSE(firebase->RemoteConfigInitializing());
    // The 40-character value is cut to its first 32 characters plus "..."; the tag must match the
    // logged spelling exactly.
    EXPECT_TRUE(log.Contains(
        "[Fireabse.RemoteConfig]\n\tinterval = 12\n\tratio = 1.5\n\tflag = TRUE\n\tword = yes\n"
        "\tlong = 01234567890123456789012345678901...\n"));
}

TEST_F(RemoteConfigCacheTest, GettersFollowTheDigitsOnlyAndTrueFalseRules) {
    WriteCache(kCache);
    auto firebase = Make();
    EXPECT_EQ(firebase->GetConfigInt("interval", 2), 12);
    EXPECT_FLOAT_EQ(firebase->GetConfigFloat("interval", 2), 12);
    // "1.5" is not digits only, so both number getters give 0. The default of 2 is used only when
    // the key is missing.
    EXPECT_EQ(firebase->GetConfigInt("ratio", 2), 0);
    EXPECT_FLOAT_EQ(firebase->GetConfigFloat("ratio", 2), 0);
    EXPECT_EQ(firebase->GetConfigInt("missing", 2), 2);
    EXPECT_FLOAT_EQ(firebase->GetConfigFloat("missing", 2), 2);
    EXPECT_TRUE(firebase->GetConfigBool("flag", false));
    // Booleans differ from numbers here: "yes" is neither true nor false, so the caller's default
    // comes back, whichever it is.
    EXPECT_TRUE(firebase->GetConfigBool("word", true));
    EXPECT_FALSE(firebase->GetConfigBool("word", false));
    EXPECT_EQ(firebase->GetConfigString("word", "d"), "yes");
    EXPECT_EQ(firebase->GetConfigString("missing", "d"), "d");
    int32_t value = -1;
    // The result says that the key exists, not that its text was a number; the -1 is still
    // overwritten with 0.
    EXPECT_TRUE(firebase->GetConfig("ratio", value));
    EXPECT_EQ(value, 0);
}

TEST_F(RemoteConfigCacheTest, IntegerGetterKeepsTheLow32BitsOfA64BitNumber) {
    WriteCache(R"({"items": [{"key": "big", "stringValue": "4294967298"}, {"key": "huge", "stringValue": "99999999999999999999"}]})");
    auto firebase = Make();
    // 4294967298 is 2^32 + 2, so the low 32 bits leave 2.
    EXPECT_EQ(firebase->GetConfigInt("big", 7), 2);
    // Twenty nines do not fit in 64 bits, and the result is 0, not the default of 7.
    EXPECT_EQ(firebase->GetConfigInt("huge", 7), 0);
}

TEST_F(RemoteConfigCacheTest, MissingOrDamagedCacheLeavesAnEmptyTable) {
    {
        Engine::LogCapture log;
        auto firebase = Make();
        // A first start: said once, as a note.
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0u);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Information, cache.string() + ": no remote configuration cached yet"));
        EXPECT_FALSE(firebase->RemoteConfigReady());
        EXPECT_TRUE(firebase->ConfigItems().empty());
    }
    // Three kinds of damage: JSON cut off midway, an item list that is an object, and a key that
    // is a number.
    for (const char* damaged : {"{\"items\": [", R"({"items": {"key": "a"}})", R"({"items": [{"key": 5}]})"}) {
        WriteCache(damaged);
        Engine::LogCapture log;
        auto firebase = Make();
        EXPECT_TRUE(log.Contains(cache.string())) << damaged;
        // Adds both levels because a syntax error and a wrong shape need not be logged at the same
        // one.
        EXPECT_GE(log.Count(Engine::LogLevel::Exception) + log.Count(Engine::LogLevel::Error), 1u) << damaged;
        EXPECT_FALSE(firebase->RemoteConfigReady()) << damaged;
        EXPECT_TRUE(firebase->ConfigItems().empty()) << damaged;
    }
}

TEST_F(RemoteConfigCacheTest, LoadClearsTheTemporaryFileOfAWriteCutShortAndKeepsTheCache) {
    WriteCache(kCache);
    // The stray file has the cache's name plus ".tmp-" and a suffix, and holds half-written JSON.
    // Loading must delete it without taking its content for the cache.
    const auto stray = folder.Write("data/" + std::string(FirebaseWrapper::CacheFileName) + ".tmp-Xy12Zw", "{\"ite");
    auto firebase = Make();
    EXPECT_TRUE(firebase->RemoteConfigReady());
    EXPECT_EQ(firebase->GetConfigInt("interval", 0), 12);
    EXPECT_FALSE(std::filesystem::exists(stray));
}

TEST_F(RemoteConfigCacheTest, RepeatedKeyInAHandEditedFileKeepsTheLastValue) {
    WriteCache(R"({"items": [{"key": "a", "stringValue": "1"}, {"key": "b", "stringValue": "2"}, {"key": "a", "stringValue": "3"}]})");
    Engine::LogCapture log;
    auto firebase = Make();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "\"a\" appears more than once"));
    // Three entries become two: the second "a" replaces the value "1" with "3" instead of adding a
    // row.
    ASSERT_EQ(firebase->ConfigItems().size(), 2u);
    EXPECT_EQ(firebase->GetConfigString("a", ""), "3");
}

TEST_F(RemoteConfigCacheTest, SaveCacheWritesTheTableByteForByte) {
    WriteCache(kCache);
    auto firebase = Make();
    // With the original gone, the file read below can only come from SaveCache; otherwise the test
    // would pass even if nothing was written.
    std::filesystem::remove(cache);
    firebase->SaveCache();
    Drain();
    const auto written = Engine::AtomicFile::ReadAllText(cache);
    ASSERT_TRUE(written);
    EXPECT_EQ(written.text, kCache);
    // And it reads back to the same table.
    auto again = Make();
    EXPECT_EQ(again->ConfigItems().size(), 5u);
}

TEST_F(RemoteConfigCacheTest, EmptyTableIsWrittenWithAnEmptyItemList) {
    auto firebase = Make();
    firebase->SaveCache();
    Drain();
    // The empty list stays on one line and the file ends without a line break.
    EXPECT_EQ(Engine::AtomicFile::ReadAllText(cache).text, "{\n    \"overrideEnabled\": false,\n    \"items\": []\n}");
}

TEST_F(RemoteConfigCacheTest, DeleteCacheRemovesTheFileAndToleratesAbsence) {
    WriteCache(kCache);
    auto firebase = Make();
    Engine::LogCapture log;
    firebase->DeleteCache();
    EXPECT_FALSE(std::filesystem::exists(cache));
    // The file is already gone, so this second delete, through the static function, covers the
    // absent case; it must not log an exception.
    FirebaseWrapper::DeleteCacheDefaultPath();
    EXPECT_EQ(log.Count(Engine::LogLevel::Exception), 0u);
    EXPECT_EQ(FirebaseWrapper::MakeDefaultCachePath(), cache.string());
}

}  // namespace
