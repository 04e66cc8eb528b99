/*
 * Checks that preference values survive saving, damage, failed writes and killed writers, and that
 * the AtomicFile functions replace files whole. A typical test puts a file in a temporary folder,
 * opens a store on it, changes and saves it, then reads the result through a second store or as
 * raw text, so the check is of the disk and not of memory. The fixture supplies the folder and a
 * log capture that the tests search for errors. Two parameterised suites send damaged contents and
 * unreadable kinds of file through one test body each.
 */
#include "engine/core/PreferenceStore.h"

#include "engine/core/Application.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace Engine;

namespace {

using TempFolder = EngineTest::TempFolder;

// Passes on the text alone; whether the read succeeded is dropped, so a caller has to compare the
// content.
std::string ReadFile(const fs::path& path) { return AtomicFile::ReadAllText(path).text; }

// A failed ASSERT leaves only this helper: the test is marked as failed, but the calling code runs
// on.
void WriteFile(const fs::path& path, const std::string& text) { ASSERT_TRUE(AtomicFile::WriteAllText(path, text)); }

// The match is anchored: rfind from position 0 can find the prefix only at the start of the name.
// Directory order is unspecified, so callers must not rely on the order of the result.
std::vector<fs::path> FilesStartingWith(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    return found;
}

class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetEcho(false); }
    void TearDown() override {
        // Closing the current store writes its pending changes, so it has to happen here, while
        // _folder still exists; members are destroyed only after TearDown.
        PreferenceStore::Close();
        Log::SetEcho(true);
    }
    fs::path StoreFile() const { return _folder.Path() / PreferenceStore::FileName; }

    TempFolder _folder;
    // Captures from the fixture's construction on, so a count covers the whole test so far, not
    // just the latest step.
    LogCapture _log;
};

TEST_F(PreferenceStoreTest, ValuesRoundTripThroughTheFile) {
    const std::vector<int32_t> ints = {0, -1, 1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    // Values that a text form loses easily: 0.1 and 1/3 need enough digits, -0 needs its sign, and
    // JSON has no number for infinity or NaN. 16777217 is 2^24 + 1, which a float already rounds
    // to 16777216 before it is stored.
    const std::vector<float> floats = {0.1f,
                                       -0.0f,
                                       1.0f / 3.0f,
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::max(),
                                       -std::numeric_limits<float>::lowest(),
                                       16777217.0f,
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN()};
    // The string with a nul passes its length, 3 + 1 + 6 = 10, because construction from a bare
    // literal would stop at the nul. The last one is JSON itself and must come back as plain text.
    const std::vector<std::string> strings = {
        "",
        "データを読み込めません\n接続を確認してください",
        std::string("nul\0inside", 10),
        "quotes \" and \\ backslashes \t tabs",
        R"({"totalPlayTime":12.5,"vibrationEnabled":true,"testGroupValues":["A","B"]})",
    };
    {
        PreferenceStore store(StoreFile());
        for (size_t i = 0; i < ints.size(); ++i) store.SetInt("int" + std::to_string(i), ints[i]);
        for (size_t i = 0; i < floats.size(); ++i) store.SetFloat("float" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < strings.size(); ++i) store.SetString("string" + std::to_string(i), strings[i]);
        store.SetString("a key/with~odd \"characters\"", "x");
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore reread(StoreFile());
    // The defaults 12345 and "?" are not among the stored values, so a key that is missing or has
    // the wrong type can't pass for a good one.
    for (size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(reread.GetInt("int" + std::to_string(i), 12345), ints[i]) << i;
    for (size_t i = 0; i < floats.size(); ++i) {
        const float got = reread.GetFloat("float" + std::to_string(i), 12345.0f);
        // NaN is unequal even to itself, so it gets its own check. The others are compared bit by
        // bit, since == would accept 0.0 for -0.0.
        if (std::isnan(floats[i])) {
            EXPECT_TRUE(std::isnan(got)) << i;
        } else {
            EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(floats[i])) << i << ": " << got;
        }
    }
    for (size_t i = 0; i < strings.size(); ++i) EXPECT_EQ(reread.GetString("string" + std::to_string(i), "?"), strings[i]) << i;
    EXPECT_EQ(reread.GetString("a key/with~odd \"characters\""), "x");
    EXPECT_EQ(_log.Count(LogLevel::Error), 0u);
}

TEST_F(PreferenceStoreTest, DefaultsForMissingKeysAndForKeysOfAnotherType) {
    PreferenceStore store(StoreFile());
    EXPECT_EQ(store.GetInt("missing", 7), 7);
    EXPECT_EQ(store.GetFloat("missing", 1.5f), 1.5f);
    EXPECT_EQ(store.GetString("missing", "fallback"), "fallback");
    EXPECT_FALSE(store.HasKey("missing"));

    store.SetString("tg_level_index", "3");
    // The text "3" is not converted to a number: a key of another type counts as missing and gives
    // the caller's default.
    EXPECT_EQ(store.GetInt("tg_level_index", -1), -1);
    EXPECT_EQ(store.GetFloat("tg_level_index", 2.0f), 2.0f);
    store.SetInt("tg_level_index", 4);  // a Set replaces the type as well
    EXPECT_EQ(store.GetString("tg_level_index", "none"), "none");
    EXPECT_EQ(store.GetInt("tg_level_index", -1), 4);
    EXPECT_TRUE(store.HasKey("tg_level_index"));
}

TEST_F(PreferenceStoreTest, DeletionsPersist) {
    {
        PreferenceStore store(StoreFile());
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.SetInt("c", 3);
        ASSERT_TRUE(store.Save());
        store.DeleteKey("b");
        // Deleting a key that isn't there is allowed and must not make the following save fail.
        store.DeleteKey("never-there");
        ASSERT_TRUE(store.Save());
    }
    {
        PreferenceStore store(StoreFile());
        EXPECT_EQ(store.Keys(), (std::vector<std::string>{"a", "c"}));
        store.DeleteAll();
        ASSERT_TRUE(store.Save());
    }
    EXPECT_TRUE(PreferenceStore(StoreFile()).Keys().empty());
}

TEST_F(PreferenceStoreTest, ChangesWithoutSaveAreWrittenWhenTheStoreCloses) {
    // None of the three folders exists yet; the write on closing has to create them.
    const fs::path nested = _folder.Path() / "not" / "yet" / "there" / PreferenceStore::FileName;
    {
        PreferenceStore store(nested);
        store.SetInt("tg_level_index", 12);
        EXPECT_FALSE(fs::exists(nested));  // a Set alone does not write
        EXPECT_TRUE(store.HasUnsavedChanges());
    }
    EXPECT_EQ(PreferenceStore(nested).GetInt("tg_level_index"), 12);
}

struct DamagedCase {
    const char* name;
    std::string content;
    std::string place;  // must appear in the logged message
};

// Lets googletest print a case by its name; without it a failure would show the struct as raw
// bytes.
void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.name; }

class DamagedStoreTest : public PreferenceStoreTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedStoreTest, IsReportedMovedAsideAndReadAsEmpty) {
    const DamagedCase& c = GetParam();
    WriteFile(StoreFile(), c.content);

    PreferenceStore store(StoreFile());
    // Nothing is salvaged: in GoodEntryThenBadOne the valid "a_good" is dropped from the store
    // along with "z_bad".
    EXPECT_TRUE(store.Keys().empty());
    ASSERT_EQ(_log.Count(LogLevel::Error), 1u);
    const std::string& message = _log.Entries().back().text;
    EXPECT_NE(message.find(StoreFile().string()), std::string::npos) << message;
    EXPECT_NE(message.find(c.place), std::string::npos) << message;

    // The copy's name ends in a part that varies, so it is found by its prefix. The logged message
    // must give both this path and the original one.
    const auto aside = FilesStartingWith(_folder.Path(), "prefs.json.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(message.find(aside[0].string()), std::string::npos) << message;
    EXPECT_EQ(ReadFile(aside[0]), c.content);
    // The file was moved, not copied, which leaves the place free for the next save.
    EXPECT_FALSE(fs::exists(StoreFile()));

    // The fresh store saves normally and the damaged copy stays as it was.
    store.SetInt("tg_level_index", 2);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(PreferenceStore(StoreFile()).GetInt("tg_level_index"), 2);
    EXPECT_EQ(ReadFile(aside[0]), c.content);
}

const std::string kValidEntry = R"({"type": "int", "value": 1})";

// Text that does not parse is located by line and column, an entry that parses but is wrong by its
// JSON pointer. A pointer writes "/" as "~1" and "~" as "~0", so the key "a/b~c" becomes
// "/a~1b~0c". The two integer limits are missed by one: 2147483648 is 2^31. 1e39 fits a double but
// not a float, so it gets a pointer; 1e400 does not fit a double either and is reported where the
// number starts, at column 34.
INSTANTIATE_TEST_SUITE_P(
    Shapes, DamagedStoreTest,
    ::testing::Values(
        DamagedCase{"EmptyFile", "", "line 1, column 1"},
        DamagedCase{"BadJsonOnThirdLine", "{\n  \"a\": " + kValidEntry + ",\n  x\n}", "line 3, column 3"},
        DamagedCase{"Truncated", "{\"a\": {\"type\": \"int\", \"val", "line 1"},
        DamagedCase{"TopLevelArray", "[]", "at /:"},
        DamagedCase{"EntryNotAnObject", R"({"a": 1})", "/a:"},
        DamagedCase{"MissingType", R"({"a": {"value": 1}})", "/a/type"},
        DamagedCase{"UnknownType", R"({"a": {"type": "bool", "value": true}})", "/a/type"},
        DamagedCase{"MissingValue", R"({"a": {"type": "int"}})", "/a/value"},
        DamagedCase{"IntAsText", R"({"a": {"type": "int", "value": "1"}})", "/a/value"},
        DamagedCase{"IntWithFraction", R"({"a": {"type": "int", "value": 1.5}})", "/a/value"},
        DamagedCase{"IntTooLarge", R"({"a": {"type": "int", "value": 2147483648}})", "/a/value"},
        DamagedCase{"IntTooSmall", R"({"a": {"type": "int", "value": -2147483649}})", "/a/value"},
        DamagedCase{"FloatAsBool", R"({"a": {"type": "float", "value": false}})", "/a/value"},
        DamagedCase{"FloatBeyondRange", R"({"a": {"type": "float", "value": 1e39}})", "/a/value"},
        DamagedCase{"NumberBeyondDouble", R"({"a": {"type": "float", "value": 1e400}})", "line 1, column 34"},
        DamagedCase{"DeepNesting", "{\"a\": " + std::string(100000, '['), "nest deeper"},
        DamagedCase{"StringAsNumber", R"({"a": {"type": "string", "value": 3}})", "/a/value"},
        DamagedCase{"KeyNeedingEscapes", R"({"a/b~c": {"type": "int"}})", "/a~1b~0c/value"},
        DamagedCase{"GoodEntryThenBadOne", "{\"a_good\": " + kValidEntry + R"(, "z_bad": [1]})", "/z_bad:"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferenceStoreTest, ASecondDamagedFileDoesNotReplaceTheFirstCopy) {
    WriteFile(StoreFile(), "first damage");
    { PreferenceStore store(StoreFile()); }
    // Opening the first store moved the first file away, so this creates a new one in its place.
    WriteFile(StoreFile(), "second damage");
    { PreferenceStore store(StoreFile()); }
    auto aside = FilesStartingWith(_folder.Path(), "prefs.json.damaged-");
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> contents = {ReadFile(aside[0]), ReadFile(aside[1])};
    // Neither the varying name endings nor the directory order says which copy came first, so the
    // contents are sorted before comparing.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first damage", "second damage"}));
}

TEST_F(PreferenceStoreTest, AFolderWhereTheFileShouldBeIsReportedAndLeftAlone) {
    // A folder in the file's place is not moved aside, unlike a damaged file. It stays, and saving
    // fails for as long as it is there.
    fs::create_directory(StoreFile());
    PreferenceStore store(StoreFile());
    EXPECT_TRUE(_log.Contains(LogLevel::Error, StoreFile().string()));
    store.SetInt("a", 1);
    EXPECT_FALSE(store.Save());
    // With no earlier store on disk, the message must not claim that a previous one was kept.
    EXPECT_TRUE(_log.Contains(LogLevel::Error, "nothing is stored yet"));
    EXPECT_FALSE(_log.Contains("the previous store stays"));
    EXPECT_TRUE(fs::is_directory(StoreFile()));
    EXPECT_TRUE(FilesStartingWith(_folder.Path(), "prefs.json.tmp-").empty());
}

// What stands in the file's place and cannot be read is never written over:
// it goes aside, as a damaged file does, and the store starts empty.
struct UnreadableCase {
    const char* name;
    // Puts the obstacle at the store's path before the store is opened.
    std::function<void(const fs::path& store, const fs::path& folder)> make;
    // Runs after the new store has been saved and gets the path the obstacle was moved to.
    std::function<void(const fs::path& aside, const fs::path& folder)> check;
    bool rootCanRead = false;  // root reads every file, whatever its permissions
};

void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }

class UnreadableStoreTest : public PreferenceStoreTest, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableStoreTest, IsMovedAsideNotOverwritten) {
    const UnreadableCase& c = GetParam();
    // For root the file would load as a normal store, and nothing would be moved aside.
    if (c.rootCanRead && geteuid() == 0) GTEST_SKIP() << "running as root";
    c.make(StoreFile(), _folder.Path());
    {
        PreferenceStore store(StoreFile());  // must not block on a named pipe
        EXPECT_TRUE(store.Keys().empty());
        EXPECT_TRUE(_log.Contains(LogLevel::Error, "cannot be read")) << (_log.Entries().empty() ? "" : _log.Entries().back().text);
        store.SetInt("tg_level_index", 4);
        ASSERT_TRUE(store.Save());
    }
    const auto aside = FilesStartingWith(_folder.Path(), "prefs.json.unreadable-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(_log.Contains(LogLevel::Error, aside[0].string()));
    // symlink_status does not follow links, so a link still standing here would fail the check
    // even if it led to a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(StoreFile())));
    EXPECT_EQ(PreferenceStore(StoreFile()).GetInt("tg_level_index"), 4);
    c.check(aside[0], _folder.Path());
}

// A well-formed store, so only the link or the permissions can be the reason it is refused. If the
// link were followed, "record" would show up among the keys.
const std::string kStoredEntry = R"({"record": {"type": "string", "value": "keep me"}})";

// Opening a pipe for reading normally waits until someone opens it for writing, and nobody does
// here. The link case also checks its target, which a save written through the link would have
// changed.
INSTANTIATE_TEST_SUITE_P(
    Kinds, UnreadableStoreTest,
    ::testing::Values(
        UnreadableCase{"NamedPipe", [](const fs::path& store, const fs::path&) { ASSERT_EQ(mkfifo(store.c_str(), 0644), 0); },
                       [](const fs::path& aside, const fs::path&) { EXPECT_TRUE(fs::is_fifo(aside)); }},
        UnreadableCase{"SymbolicLink",
                       [](const fs::path& store, const fs::path& folder) {
                           WriteFile(folder / "elsewhere.json", kStoredEntry);
                           fs::create_symlink(folder / "elsewhere.json", store);
                       },
                       [](const fs::path& aside, const fs::path& folder) {
                           // The link and what it points at are both as they were.
                           EXPECT_TRUE(fs::is_symlink(aside));
                           EXPECT_EQ(ReadFile(folder / "elsewhere.json"), kStoredEntry);
                       }},
        UnreadableCase{"NoReadPermission",
                       [](const fs::path& store, const fs::path&) {
                           WriteFile(store, kStoredEntry);
                           fs::permissions(store, fs::perms::none);
                       },
                       [](const fs::path& aside, const fs::path&) {
                           // The file has to be made readable before its content can be compared.
                           fs::permissions(aside, fs::perms::owner_read);
                           EXPECT_EQ(ReadFile(aside), kStoredEntry);
                       },
                       true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferenceStoreTest, TemporaryFilesOfAnInterruptedSaveAreIgnoredAndCleared) {
    {
        PreferenceStore store(StoreFile());
        store.SetString("record", "old");
        ASSERT_TRUE(store.Save());
    }
    // What a writer killed between creating and renaming its temporary leaves.
    WriteFile(_folder.Path() / "prefs.json.tmp-k1LLed", R"({"record": {"type": "string", "val)");
    // One leftover is cut off in the middle of an entry, the other was never written to. Neither
    // may be taken for the store or reported as damage.
    WriteFile(_folder.Path() / "prefs.json.tmp-Empty0", "");

    PreferenceStore store(StoreFile());
    EXPECT_EQ(store.GetString("record"), "old");
    EXPECT_EQ(_log.Count(LogLevel::Error), 0u);
    // Opening the store is enough to clear the leftovers; no save has happened since.
    EXPECT_TRUE(FilesStartingWith(_folder.Path(), "prefs.json.tmp-").empty());
    EXPECT_TRUE(FilesStartingWith(_folder.Path(), "prefs.json.damaged-").empty());
}

// Makes writes past `bytes` fail with EFBIG for its lifetime: a real failing
// write that works even for root, whom file permissions do not stop.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &_old);
        // SIGXFSZ ends the process by default. Only when it is ignored does the write return with
        // an error that the store can handle.
        _oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = _old;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is lifted before the old signal handler returns, so there is no moment when a
    // large write could raise the signal with its default effect.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &_old);
        signal(SIGXFSZ, _oldHandler);
    }

private:
    rlimit _old{};
    sighandler_t _oldHandler;
};

TEST_F(PreferenceStoreTest, AFailedWriteKeepsThePreviousStoreAndTheChanges) {
    PreferenceStore store(StoreFile());
    store.SetString("record", "old");
    ASSERT_TRUE(store.Save());
    const std::string before = ReadFile(StoreFile());

    // 64 KiB is far beyond the 4096 bytes allowed below, so the save can't complete.
    store.SetString("record", std::string(64 * 1024, 'n'));
    // The limit holds for every file the process writes, so only the save runs under it; the
    // result is kept and checked after the limit is lifted.
    bool saved = true;
    {
        FileSizeLimit limit(4096);
        saved = store.Save();
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(_log.Contains(LogLevel::Error, StoreFile().string()));
    EXPECT_EQ(ReadFile(StoreFile()), before);
    EXPECT_TRUE(FilesStartingWith(_folder.Path(), "prefs.json.tmp-").empty());
    // A failed save must leave the changes marked as pending, or the retry below would have
    // nothing to write.
    EXPECT_TRUE(store.HasUnsavedChanges());

    ASSERT_TRUE(store.Save());  // the next try writes what is pending
    EXPECT_EQ(PreferenceStore(StoreFile()).GetString("record").size(), 64u * 1024u);
}

TEST_F(PreferenceStoreTest, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewStore) {
    // The child saves numbered generations as fast as it can; two keys that
    // always change together show a torn store at once.
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PreferenceStore store(StoreFile());
            // Numbering carries on from what the last round left on disk, so a later round
            // overwrites an existing store instead of starting afresh.
            for (int32_t generation = store.GetInt("generation") + 1;; ++generation) {
                store.SetInt("generation", generation);
                // Length and letter both follow from the number: generation 27 gives 2027 times
                // "b". The parent can work out the same text and see whether both keys come from
                // one save.
                store.SetString("payload", std::string(2000 + generation % 500, static_cast<char>('a' + generation % 26)));
                // _exit skips destructors and exit handlers, so the child never runs the parent's
                // clean-up, such as removing the shared temporary folder.
                if (!store.Save()) _exit(3);
            }
        }
        // The delay grows from 500 microseconds in round 0 to 17000 in round 11, so the kills fall
        // at different points of the child's work.
        std::this_thread::sleep_for(std::chrono::microseconds(500 + round * 1500));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // A child that left through _exit(3) was not ended by a signal, so a failed save is caught
        // here.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

        // Opened only after waitpid has confirmed the child's end, so no writer is still at work
        // on the file.
        PreferenceStore store(StoreFile());
        EXPECT_EQ(_log.Count(LogLevel::Error), 0u) << "round " << round;
        if (!store.HasKey("generation")) continue;  // killed before its first save
        const int32_t generation = store.GetInt("generation");
        EXPECT_EQ(store.GetString("payload"),
                  std::string(2000 + generation % 500, static_cast<char>('a' + generation % 26)))
            << "round " << round;
    }
    EXPECT_TRUE(FilesStartingWith(_folder.Path(), "prefs.json.damaged-").empty());
}

TEST(AtomicFileTest, WritesReplaceTheWholeFileAndKeepItsPermissions) {
    TempFolder folder;
    const fs::path file = folder.Path() / "tgplaydata";
    // Zero bytes, 0xff and a line feed show that the bytes are neither cut at a nul nor treated as
    // text.
    const std::vector<uint8_t> bytes = {0x00, 0xff, 0x7b, 0x0a, 0x00};
    ASSERT_TRUE(AtomicFile::WriteAllBytes(file, bytes));
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0644));
    EXPECT_EQ(AtomicFile::ReadAllBytes(file).bytes, bytes);

    // The mode is changed from the 0644 of a new file, so the check below shows that the
    // replacement takes over the mode of the file it replaces.
    fs::permissions(file, fs::perms(0600));
    ASSERT_TRUE(AtomicFile::WriteAllText(file, "short"));
    EXPECT_EQ(AtomicFile::ReadAllText(file).text, "short");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0600));
    // Writing no bytes is a valid write: it leaves an empty file, not the old content.
    ASSERT_TRUE(AtomicFile::WriteAllBytes(file, {}));
    EXPECT_EQ(fs::file_size(file), 0u);
}

TEST(AtomicFileTest, FailuresNameTheFileAndTheCause) {
    TempFolder folder;
    const fs::path missing = folder.Path() / "nowhere" / "file.json";
    struct Case {
        const char* what;
        FileResult result;
        bool notFound;
        std::string fragment;
    };
    // Has to exist before the array below, because the array's initialisers make the calls.
    fs::create_directory(folder.Path() / "a-folder");
    // The two writes fail at different steps: without a parent folder the temporary file can't be
    // created, while over a folder only the final replacement fails. Something of the wrong kind
    // is not reported as notFound.
    const Case cases[] = {
        {"read a missing file", AtomicFile::ReadAllText(missing), true, "No such file"},
        {"read a folder", AtomicFile::ReadAllBytes(folder.Path() / "a-folder"), false, "folder"},
        {"write into a missing folder", AtomicFile::WriteAllText(missing, "x"), true, "temporary"},
        {"write over a folder", AtomicFile::WriteAllText(folder.Path() / "a-folder", "x"), false, "replace"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.result.ok) << c.what;
        EXPECT_EQ(c.result.notFound, c.notFound) << c.what;
        EXPECT_NE(c.result.error.find(folder.Path().string()), std::string::npos) << c.result.error;
        EXPECT_NE(c.result.error.find(c.fragment), std::string::npos) << c.result.error;
    }
    // The write over the folder failed after its temporary file was made, so that file must have
    // been removed again.
    EXPECT_TRUE(FilesStartingWith(folder.Path(), "a-folder.tmp-").empty());
}

TEST_F(PreferenceStoreTest, CurrentStoreFollowsOpenAndSavesWhenReplacedOrClosed) {
    TempFolder other;
    PreferenceStore& first = PreferenceStore::Open(_folder.Path());
    EXPECT_EQ(&PreferenceStore::Current(), &first);
    first.SetInt("tg_level_index", 5);

    PreferenceStore& second = PreferenceStore::Open(other.Path());
    EXPECT_EQ(PreferenceStore::Current().FilePath(), other.Path() / PreferenceStore::FileName);
    // Save was never called on the first store; the 5 is on disk because opening the second one
    // wrote it.
    EXPECT_EQ(PreferenceStore(StoreFile()).GetInt("tg_level_index"), 5);

    second.SetString("Brindle.HyperCasual.SystemService.SaveData", "{}");
    // Closed here rather than in TearDown, because the folder "other" is gone by the time TearDown
    // runs.
    PreferenceStore::Close();
    EXPECT_FALSE(PreferenceStore::IsOpen());
    EXPECT_EQ(PreferenceStore(other.Path() / PreferenceStore::FileName).GetString("Brindle.HyperCasual.SystemService.SaveData"), "{}");
}

TEST_F(PreferenceStoreTest, CurrentOpensTheApplicationsDataFolderWhenNothingIsOpen) {
    ApplicationSettings settings;
    settings.dataFolder = (_folder.Path() / "Brindle" / "Tanglet").string();
    Application app(settings);
    Application* previous = Application::SetCurrent(&app);

    // No store is open yet, so Current opens one in the data folder of the current application;
    // the application must be set first.
    PreferenceStore::Current().SetInt("tg_level_index", 9);
    // EXPECT and not ASSERT: the test has to reach the next line even after a failed save, or the
    // current application would go on pointing at the local app.
    EXPECT_TRUE(PreferenceStore::Current().Save());
    Application::SetCurrent(previous);
    EXPECT_EQ(PreferenceStore(fs::path(settings.dataFolder) / "prefs.json").GetInt("tg_level_index"), 9);
}

}  // namespace
