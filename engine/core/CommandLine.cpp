/*
 * Holds a program's declared options, checks the arguments against them and formats the usage
 * text. Options are declared first through the chaining calls, then Parse fills the values and
 * free arguments, and the getters read them. Parsing and the numeric getters report failure
 * through one shared error string, which FailAndExit can print together with the usage. Values are
 * kept as text and converted only when a numeric getter asks.
 */
#include "engine/core/CommandLine.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>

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

// Without this call both limits stay 0, so Parse refuses any free argument.
CommandLine& CommandLine::Positionals(std::string usage, size_t minCount, size_t maxCount) {
    _positionalUsage = std::move(usage);
    _minFree = minCount;
    _maxFree = maxCount;
    return *this;
}

CommandLine& CommandLine::SharedOptions() {
    Value("assets", "DIR", "resources root (default: the project's assets/)");
    Value("data-dir", "DIR", "persistent data folder (default: the user's data home)");
    Value("sdk-settings", "FILE", "SDK simulator settings (default: the resources' Sdk/Simulator.json)");
    Flag("offline", "start with the internet not reachable");
    return *this;
}

// The pointer refers into the option list and is valid only until another option is declared.
const CommandLine::Option* CommandLine::Find(const std::string& name) const {
    for (const Option& o : _options)
        if (o.name == name) return &o;
    return nullptr;
}

// Clears the previous results first, so the same object can parse again. A failure returns at once
// and keeps what was stored before the bad argument.
bool CommandLine::Parse(int argc, const char* const* argv) {
    _values.clear();
    _free.clear();
    _error.clear();
    _help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after a help request, so an unknown option later in the line still
            // fails.
            _help = true;
            continue;
        }
        // Whatever is not "--name" lands here. Anything starting with a dash is refused, including
        // "-", "--" and "-5"; the rest, even an empty string, counts as a free argument.
        if (arg.rfind("--", 0) != 0 || arg.size() == 2) {
            if (!arg.empty() && arg[0] == '-') {
                _error = fmt::format("unknown option '{}'", arg);
                return false;
            }
            _free.push_back(arg);
            continue;
        }
        std::string name = arg.substr(2), value;
        // Splits at the first '=' only. "--data-dir=/tmp/a=b" gives the name "data-dir" and the
        // value "/tmp/a=b".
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
                // The next argument is taken as it stands, even if it starts with dashes:
                // "--assets --offline" stores "--offline" as the value of assets.
                value = argv[++i];
            }
            if (value.empty()) {
                _error = fmt::format("option '--{}' needs a value ({})", name, o->metavar);
                return false;
            }
        } else if (inlineValue) {
            _error = fmt::format("option '--{}' takes no value", name);
            return false;
        }
        // A repeated option overwrites the earlier value, so the last one wins. A flag stores an
        // empty string, and its presence in the map is what Has tests.
        _values[name] = value;
    }
    // A help request skips the count check, so "--help" works alone in a program that requires
    // free arguments.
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

std::optional<long> CommandLine::GetInteger(const std::string& name, long fallback) {
    auto v = Get(name);
    if (!v) return fallback;
    long out = 0;
    auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), out);
    // from_chars stops at the first character it cannot use, so the end must be reached too: "12x"
    // parses 12 but leaves "x" and is refused. A number too large for long sets ec.
    if (ec != std::errc() || p != v->data() + v->size()) {
        _error = fmt::format("option '--{}' expects a whole number, got '{}'", name, *v);
        return std::nullopt;
    }
    return out;
}

std::optional<double> CommandLine::GetNumber(const std::string& name, double fallback) {
    auto v = Get(name);
    if (!v) return fallback;
    char* end = nullptr;
    const double d = std::strtod(v->c_str(), &end);
    // strtod reports no progress by leaving end at the start. For an empty string, as a flag
    // stores, start and end coincide, so emptiness is tested separately.
    if (v->empty() || end != v->c_str() + v->size()) {
        _error = fmt::format("option '--{}' expects a number, got '{}'", name, *v);
        return std::nullopt;
    }
    return d;
}

std::string CommandLine::Usage() const {
    std::string u = fmt::format("usage: {} [options]{}{}\n", _program, _positionalUsage.empty() ? "" : " ", _positionalUsage);
    if (!_summary.empty()) u += _summary + "\n";
    u += "\noptions:\n";
    for (const Option& o : _options) {
        // The left column is padded to 24 characters: "--sdk-settings FILE" has 19 and gets 5
        // blanks. A longer one is not cut and pushes its help text right.
        const std::string left = o.takesValue ? fmt::format("--{} {}", o.name, o.metavar) : "--" + o.name;
        u += fmt::format("  {:<24} {}\n", left, o.help);
    }
    u += fmt::format("  {:<24} {}\n", "--help", "show this help");
    return u;
}

void CommandLine::FailAndExit(const std::string& error) const {
    std::fprintf(stderr, "%s: %s\n\n%s", _program.c_str(), error.c_str(), Usage().c_str());
    std::exit(2);
}

void CommandLine::ParseOrExit(int argc, const char* const* argv) {
    if (!Parse(argc, argv)) FailAndExit(_error);
    // Reached only when parsing succeeded, so a bad option given along with --help exits with 2
    // and not 0.
    if (_help) {
        std::fputs(Usage().c_str(), stdout);
        std::exit(0);
    }
}

}  // namespace Engine
