/*
 * Checks what a log subscriber receives: the formatted text, the level and a stack trace, an
 * exception's type and message, and nothing more once it has unsubscribed. The fixture switches
 * the log's echo off before each test and on again afterwards.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Engine;

namespace {

struct Quiet : ::testing::Test {
    void SetUp() override { Log::SetEcho(false); }
    void TearDown() override { Log::SetEcho(true); }
};

TEST_F(Quiet, SubscribersGetTextLevelAndStackTrace) {
    LogCapture log;
    Log::Info("hello {}", 1);
    Log::Warning("careful");
    Log::Error("broken");
    ASSERT_EQ(log.Entries().size(), 3u);
    EXPECT_EQ(log.Entries()[0].text, "hello 1");
    EXPECT_EQ(log.Entries()[0].level, LogLevel::Information);
    EXPECT_EQ(log.Entries()[1].level, LogLevel::Warning);
    EXPECT_EQ(log.Entries()[2].level, LogLevel::Error);
    EXPECT_FALSE(log.Entries()[2].stackTrace.empty());
}

TEST_F(Quiet, ExceptionsCarryTheirTypeAndMessage) {
    LogCapture log;
    try {
        throw std::out_of_range("index 7");
    } catch (const std::exception& e) {
        Log::Exception(e);
    }
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, LogLevel::Exception);
    EXPECT_EQ(log.Entries()[0].text, "std::out_of_range: index 7");
}

TEST_F(Quiet, AListenerThatLogsDoesNotRecurseAndUnsubscribeStops) {
    int calls = 0;
    // The listener logs a warning itself. The count stays at 1 after "outer" only if that inner
    // warning is not handed back to the same listener.
    const int token = Log::Subscribe([&](const std::string&, const std::string&, LogLevel) {
        ++calls;
        Log::Warning("from inside");
    });
    Log::Info("outer");
    EXPECT_EQ(calls, 1);
    Log::Unsubscribe(token);
    Log::Info("after");
    EXPECT_EQ(calls, 1);
}

}  // namespace
