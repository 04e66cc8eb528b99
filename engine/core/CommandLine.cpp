/*
 * Turns argv into checked option values for the programs that share it. A program first declares
 * its options through the chaining builder calls, which fill one table; Parse then matches every
 * argument against that table and stores the raw text by option name. The getters read that stored
 * text and convert it to numbers only when asked, so a badly formed number shows up at the getter
 * and not in Parse. Parse and the number getters leave their message in the same error string, and
 * the OrExit path prints it with the usage text.
 */
#include "engine/core/CommandLine.h"

#include <fmt/format.h>

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace Engine {

CommandLine::CommandLine(std::string program, std::string summary)
    : _program(std::move(program)), _summary(std::move(summary)) {}

CommandLine& CommandLine::Value(std::string name, std::string metavar, std::string help) {
    _options.push_back({std::move(name), std::move(metavar), std::move(help), true});
    return *this;
}

CommandLine& CommandLine::Flag(std::string name, std::string help) {
    _options.push_back({std::move(name), "", std::move(help), false});
    return *this;
}

// Without this call both counts stay 0, so a free argument makes Parse fail.
CommandLine& CommandLine::Positionals(std::string usage, size_t minCount, size_t maxCount) {
    _positionalUsage = std::move(usage);
    _minFree = minCount;
    _maxFree = maxCount;
    return *this;
}

// SharedFolderProblem looks up "assets" and "data-dir" by these exact names, so a rename has to be
// made in both places.
CommandLine& CommandLine::SharedOptions() {
    Value("assets", "DIR", "resources root (default: the project's assets/)");
    Value("data-dir", "DIR", "persistent data folder (default: the user's data home)");
    Value("sdk-settings", "FILE", "SDK simulator settings (default: the resources' Sdk/Simulator.json)");
    Flag("offline", "start with the internet not reachable");
    return *this;
}

// Returns a pointer into _options, good only until another option is declared. If a name is
// declared twice, the first one wins.
const CommandLine::Option* CommandLine::Find(const std::string& name) const {
    for (const Option& o : _options)
        if (o.name == name) return &o;
    return nullptr;
}

// Clears the results of an earlier call, so one object can parse again. It stops at the first
// error, and what was read before that stays stored.
bool CommandLine::Parse(int argc, const char* const* argv) {
    _values.clear();
    _free.clear();
    _error.clear();
    _help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            _help = true;
            continue;
        }
        // A bare "--" has size 2 and lands here, where its dash makes it an unknown option; there
        // is no end-of-options marker. A free argument such as "-5" is refused for the same
        // reason, while an empty argument counts as a free one.
        if (arg.rfind("--", 0) != 0 || arg.size() == 2) {
            if (!arg.empty() && arg[0] == '-') {
                _error = fmt::format("unknown option '{}'", arg);
                return false;
            }
            _free.push_back(arg);
            continue;
        }
        std::string name = arg.substr(2), value;
        // Splits at the first '=' only: "--assets=a=b" gives the name "assets" and the value
        // "a=b".
        const size_t eq = name.find('=');
        const bool inlineValue = eq != std::string::npos;
        if (inlineValue) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        const Option* o = Find(name);
        if (!o) {
            _error = fmt::format("unknown option '--{}'", name);
            return false;
        }
        if (o->takesValue) {
            if (!inlineValue) {
                if (i + 1 >= argc) {
                    _error = fmt::format("option '--{}' needs a value ({})", name, o->metavar);
                    return false;
                }
                // Takes the next argument whatever it looks like, so "--assets --offline" stores
                // "--offline" as the folder. That is also how a negative number can follow its
                // option. The increment keeps the loop from reading the value again as an
                // argument.
                value = argv[++i];
            }
            // Catches both "--name=" and an empty argument after "--name".
            if (value.empty()) {
                _error = fmt::format("option '--{}' needs a value ({})", name, o->metavar);
                return false;
            }
        } else if (inlineValue) {
            _error = fmt::format("option '--{}' takes no value", name);
            return false;
        }
        // A repeated option keeps its last value. A flag is stored with an empty string, so test
        // it with Has.
        _values[name] = value;
    }
    // Help skips the count check, so "--help" works without the required free arguments. An
    // unknown option still fails, even after "--help".
    if (_help) return true;
    if (_free.size() < _minFree || _free.size() > _maxFree) {
        _error = _positionalUsage.empty() ? fmt::format("unexpected argument '{}'", _free.empty() ? "" : _free.front())
                                          : fmt::format("expected {}", _positionalUsage);
        return false;
    }
    return true;
}

std::optional<std::string> CommandLine::Get(const std::string& name) const {
    auto it = _values.find(name);
    if (it == _values.end()) return std::nullopt;
    return it->second;
}

std::string CommandLine::Get(const std::string& name, const std::string& fallback) const {
    return Get(name).value_or(fallback);
}

// The whole text must be used up, so "12abc" and " 12" are refused. The '+' is skipped only when
// more text follows and it is not '-': "+5" gives 5, while "+-5" keeps its plus and fails.
// Overflow is reported through ec.
std::optional<long> CommandLine::ParseInteger(std::string_view text, long min, long max) {
    long out = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no '+'; a leading one is still a whole number to a person.
    const char* begin = !text.empty() && text.front() == '+' && text.size() > 1 && text[1] != '-' ? text.data() + 1 : text.data();
    auto [p, ec] = std::from_chars(begin, end, out);
    if (ec != std::errc() || p != end || out < min || out > max) return std::nullopt;
    return out;
}

namespace {

// The result starts with a space so that it fits straight after "whole number": 1 to LONG_MAX
// gives " of at least 1".
std::string RangeText(long min, long max) {
    if (min == LONG_MIN && max == LONG_MAX) return "";
    if (max == LONG_MAX) return fmt::format(" of at least {}", min);
    if (min == LONG_MIN) return fmt::format(" of at most {}", max);
    return fmt::format(" from {} to {}", min, max);
}

}  // namespace

// The fallback is returned as it is, without a range check.
std::optional<long> CommandLine::GetInteger(const std::string& name, long fallback, long min, long max) {
    auto v = Get(name);
    if (!v) return fallback;
    const auto out = ParseInteger(*v, min, max);
    if (!out) {
        _error = fmt::format("option '--{}' expects a whole number{}, got '{}'", name, RangeText(min, max), *v);
        return std::nullopt;
    }
    return out;
}

std::optional<double> CommandLine::GetNumber(const std::string& name, double fallback, double min, double max) {
    auto v = Get(name);
    if (!v) return fallback;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an older value would make a
    // good number look out of range.
    errno = 0;
    const double d = std::strtod(v->c_str(), &end);
    // strtod would also take leading blanks and hexadecimal; a time is neither.
    const bool plain = !v->empty() && v->find_first_not_of("0123456789+-.eE") == std::string::npos;
    const bool whole = plain && end == v->c_str() + v->size();
    // "nan" and "inf" fail the character test; "1e999" passes it and is caught by ERANGE. "1e"
    // fails because strtod stops before the 'e'.
    if (!whole || errno == ERANGE || !std::isfinite(d) || d < min || d > max) {
        // The default bounds of -1e300 and 1e300 count as no bound in the message.
        const std::string range = min > -1e300 && max < 1e300 ? fmt::format(" from {} to {}", min, max)
                                  : min > -1e300              ? fmt::format(" of at least {}", min)
                                  : max < 1e300               ? fmt::format(" of at most {}", max)
                                                              : std::string();
        _error = fmt::format("option '--{}' expects a finite number{}, got '{}'", name, range, *v);
        return std::nullopt;
    }
    return d;
}

std::string CommandLine::FolderProblem(const std::string& folder, bool writable) {
    std::error_code ec;
    const auto status = std::filesystem::status(folder, ec);
    // Tested before ec, because a missing path may set ec as well and would then get the vaguer
    // message.
    if (status.type() == std::filesystem::file_type::not_found) return fmt::format("{} does not exist", folder);
    if (ec) return fmt::format("{} cannot be inspected: {}", folder, ec.message());
    if (status.type() != std::filesystem::file_type::directory) return fmt::format("{} is not a folder", folder);
    // A folder needs the execute right too, or the files in it cannot be reached.
    if (::access(folder.c_str(), writable ? (R_OK | W_OK | X_OK) : (R_OK | X_OK)) != 0)
        return fmt::format("{} is not {} ({})", folder, writable ? "writable" : "readable",
                           std::generic_category().message(errno));
    return {};
}

// Checks only the options that were given. Although const, it can create the data folder on disk.
std::string CommandLine::SharedFolderProblem() const {
    if (auto assets = Get("assets"))
        if (std::string p = FolderProblem(*assets, false); !p.empty()) return "the assets folder " + p;
    if (auto data = Get("data-dir")) {
        // A data folder that is not there yet is a first launch: it is made.
        std::error_code ec;
        // create_directories can return false without an error, so ec decides whether it failed.
        // The new folder then goes through the same check as an old one.
        if (std::filesystem::status(*data, ec).type() == std::filesystem::file_type::not_found &&
            !std::filesystem::create_directories(*data, ec) && ec)
            return fmt::format("the data folder {} cannot be made: {}", *data, ec.message());
        if (std::string p = FolderProblem(*data, true); !p.empty()) return "the data folder " + p;
    }
    return {};
}

std::string CommandLine::Usage() const {
    std::string u = fmt::format("usage: {} [options]{}{}\n", _program, _positionalUsage.empty() ? "" : " ", _positionalUsage);
    if (!_summary.empty()) u += _summary + "\n";
    u += "\noptions:\n";
    for (const Option& o : _options) {
        const std::string left = o.takesValue ? fmt::format("--{} {}", o.name, o.metavar) : "--" + o.name;
        u += fmt::format("  {:<24} {}\n", left, o.help);
    }
    // Listed by hand, since Parse handles help itself and it is not in _options.
    u += fmt::format("  {:<24} {}\n", "--help", "show this help");
    return u;
}

void CommandLine::FailAndExit(const std::string& error) const {
    std::fprintf(stderr, "%s: %s\n\n%s", _program.c_str(), error.c_str(), Usage().c_str());
    // std::exit does not run the destructors of local objects in the callers.
    std::exit(2);
}

// Returning means that parsing succeeded and no help was asked for.
void CommandLine::ParseOrExit(int argc, const char* const* argv) {
    if (!Parse(argc, argv)) FailAndExit(_error);
    if (_help) {
        std::fputs(Usage().c_str(), stdout);
        std::exit(0);
    }
}

}  // namespace Engine
