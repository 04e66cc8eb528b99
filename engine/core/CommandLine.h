#pragma once
// Strict command-line options shared by every program: "--name value",
// "--name=value" and flags. Anything unknown or malformed is an error; the
// caller prints the usage and exits with status 2.

#include <climits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class CommandLine {
public:
    explicit CommandLine(std::string program, std::string summary);

    // An option taking a value; `metavar` names it in the usage.
    CommandLine& Value(std::string name, std::string metavar, std::string help);
    CommandLine& Flag(std::string name, std::string help);
    // Free arguments ("play LEVEL"): names for the usage, min and max count.
    CommandLine& Positionals(std::string usage, size_t minCount, size_t maxCount);
    // Adds --assets DIR, --data-dir DIR, --sdk-settings FILE, --offline (and
    // --help, always there).
    CommandLine& SharedOptions();

    // False with Error() set on an unknown option, a missing value or a
    // wrong number of free arguments. --help sets HelpRequested().
    bool Parse(int argc, const char* const* argv);
    const std::string& Error() const { return _error; }
    bool HelpRequested() const { return _help; }
    std::string Usage() const;
    // Replaces the text under the usage line (a program may list what exists).
    void SetSummary(std::string summary) { _summary = std::move(summary); }

    bool Has(const std::string& name) const { return _values.count(name) > 0; }
    std::optional<std::string> Get(const std::string& name) const;
    std::string Get(const std::string& name, const std::string& fallback) const;
    // A whole number in [min, max]; nullopt (and Error()) when present but
    // malformed or outside the range: never narrowed or wrapped.
    std::optional<long> GetInteger(const std::string& name, long fallback, long min = LONG_MIN, long max = LONG_MAX);
    // A finite number in [min, max]; "nan", "inf" and "1e999" are malformed.
    std::optional<double> GetNumber(const std::string& name, double fallback, double min = -1e300, double max = 1e300);
    // The same checks for a number inside another argument ("Gimmick_50:3");
    // nullopt when `text` is not all one whole number in [min, max].
    static std::optional<long> ParseInteger(std::string_view text, long min = LONG_MIN, long max = LONG_MAX);

    // What is wrong with --assets and --data-dir, or "" when nothing is: the
    // resources root must be a folder; the data folder must be a folder this
    // process may write in, and is made (with its parents) when it does not
    // exist yet. Programs print it and exit with status 1.
    std::string SharedFolderProblem() const;
    // What is wrong with `folder` as a folder to read (or also to write), or "".
    static std::string FolderProblem(const std::string& folder, bool writable);
    const std::vector<std::string>& Free() const { return _free; }

    // Parses; on --help prints the usage and exits 0, on error prints the
    // error and the usage to stderr and exits 2.
    void ParseOrExit(int argc, const char* const* argv);
    [[noreturn]] void FailAndExit(const std::string& error) const;

private:
    struct Option {
        std::string name, metavar, help;
        bool takesValue;
    };
    const Option* Find(const std::string& name) const;

    std::string _program, _summary, _positionalUsage;
    size_t _minFree = 0, _maxFree = 0;
    std::vector<Option> _options;
    std::map<std::string, std::string> _values;
    std::vector<std::string> _free;
    std::string _error;
    bool _help = false;
};

}  // namespace Engine
