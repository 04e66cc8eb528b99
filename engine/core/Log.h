#pragma once
// The engine's developer log. Every message goes to stderr (unless echo is
// off) and to every subscriber, with a stack trace text and its level.

#include <fmt/format.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace Engine {

enum class LogLevel : int32_t { Information = 0,
                                Warning = 1,
                                Error = 2,
                                Exception = 3 };

const char* ToString(LogLevel level);

class Log {
public:
    // text, stack trace text, level
    using Listener = std::function<void(const std::string&, const std::string&, LogLevel)>;

    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    // Logged as "<type>: <message>" with the stack trace of the throw site
    // when the exception carries one, else of the logging site.
    static void Exception(const std::exception& e);
    static void Write(LogLevel level, std::string_view text);
    // A programming error the engine cannot go on from: logs the text as an
    // error (to stderr even with echo off) and aborts, in every build.
    [[noreturn]] static void Fatal(std::string_view text);
    // The readable C++ name of a type ("Tanglet::Rope").
    static std::string TypeName(const std::type_info& type);

    template <class... A> static void Info(fmt::format_string<A...> f, A&&... a) { Info(std::string_view(fmt::format(f, std::forward<A>(a)...))); }
    template <class... A> static void Warning(fmt::format_string<A...> f, A&&... a) { Warning(std::string_view(fmt::format(f, std::forward<A>(a)...))); }
    template <class... A> static void Error(fmt::format_string<A...> f, A&&... a) { Error(std::string_view(fmt::format(f, std::forward<A>(a)...))); }

    // Message-received notification; returns a token for Unsubscribe.
    static int Subscribe(Listener listener);
    static void Unsubscribe(int token);

    // Whether messages are also printed to stderr (tests turn this off).
    static void SetEcho(bool echo);
    // Messages below this level are not printed (subscribers still get them).
    static void SetEchoLevel(LogLevel minimum);

    static std::string CurrentStackTrace(int skip = 1);

    // Runs `f`; an exception it throws is logged as an exception (so that it
    // reaches the exception subscribers) instead of unwinding the caller.
    // False when it threw. `what` names the callback for non-std exceptions.
    template <class F>
    static bool Guarded(std::string_view what, F&& f) {
        try {
            f();
            return true;
        } catch (const std::exception& e) {
            Exception(e);
        } catch (...) {
            ExceptionOfUnknownType(what);
        }
        return false;
    }

private:
    static void ExceptionOfUnknownType(std::string_view what);
};

// Subscribes for its lifetime and keeps every message; for tests and tools.
class LogCapture {
public:
    struct Entry {
        std::string text;
        std::string stackTrace;
        LogLevel level;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Entry>& Entries() const { return _entries; }
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    size_t Count(LogLevel level) const;
    void Clear() { _entries.clear(); }

private:
    std::vector<Entry> _entries;
    int _token;
};

}  // namespace Engine
