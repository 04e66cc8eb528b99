#pragma once
// `generate`: new levels proposed by the level generator
// (tools/level-generator) and proven the way every level is: each candidate
// design is built into a level template, baked, and put through the full
// validation (Validate.h) in the validation's worker processes; a level is
// kept only when every column passes and its goal and start poses differ
// from every reference level's and every level kept before it. The kept
// levels are ranked by the validation's difficulty figure into a ramp with
// breathers and written as designs (and, asked for, as a level table).
//
// The run is a function of its options: candidate i of a seed is drawn from
// its own random stream and decided in candidate order, so the same seed
// gives the same files with any number of jobs.

#include "tools/level-generator/Gimmicks.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Engine {
class CommandLine;
}

namespace Tanglet::Author {

struct GenerateOptions {
    uint64_t seed = 1;
    int count = 10;                // levels to keep
    Generator::Gimmicks gimmicks;  // props the designs may use
    std::filesystem::path out;     // where the designs go
    int jobs = 1;                  // worker processes
    int orders = 30;               // the validation's seeded orders per level
    // Tables whose levels a new one must differ from; empty: every table in
    // the assets but `table`.
    std::vector<std::string> against;
    std::string prefix = "Gen";  // level names: Gen_001, Gen_002, ... in ramp order
    // With a name: the kept levels are also written as baked templates under
    // <assets>/Levels/<table>/ and listed in <assets>/LevelTables/<table>.json.
    std::string table;      // --write-table
    int maxCandidates = 0;  // 0: 50 per level asked for, and 50 more
    bool verbose = false;   // a line for every candidate decided
};

// The command's options on the program's command line (--seed, --count,
// --gimmicks, --out, --against, --prefix, --write-table, --max-candidates,
// --verbose; --jobs and --orders are validate's), and their reading: a
// missing or malformed one, or one given to another command, ends the
// program with the usage and status 2.
void AddGenerateOptions(Engine::CommandLine& commandLine);
void RejectGenerateOptions(const Engine::CommandLine& commandLine, const std::string& command);
GenerateOptions ReadGenerateOptions(Engine::CommandLine& commandLine, int jobs, int orders);

// Prints a progress line while it runs, then the kept levels in ramp order
// and the table of candidates tried, kept and rejected by reason. 0 when
// `count` levels were kept and written; 1 otherwise (a problem named on
// stderr, or stopped by a quit signal).
int GenerateLevels(const GenerateOptions& options);

}  // namespace Tanglet::Author
