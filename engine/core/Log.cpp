/*
 * Sends each log message to stderr and to the subscribed listeners. The level functions all end in
 * Write, which prints when the echo settings allow it and then calls the listeners with the text,
 * a stack trace and the level; Fatal does the same and aborts. Tokens, listeners and echo settings
 * live in one LogState that no lock guards, so calls must not overlap between threads. LogCapture
 * is a listener that stores what it hears until it is destroyed.
 */
#include "engine/core/Log.h"

#include "engine/core/HostFeatures.h"

#include <cxxabi.h>
#if TANGLET_HOST_BACKTRACE
#include <execinfo.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <memory>
#include <typeinfo>
#include <vector>

namespace Engine {

namespace {
struct LogState {
    std::map<int, Log::Listener> listeners;
    int nextToken = 1;
    bool echo = true;
    LogLevel echoLevel = LogLevel::Information;
    std::set<int> dispatching;  // listeners being called now
};
LogState& State() {
    static LogState s;
    return s;
}
}  // namespace

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Information: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Exception: return "exception";
    }
    return "?";
}

std::string Log::CurrentStackTrace(int skip) {
#if !TANGLET_HOST_BACKTRACE
    (void)skip;
    return {};
#else
    void* frames[32];
    const int n = backtrace(frames, 32);
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, n), &std::free);
    std::string out;
    // Frame 0 is this function, so with Write's skip of 2 the loop starts at frame 3, past Write
    // and the Info or Error that called it, if none is inlined. When backtrace_symbols fails,
    // symbols is null and the trace stays empty.
    for (int i = skip + 1; i < n && symbols; ++i) {
        out += symbols.get()[i];
        out += '\n';
    }
    return out;
#endif
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    if (s.echo && level >= s.echoLevel) {
        std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(text.size()), text.data());
    }
    if (s.listeners.empty()) return;
    const std::string message(text);
    const std::string trace = CurrentStackTrace(2);
    // Copy: a listener may unsubscribe while we dispatch. A listener that
    // logs does not hear its own message (no recursion), the others do.
    const auto listeners = s.listeners;
    for (const auto& [token, listener] : listeners) {
        // The second test asks the live map, not the copy, so a listener that an earlier one has
        // just unsubscribed is not called. One subscribed during the dispatch is not in the copy
        // and first hears the next message.
        if (s.dispatching.count(token) || !State().listeners.count(token)) continue;
        s.dispatching.insert(token);
        listener(message, trace, level);
        s.dispatching.erase(token);
    }
}

void Log::Info(std::string_view text) { Write(LogLevel::Information, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

std::string Log::TypeName(const std::type_info& type) {
    int status = 0;
    const char* mangled = type.name();
    // The demangler returns a malloc'ed buffer, hence std::free. A name it cannot read is returned
    // mangled.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? demangled.get() : mangled;
}

// typeid looks through the reference to the thrown type, so a std::out_of_range is logged under
// that name and not as std::exception.
void Log::Exception(const std::exception& e) { Write(LogLevel::Exception, fmt::format("{}: {}", TypeName(typeid(e)), e.what())); }

void Log::ExceptionOfUnknownType(std::string_view what) {
    Write(LogLevel::Exception, fmt::format("{} threw an exception that is not a std::exception", what));
}

void Log::Fatal(std::string_view text) {
    LogState& s = State();
    // Write prints an error only with echo on and a minimum of Error or lower; this covers the
    // other cases, so the text is printed once either way.
    if (!s.echo || s.echoLevel > LogLevel::Error)
        std::fprintf(stderr, "[%s] %.*s\n", ToString(LogLevel::Error), static_cast<int>(text.size()), text.data());
    Write(LogLevel::Error, text);
    std::fflush(stderr);
    std::abort();
}

int Log::Subscribe(Listener listener) {
    LogState& s = State();
    const int token = s.nextToken++;
    s.listeners.emplace(token, std::move(listener));
    return token;
}

void Log::Unsubscribe(int token) { State().listeners.erase(token); }
void Log::SetEcho(bool echo) { State().echo = echo; }
void Log::SetEchoLevel(LogLevel minimum) { State().echoLevel = minimum; }

// The listener keeps this, so the object must stay at its address until the destructor
// unsubscribes it.
LogCapture::LogCapture()
    : _token(Log::Subscribe([this](const std::string& t, const std::string& st, LogLevel l) { _entries.push_back({t, st, l}); })) {}

LogCapture::~LogCapture() { Log::Unsubscribe(_token); }

bool LogCapture::Contains(std::string_view fragment) const {
    for (const auto& e : _entries)
        if (e.text.find(fragment) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    for (const auto& e : _entries)
        if (e.level == level && e.text.find(fragment) != std::string::npos) return true;
    return false;
}

size_t LogCapture::Count(LogLevel level) const {
    size_t n = 0;
    for (const auto& e : _entries) n += e.level == level;
    return n;
}

}  // namespace Engine
