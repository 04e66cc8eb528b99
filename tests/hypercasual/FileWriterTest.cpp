/*
 * Tests that saves are queued, run one after another and report through callbacks in later frames,
 * and that loads give bytes or an error. A case queues its work, steps frames until the writer is
 * idle or its flags are set, then reads the results back. Callbacks that capture a case's locals
 * by reference must have run before the case returns.
 */
#include "hypercasual/FileWriter.h"

#include "tests/hypercasual/HubFixture.h"

#include "engine/core/AtomicFile.h"

#include <thread>

namespace {

using namespace HubTest;
using Brindle::HyperCasual::FileWriter;

struct FileWriterTest : HubFixture {
    FileWriter writer;
    // Callbacks need frames to arrive, and the 1 ms sleep gives the file work real time to finish.
    // After 2000 rounds, at least 2 s, it gives up and fails.
    template <class Done>
    void RunUntil(Done done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done());
    }
};

TEST_F(FileWriterTest, TwoSavesOfOnePathRunInOrderAndTheSecondWins) {
    const std::string path = (folder.Path() / "a.txt").string();
    std::vector<std::string> calls;
    writer.SaveAsync(path, std::string_view("first"), [&](const std::exception* e) {
        calls.push_back(e ? "error" : "first");
        // The first write has landed before its callback, the second not yet.
        EXPECT_EQ(Engine::AtomicFile::ReadAllText(path).text, "first");
    });
    writer.SaveAsync(path, std::string_view("second"), [&](const std::exception* e) { calls.push_back(e ? "error" : "second"); });
    // No frame has run yet, so both saves still count.
    EXPECT_EQ(writer.QueueLength(), 2u);
    EXPECT_TRUE(calls.empty());  // never inside the call
    RunUntil([&] { return writer.Idle(); });
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(Engine::AtomicFile::ReadAllText(path).text, "second");
}

TEST_F(FileWriterTest, AFailedSaveReportsItsErrorAndTheNextStillRuns) {
    // The parent folders do not exist, so this write fails; the error must name the path.
    const std::string bad = (folder.Path() / "no" / "such" / "folder" / "x.txt").string();
    const std::string good = (folder.Path() / "b.txt").string();
    std::string error;
    bool goodDone = false;
    writer.SaveAsync(bad, std::string_view("x"), [&](const std::exception* e) { error = e ? e->what() : "none"; });
    writer.SaveAsync(good, std::vector<uint8_t>{'o', 'k'}, [&](const std::exception* e) { goodDone = !e; });
    RunUntil([&] { return writer.Idle(); });
    EXPECT_NE(error.find(bad), std::string::npos) << error;
    EXPECT_TRUE(goodDone);
    EXPECT_EQ(Engine::AtomicFile::ReadAllText(good).text, "ok");
}

TEST_F(FileWriterTest, LoadBinaryGivesTheBytesOrNoneWithTheError) {
    const auto file = folder.Write("c.bin", std::string("\x01\x02\x03", 3));
    // missing starts out holding an empty vector, so finding it without a value at the end proves
    // that the callback cleared it.
    std::optional<std::vector<uint8_t>> bytes, missing{std::vector<uint8_t>{}};
    bool loaded = false, failed = false;
    FileWriter::LoadBinaryAsync(file.string(), [&](auto b, const std::exception* e) {
        bytes = std::move(b);
        loaded = !e;
    });
    FileWriter::LoadBinaryAsync((folder.Path() / "none").string(), [&](auto b, const std::exception* e) {
        missing = std::move(b);
        failed = e != nullptr;
    });
    // Loads are static calls outside this writer's queue, so Idle would say nothing about them.
    RunUntil([&] { return loaded && failed; });
    EXPECT_EQ(*bytes, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(missing.has_value());
}

TEST_F(FileWriterTest, DestroyingTheRuntimeWithAWriteInFlightIsSafe) {
    // This callback must never run: it belongs to the runtime destroyed on the next line.
    writer.SaveAsync((folder.Path() / "late.txt").string(), std::string_view("late"), [](const std::exception*) { FAIL(); });
    runtime.reset();
    // Gives the write time to end with no runtime there; the frames on the new runtime would then
    // bring out a stray callback.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    StartRuntime();
    Frames(3);
}

}  // namespace
