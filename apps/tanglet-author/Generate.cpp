/*
 * Generates levels from a seed and writes them as numbered design files and, on request, as a
 * level table. Workers draw, build, bake and validate candidates inside a scratch copy of the
 * assets; the parent compares each survivor with the reference levels and with those already kept.
 * The kept levels are then ordered by difficulty and played as a table on every device profile,
 * and stuck levels are replaced until a table plays through. Only then is anything written to the
 * output folder or the real assets. The assets root is switched to the scratch copy for this time
 * and restored at the end.
 */
#include "apps/tanglet-author/Generate.h"

#include "apps/tanglet-author/AuthorStage.h"
#include "apps/tanglet-author/Bake.h"
#include "apps/tanglet-author/DeviceCheck.h"
#include "apps/tanglet-author/Validate.h"
#include "apps/tanglet-author/WorkerPool.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/CommandLine.h"
#include "engine/core/QuitSignals.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "game/LevelTable.h"
#include "tools/content-builder/Authoring.h"
#include "tools/content-builder/LevelBuilder.h"
#include "tools/content-builder/LevelDesignWriter.h"
#include "tools/level-generator/DesignSampler.h"
#include "tools/level-generator/Distinctness.h"
#include "tools/level-generator/GenerationTally.h"
#include "tools/level-generator/Ramp.h"
#include "tools/level-generator/StageFrame.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cctype>
#include <map>
#include <optional>

namespace Tanglet::Author {

using namespace Engine;
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Serves both as a folder below the scratch assets and as the start of the candidates' resource
// paths, so the folder made in ScratchAssets and the path from CandidatePath agree.
constexpr const char* kCandidateFolder = "Levels/Candidates";
constexpr double kProgressSeconds = 5.0;  // s between progress lines
// The scratch table the kept levels are played as in the game; no real
// table has this name, so nothing of the assets is written through.
constexpr const char* kProofTable = "Generation_Proof";
// The first, cheap round of the validation: most candidates that fail, fail here.
constexpr int kFirstRoundOrders = 2;

// A copy of the assets to bake and validate candidates in: every entry of
// the real folder hard-linked, and a Levels folder of its own (holding the
// shipped levels) whose Candidates folder takes the candidates' templates.
// Removed with everything in it at the end of the run.
class ScratchAssets {
public:
    // Failures of the folder and the copying are kept as text, so a caller has to look at
    // Problem() before it uses Root().
    explicit ScratchAssets(const fs::path& real) {
        std::string pattern = (fs::temp_directory_path() / "tanglet-generate-XXXXXX").string();
        // mkdtemp creates the folder and replaces the X characters in place, so `pattern` holds
        // the real name only after the call.
        if (!::mkdtemp(pattern.data())) {
            _problem = fmt::format("cannot make a scratch folder in {}", fs::temp_directory_path().string());
            return;
        }
        _folder = pattern;
        std::error_code ec;
        const fs::path assets = Root();
        // This also creates the Levels folder itself, which the loop below then fills with links.
        fs::create_directories(assets / kCandidateFolder, ec);
        for (fs::directory_iterator it(real, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path name = it->path().filename();
            // Resources refuse links that lead outside the assets folder, so
            // the scratch copy holds hard links (a plain copy across file systems).
            if (name == "Levels") {
                // The levels are linked one by one into a real folder of the scratch copy, so
                // files created there later do not appear in the real assets.
                for (fs::directory_iterator level(it->path(), ec); !ec && level != end; level.increment(ec))
                    LinkOrCopy(level->path(), assets / "Levels" / level->path().filename(), ec);
            } else {
                LinkOrCopy(it->path(), assets / name, ec);
            }
            // A successful increment would clear the error code, so the loop is left before the
            // error can be lost.
            if (ec) break;
        }
        if (ec) _problem = fmt::format("cannot copy the assets {} into {}: {}", real.string(), assets.string(), ec.message());
    }
    static void LinkOrCopy(const fs::path& from, const fs::path& to, std::error_code& ec) {
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
        // Hard links cannot cross file systems. What the failed attempt left behind is removed
        // first, so that the plain copy starts on an empty place.
        if (ec == std::errc::cross_device_link) {
            ec.clear();
            fs::remove_all(to, ec);
            fs::copy(from, to, fs::copy_options::recursive, ec);
        }
    }
    ~ScratchAssets() {
        std::error_code ec;
        // The folder name is empty if mkdtemp failed, and then there is nothing to delete.
        if (!_folder.empty()) fs::remove_all(_folder, ec);
    }
    // The destructor deletes the folder, so a copy of this object would delete it while the other
    // still uses it.
    ScratchAssets(const ScratchAssets&) = delete;
    ScratchAssets& operator=(const ScratchAssets&) = delete;

    const std::string& Problem() const { return _problem; }
    fs::path Root() const { return _folder / "assets"; }
    // Present once the run has kept enough: the workers skip what is left.
    fs::path StopMark() const { return _folder / "enough"; }

private:
    fs::path _folder;
    std::string _problem;
};

// Each body becomes an array such as ["Pelvis", 0.1, 1.2, 0.0], which PoseOf reads back by
// position.
Json PoseJson(const GoalPose& pose) {
    Json j = Json::array();
    for (const GoalPose::Body& b : pose.bodies) j.push_back({b.name, b.position.x, b.position.y, b.position.z});
    return j;
}

// Throws a JSON exception on a short or wrongly typed entry, so calls belong inside a try block,
// as both callers have it.
GoalPose PoseOf(const Json& j) {
    GoalPose pose;
    for (const Json& b : j)
        pose.bodies.push_back({b.at(0).get<std::string>(),
                               Vector3(b.at(1).get<float>(), b.at(2).get<float>(), b.at(3).get<float>())});
    return pose;
}

// The puppet as the level starts (its baked start pose applied).
GoalPose StartPose(const std::string& levelPath) {
    // The runtime is declared first so that it is destroyed last, after the stage and the
    // template.
    Runtime runtime(RuntimeOptions());
    auto levelTemplate = Resources::Load<Template>(levelPath);
    AuthorStage stage;
    stage.SetDrawing(false);
    // An empty pose stands for a level that could not be loaded. No frame is run here, so the pose
    // is the one the level has right after loading.
    if (!levelTemplate || !stage.Load(levelTemplate)) return {};
    return PuppetPose(*stage.GetLevel());
}

// The validation column that failed first, in the order the validation
// checks them; a column the validation has and this list does not is
// named by the words its problem starts with.
std::string RejectionReason(const LevelVerdict& v, int orders) {
    // The first failed column wins, so a level with a wrong cut and a deadlock is counted once, as
    // "wrong cut".
    if (!v.startOk) return "start complete";
    if (!v.failOk) return "wrong cut";
    if (!v.deadlockOk) return "deadlock";
    if (v.ordersOk < orders) return "orders";
    if (!v.intactOk) return "intact";
    // "joint gap 5.1 mm at rest" -> "joint gap": the words before the first
    // figure or mark, all of them (the tally's column widens to fit).
    size_t end = 0;
    while (end < v.problem.size() &&
           (std::isalpha(static_cast<unsigned char>(v.problem[end])) || v.problem[end] == ' ' || v.problem[end] == '-' ||
            v.problem[end] == '\''))
        ++end;
    while (end > 0 && !std::isalpha(static_cast<unsigned char>(v.problem[end - 1]))) --end;
    // A problem that is empty or begins with a digit leaves no words, and the general name is used
    // so that the reason is never empty, since an empty one means the candidate passed.
    return end > 0 ? v.problem.substr(0, end) : "validation";
}

// Carries a candidate's outcome from worker to parent. TryCandidate keeps a verdict only together
// with an empty reason, and the parent relies on this when it reads the verdict of a candidate
// without one.
struct CandidateResult {
    std::string reason;   // "" when every column passed
    std::string problem;  // what went wrong, for --verbose
    std::optional<LevelVerdict> verdict;
    GoalPose start;
};

std::string EncodeResult(const CandidateResult& r) {
    Json j = {{"reason", r.reason}, {"problem", r.problem}, {"start", PoseJson(r.start)}};
    // The encoded verdict is stored as a string within the JSON, so it is parsed a second time by
    // DecodeVerdict.
    if (r.verdict) j["verdict"] = EncodeVerdict(*r.verdict);
    return j.dump();
}

std::optional<CandidateResult> DecodeResult(const std::string& text) {
    try {
        const Json j = Json::parse(text);
        CandidateResult r;
        j.at("reason").get_to(r.reason);
        j.at("problem").get_to(r.problem);
        r.start = PoseOf(j.at("start"));
        if (j.contains("verdict")) {
            r.verdict = DecodeVerdict(j.at("verdict").get<std::string>());
            // A verdict that is present but unreadable spoils the whole answer; dropping it alone
            // would leave a passed candidate without figures.
            if (!r.verdict) return std::nullopt;
        }
        return r;
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

// Index 42 gives "Cand_000042". Six digits are the least width, so larger indices stay distinct.
std::string CandidateName(uint64_t index) { return fmt::format("Cand_{:06}", index); }
std::string CandidatePath(uint64_t index) { return fmt::format("{}/{}", kCandidateFolder, CandidateName(index)); }

// Worker and parent both take their sampler settings from here, which lets the parent draw the
// same design again from seed and index.
Generator::SamplerSettings SamplerFor(const GenerateOptions& o) {
    Generator::SamplerSettings s;
    s.gimmicks = o.gimmicks;
    return s;
}

// In a worker: draw candidate `index`, build it, bake it and validate it.
CandidateResult TryCandidate(const GenerateOptions& o, uint64_t index) {
    CandidateResult r;
    const Content::LevelDesign design = Generator::SampleDesign(SamplerFor(o), o.seed, index, CandidateName(index));
    // This check needs only the design, so it comes before the costly building, baking and
    // simulation.
    if (std::string problem = Generator::StageProblem(design); !problem.empty()) {
        r.reason = "off the stage";
        r.problem = std::move(problem);
        return r;
    }
    const std::string path = CandidatePath(index);
    {
        // This runtime ends with the block, before BakeLevel, ValidateLevel and StartPose are
        // called; the bake and the start pose make runtimes of their own.
        Runtime runtime(RuntimeOptions());
        auto marionette = Resources::Load<Template>("Templates/Marionette");
        auto rope = Resources::Load<Template>("Templates/Rope");
        if (!marionette || !marionette->Root() || !rope || !rope->Root()) {
            r.reason = "build";
            r.problem = "the puppet or rope template could not be loaded";
            return r;
        }
        GameObject* level = Content::BuildLevel(design, {marionette->Root(), rope->Root()});
        if (!level || !Content::WriteTemplate(level, Resources::Root(), path)) {
            r.reason = "build";
            r.problem = "the design could not be built into a level (see the log)";
            return r;
        }
    }
    // The bake writes its poses back into the candidate's template, so it has to come before the
    // validation and before the start pose is read.
    if (!BakeLevel(path)) {
        r.reason = "bake";
        r.problem = "the bake did not come to rest or could not cut a surplus rope (see the log)";
        return r;
    }
    // With 24 orders the rounds are 2 and then 24. With 1 order both values are 1, and the first
    // round already ends the loop.
    for (const int orders : {std::min(kFirstRoundOrders, o.orders), o.orders}) {
        ValidateSettings settings;
        settings.orders = orders;
        LevelVerdict v = ValidateLevel(path, settings);
        if (!v.Passed(orders)) {
            r.reason = RejectionReason(v, orders);
            r.problem = v.problem;
            return r;
        }
        // Only the verdict of the full round is kept. Every way past this loop has set it, so the
        // checks below can read it without a test.
        if (orders == o.orders) {
            r.verdict = std::move(v);
            break;
        }
    }
    r.start = StartPose(path);
    if (const auto moved = Generator::BarelyMoves({path, r.start, r.verdict->goalPose})) {
        r.reason = "barely moves";
        r.problem = fmt::format("the goal pose is {:.3f} m from the start", *moved);
        // The verdict is dropped together with giving a reason, so that a rejected candidate does
        // not carry one.
        r.verdict.reset();
        return r;
    }
    // Both ends of the level must lie in the picture. The address of the pose tells which of the
    // two failed and picks the words of the message.
    for (const GoalPose* pose : {&r.start, &r.verdict->goalPose})
        if (std::string problem = Generator::PoseProblem(design, *pose); !problem.empty()) {
            r.reason = "out of the picture";
            r.problem = fmt::format("{}: {}", pose == &r.start ? "at the start" : "at the goal", problem);
            r.verdict.reset();
            return r;
        }
    return r;
}

// The level paths of the tables a new level must differ from, each once.
std::vector<std::string> ReferenceLevels(const GenerateOptions& o, const fs::path& root, std::string& problem) {
    std::vector<std::string> tables = o.against;
    // Without a list every table in the folder is taken except the one to be written, or a rerun
    // would reject its levels for being like those of the run before.
    if (tables.empty()) {
        std::error_code ec;
        for (fs::directory_iterator it(root / "LevelTables", ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".json" && it->path().stem() != o.table)
                tables.push_back(it->path().stem().string());
        // Directory order is not fixed, so the names are sorted to give the same sequence of
        // references on each run.
        std::sort(tables.begin(), tables.end());
    }
    std::vector<std::string> levels;
    for (const std::string& table : tables) {
        const auto loaded = LevelTable::Load(table);
        if (!loaded) {
            problem = fmt::format("there is no level table \"{}\" to compare with", table);
            return {};
        }
        // Several tables may list the same level; measuring it once is enough.
        for (const LevelTable::LevelMetaData& e : loaded->Entries())
            if (std::find(levels.begin(), levels.end(), e.loadPath) == levels.end()) levels.push_back(e.loadPath);
    }
    return levels;
}

// A candidate that passed its checks and the comparison. The index leads back to its baked
// template in the scratch folder, and the design is renamed only in a copy when it is written.
struct KeptLevel {
    uint64_t candidate = 0;
    Content::LevelDesign design;
    LevelVerdict verdict;
    float closestGoal = 0.0f;  // m to the nearest level it was compared with
};

// The validation's figures as the design keeps them: the figure and the
// spread to the hundredth, as the validation prints them, so that the text
// is stable for a figure that comes out of float sums.
Content::DesignDifficulty DifficultyOf(const LevelVerdict& v) {
    auto hundredths = [](float x) {
        const float rounded = float(std::round(double(x) * 100.0) / 100.0);
        // A tiny negative figure such as -0.001 rounds to minus zero, which compares equal to zero
        // and is replaced here so that the text has no sign.
        return rounded == 0.0f ? 0.0f : rounded;
    };
    return {hundredths(v.Difficulty()), v.surplus, v.kept, v.crossings, v.props, hundredths(v.OrderSpread())};
}

// Kept levels beyond the count: one in twenty, and at least one.
int SparesFor(int count) { return std::max(1, count / 20); }

std::string Elapsed(std::chrono::steady_clock::time_point since) {
    return fmt::format("{:.0f} s", std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count());
}

// The kept levels as baked templates under <assets>/Levels/<table>/ and the
// table listing them in ramp order.
std::string WriteTable(const std::string& tableName, const fs::path& scratch, const fs::path& real,
                       const std::vector<const KeptLevel*>& ramp, const std::vector<std::string>& names) {
    Runtime runtime(RuntimeOptions());
    std::vector<LevelTable::LevelMetaData> entries;
    std::error_code ec;
    // Levels from an earlier write of this table are removed first. Otherwise a shorter table, or
    // a later proof round, would leave old files among the new ones.
    fs::remove_all(real / "Levels" / tableName, ec);
    for (size_t i = 0; i < ramp.size(); ++i) {
        // The baked template is read from the scratch folder and renamed in memory, so the
        // candidate's own file stays as it is for another round.
        auto levelTemplate = Resources::ReadTemplateFile(scratch / (CandidatePath(ramp[i]->candidate) + ".json"));
        if (!levelTemplate || !levelTemplate->Root()) return fmt::format("cannot read the baked {}", CandidatePath(ramp[i]->candidate));
        levelTemplate->Root()->SetName(names[i]);
        const std::string path = fmt::format("Levels/{}/{}", tableName, names[i]);
        const fs::path file = real / (path + ".json");
        fs::create_directories(file.parent_path(), ec);
        if (!Resources::WriteTemplateFile(*levelTemplate, file)) return fmt::format("cannot write {}", file.string());
        // The 32 hex digits depend only on the table name and the level name, not on the level's
        // content. The second half is an unsigned product, which wraps without error.
        const size_t h = std::hash<std::string>{}(tableName + "/" + names[i]);
        entries.push_back({path, fmt::format("{:016x}{:016x}", uint64_t(h), uint64_t(h) * 0x9E3779B97F4A7C15ull)});
    }
    LevelTable table;
    table.SetEntries(std::move(entries));
    const fs::path file = real / "LevelTables" / (tableName + ".json");
    // The table is written after all its levels, so a failure on the way does not leave a new
    // table that lists levels not yet written.
    if (!Resources::WriteDataAssetFile(table, file)) return fmt::format("cannot write {}", file.string());
    return {};
}

// A name for files and resource paths: a letter, then letters, digits, '_' and '-'.
bool IsName(const std::string& s) {
    // Leaving out '/' and '.' keeps a name from pointing into another folder. The cast matters
    // because isalpha is undefined for negative char values.
    if (s.empty() || s.size() > 64 || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; });
}

// "Gen_001.json" for the prefix "Gen": a level an earlier run wrote.
bool IsNumberedDesign(const std::string& file, const std::string& prefix) {
    const std::string head = prefix + "_", tail = ".json";
    // The size check demands at least one digit, so "Gen_.json" is refused. "Gen_Hard_001.json" is
    // also refused for the prefix "Gen", since its middle is not all digits, and so belongs to
    // another prefix.
    if (file.size() <= head.size() + tail.size() || !file.starts_with(head) || !file.ends_with(tail)) return false;
    return std::all_of(file.begin() + long(head.size()), file.end() - long(tail.size()),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

void AddGenerateOptions(CommandLine& cl) {
    cl.Value("seed", "S", "generate: the seed the designs are drawn from (0 or more)")
        .Value("count", "N", "generate: levels to keep")
        .Value("gimmicks", "LIST", "generate: props the designs may use: hat,balloon,can,cape, all or none (default all)")
        .Value("against", "TABLES",
               "generate: tables a new level must differ from (default: every table but the one "
               "written)")
        .Value("prefix", "NAME", "generate: level names NAME_001, NAME_002, ... (default Gen)")
        .Value("write-table", "NAME", "generate: also write the levels as the level table NAME in the assets")
        .Value("max-candidates", "N", "generate: give up after N candidates (default 50 per level, and 50)")
        .Flag("verbose", "generate: a line for every candidate, kept or rejected and why");
}

void RejectGenerateOptions(const CommandLine& cl, const std::string& command) {
    if (command == "generate") return;
    // This list has to be kept in step with the options added above. An option missing here would
    // be accepted by other commands without a word.
    for (const char* name : {"seed", "count", "gimmicks", "against", "prefix", "write-table", "max-candidates", "verbose"})
        if (cl.Has(name)) cl.FailAndExit(fmt::format("option '--{}' belongs to the generate command", name));
}

GenerateOptions ReadGenerateOptions(CommandLine& cl, int jobs, int orders) {
    GenerateOptions o;
    // The folder option is required here although AddGenerateOptions does not register it.
    for (const char* required : {"seed", "count", "out"})
        if (!cl.Has(required)) cl.FailAndExit(fmt::format("generate needs --{}", required));
    const auto seed = cl.GetInteger("seed", 0, 0);
    if (!seed) cl.FailAndExit(cl.Error());
    const auto count = cl.GetInteger("count", 0, 1, 100000);
    if (!count) cl.FailAndExit(cl.Error());
    const auto most = cl.GetInteger("max-candidates", 0, 1, 100000000);
    if (!most) cl.FailAndExit(cl.Error());
    o.seed = uint64_t(*seed);
    o.count = int(*count);
    o.maxCandidates = int(*most);
    o.jobs = jobs;
    o.orders = orders;
    o.out = *cl.Get("out");
    o.verbose = cl.Has("verbose");
    if (const auto list = cl.Get("gimmicks")) {
        std::string error;
        const auto gimmicks = Generator::ParseGimmicks(*list, error);
        if (!gimmicks) cl.FailAndExit("--gimmicks: " + error);
        o.gimmicks = *gimmicks;
    }
    // Names that become file and resource names: letters, digits, '_' and '-'.
    o.prefix = cl.Get("prefix", "Gen");
    if (!IsName(o.prefix)) cl.FailAndExit(fmt::format("--prefix '{}': expected a name of letters, digits, '_' and '-'", o.prefix));
    o.table = cl.Get("write-table", "");
    if (!o.table.empty() && !IsName(o.table))
        cl.FailAndExit(fmt::format("--write-table '{}': expected a name of letters, digits, '_' and '-'", o.table));
    if (const auto against = cl.Get("against")) {
        size_t from = 0;
        // The condition includes the end of the text, so "A," yields "A" and then an empty name,
        // which is refused. After the last name `from` is one past the end and the loop stops.
        while (from <= against->size()) {
            const size_t comma = std::min(against->find(',', from), against->size());
            std::string table = against->substr(from, comma - from);
            // The prefix has 12 characters, so "LevelTables/Main" and "Main" name the same table.
            if (table.starts_with("LevelTables/")) table = table.substr(12);
            if (table.empty()) cl.FailAndExit(fmt::format("--against '{}': expected table names between the commas", *against));
            o.against.push_back(table);
            from = comma + 1;
        }
    }
    return o;
}

// Returns 0 only if the full number of levels played through on every device and every file was
// written; the stages before the writing return 1 as soon as they fail.
int GenerateLevels(const GenerateOptions& o) {
    const auto started = std::chrono::steady_clock::now();
    if (o.count < 1) {
        fmt::print(stderr, "generate: nothing to generate (--count {})\n", o.count);
        return 1;
    }
    std::error_code made;
    // The error of creating the folder is not looked at here, because the check that follows
    // examines the folder itself.
    fs::create_directories(o.out, made);
    if (const std::string p = CommandLine::FolderProblem(o.out.string(), true); !p.empty()) {
        fmt::print(stderr, "generate: --out {}: {}\n", o.out.string(), p);
        return 1;
    }
    fs::path real;
    std::vector<std::string> references;
    {
        Runtime lookup(RuntimeOptions());
        // Taken as an absolute path while the root is still the real one; after the switch below,
        // Resources::Root() would name the scratch copy.
        real = fs::absolute(Resources::Root());
        std::string problem;
        references = ReferenceLevels(o, real, problem);
        if (!problem.empty()) {
            fmt::print(stderr, "generate: {}\n", problem);
            return 1;
        }
    }
    ScratchAssets scratch(real);
    if (!scratch.Problem().empty()) {
        fmt::print(stderr, "generate: {}\n", scratch.Problem());
        return 1;
    }
    // Runtimes take the root from here when they are made, so it is set before any worker starts
    // and the workers then read and write the scratch copy.
    SetAssetsRoot(scratch.Root());
    // Declared after the scratch assets and therefore destroyed before them, on each return path:
    // the root points to the real folder again before the scratch folder is deleted.
    struct RestoreRoot {
        fs::path real;
        ~RestoreRoot() { SetAssetsRoot(real); }
    } restore{real};

    // The goal and start poses of the levels there are, measured as the
    // validation measures them (its first seeded order).
    Generator::DistinctLevels distinct;
    fmt::print("generate: seed {}, {} levels wanted, gimmicks {}, {} jobs; measuring {} reference levels\n", o.seed,
               o.count, Generator::GimmickList(o.gimmicks), o.jobs, references.size());
    std::string referenceProblem;
    int stopped = WorkerPool::Run(
        references.size(), o.jobs,
        [&](size_t i) {
            ValidateSettings once;
            // One order is enough to measure where the goal lies; whether a reference level passes
            // is not looked at.
            once.orders = 1;
            const LevelVerdict v = ValidateLevel(references[i], once);
            return Json{{"goal", PoseJson(v.goalPose)}, {"start", PoseJson(StartPose(references[i]))}}.dump();
        },
        [&](size_t i, WorkerOutcome outcome) {
            try {
                const Json j = Json::parse(outcome.payload);
                Generator::LevelPoses poses{references[i], PoseOf(j.at("start")), PoseOf(j.at("goal"))};
                // Only the first problem is remembered. It leads to a warning and not to a stop,
                // so the run goes on with the poses that could be measured.
                if (poses.goal.Empty() && referenceProblem.empty())
                    referenceProblem = fmt::format("{} has no goal pose to compare with", references[i]);
                distinct.Add(std::move(poses));
            } catch (const Json::exception&) {
                if (referenceProblem.empty())
                    referenceProblem = fmt::format("{}: {}", references[i],
                                                   outcome.failure.empty() ? "a garbled answer" : outcome.failure);
            }
        });
    if (stopped) {
        fmt::print(stderr, "generate: stopped by signal {}\n", stopped);
        return 1;
    }
    if (!referenceProblem.empty()) fmt::print(stderr, "generate: warning: {}\n", referenceProblem);

    // Zero stands for no limit given and selects the default, so 10 levels allow up to 550
    // candidates.
    const size_t maxCandidates = o.maxCandidates > 0 ? size_t(o.maxCandidates) : size_t(o.count) * 50 + 50;
    // A few more than asked for, to stand in for levels the game's play
    // turns down; more are searched for when they run out.
    int wanted = o.count + SparesFor(o.count);
    Generator::GenerationTally tally;
    std::vector<KeptLevel> kept;
    auto lastProgress = std::chrono::steady_clock::now();
    const fs::path stopMark = scratch.StopMark();
    // The candidates from `next` on are decided in order until `wanted`
    // levels are kept; the quit signal that stopped it, or 0.
    size_t next = 0;
    auto search = [&]() {
        std::error_code cleared;
        // The mark of the search before must go, or the workers of this one would skip every
        // candidate.
        fs::remove_all(stopMark, cleared);
        // Work items count from 0 in each search, so item 3 of a search that starts at 200 is
        // candidate 203.
        const size_t from = next;
        if (from >= maxCandidates || int(kept.size()) >= wanted) return 0;
        return WorkerPool::Run(
            maxCandidates - from, o.jobs,
            [&](size_t item) {
                std::error_code ec;
                // The text is not a valid result, but it is not decoded: the mark exists only once
                // enough levels are kept, and then the parent leaves its callback at the top.
                if (fs::exists(stopMark, ec)) return std::string("skipped");
                return EncodeResult(TryCandidate(o, uint64_t(from + item)));
            },
            [&](size_t item, WorkerOutcome outcome) {
                // Results beyond the wanted number are thrown away without moving `next`, so a
                // later search tries those candidates again and decides them against the levels
                // kept by then.
                if (int(kept.size()) >= wanted) return;
                const size_t i = from + item;
                next = i + 1;
                std::optional<CandidateResult> r =
                    outcome.failure.empty() ? DecodeResult(outcome.payload) : std::nullopt;
                if (!r) {
                    r = CandidateResult{};
                    r->reason = "worker failed";
                    r->problem = outcome.failure.empty() ? "a garbled answer" : outcome.failure;
                }
                if (r->reason.empty()) {
                    Generator::LevelPoses poses{fmt::format("candidate {}", i), r->start, r->verdict->goalPose};
                    // An empty pose cannot be compared, so the candidate is turned down here and
                    // not taken for a distinct one.
                    if (poses.goal.Empty() || poses.start.Empty()) {
                        r->reason = "no pose";
                        r->problem = "the goal or the start pose could not be measured";
                    } else if (const auto alike = distinct.Check(poses)) {
                        r->reason = alike->goal ? "goal alike" : "start alike";
                        r->problem = fmt::format("{} pose {:.3f} m from {}", alike->goal ? "goal" : "start", alike->distance,
                                                 alike->other);
                    } else {
                        KeptLevel k;
                        k.candidate = i;
                        // The worker sent no design. The same settings, seed, index and name draw
                        // it again here.
                        k.design = Generator::SampleDesign(SamplerFor(o), o.seed, i, CandidateName(i));
                        k.verdict = *r->verdict;
                        // Asked before the new poses are added below, or the nearest goal would be
                        // the level's own at distance 0.
                        k.closestGoal = distinct.ClosestGoal(poses).value_or(0.0f);
                        kept.push_back(std::move(k));
                        distinct.Add(std::move(poses));
                    }
                }
                if (r->reason.empty()) tally.Kept();
                else tally.Rejected(r->reason);
                if (o.verbose) {
                    if (r->reason.empty()) fmt::print("candidate {}: kept ({} of {})\n", i, kept.size(), wanted);
                    else fmt::print("candidate {}: rejected ({}): {}\n", i, r->reason, r->problem);
                    if (!outcome.output.empty() && !r->reason.empty() && r->reason != "worker failed")
                        std::fputs(outcome.output.c_str(), stdout);
                }
                // The output of a failed worker is shown even without the verbose option, since
                // the tally alone would not tell what went wrong.
                if (!outcome.output.empty() && r->reason == "worker failed") std::fputs(outcome.output.c_str(), stderr);
                const bool done = int(kept.size()) >= wanted;
                if (done) {
                    // The mark is a folder, and its mere existence tells the workers to stop
                    // trying candidates.
                    std::error_code ec;
                    fs::create_directories(stopMark, ec);
                }
                if (done || std::chrono::duration<double>(std::chrono::steady_clock::now() - lastProgress).count() >=
                                kProgressSeconds) {
                    fmt::print("generate: {} tried, {} of {} kept, {}\n", tally.Tried(), kept.size(), wanted,
                               Elapsed(started));
                    lastProgress = std::chrono::steady_clock::now();
                }
            });
    };
    stopped = search();
    if (stopped) {
        fmt::print(stderr, "generate: stopped by signal {} after {} candidates; the workers were stopped too\n", stopped,
                   tally.Tried());
        return 1;
    }

    // The table is played in the game, whole, on every device profile, as
    // the validation's device check and the whole-table autoplay play it: a
    // level the bot gets stuck on in that run is dropped for the next kept
    // one, and the new table is played again, until a table plays through
    // on every device. The game's runs repeat frame for frame, so the table
    // written is one that plays through.
    std::vector<bool> dropped(kept.size(), false);
    // Holds pointers into `kept`, which a new search may move when it grows. The list is therefore
    // filled again from the current levels in each round before it is read.
    std::vector<const KeptLevel*> ramp;
    std::vector<std::string> names;
    // The width is at least 3 and grows with the count: 50 levels give "001", 1000 give "0001", so
    // the names sort in ramp order.
    const int digits = std::max(3, int(std::to_string(o.count).size()));
    bool proven = false;
    for (int round = 1; !proven; ++round) {
        // The first levels kept and not dropped, in candidate order, as the ramp.
        std::vector<const KeptLevel*> chosen;
        for (size_t i = 0; i < kept.size() && int(chosen.size()) < o.count; ++i)
            if (!dropped[i]) chosen.push_back(&kept[i]);
        if (int(chosen.size()) < o.count && next < maxCandidates) {
            // The spares are used up: as many again as there were.
            wanted = int(kept.size()) + SparesFor(o.count);
            dropped.resize(kept.size(), false);
            if (const int signal = search()) {
                fmt::print(stderr, "generate: stopped by signal {} after {} candidates; the workers were stopped too\n",
                           signal, tally.Tried());
                return 1;
            }
            // The levels just found are marked as not dropped, while earlier marks keep their
            // places, since `kept` only grows at its end.
            dropped.resize(kept.size(), false);
            // Undoes the step the loop adds on `continue`, so the round number counts tables
            // played and not searches.
            --round;
            continue;
        }
        // Too few levels and no candidates left: the loop ends with `proven` still false, and the
        // failure is reported below.
        if (int(chosen.size()) < o.count) break;
        std::vector<float> difficulty;
        for (const KeptLevel* k : chosen) difficulty.push_back(k->verdict.Difficulty());
        ramp.clear();
        names.clear();
        // The order is a list of positions in `chosen`, taken from the difficulties in the same
        // sequence. Names are then given by rank, so a level may be called differently in the next
        // round.
        for (size_t i : Generator::RampOrder(difficulty)) ramp.push_back(chosen[i]);
        for (size_t i = 0; i < ramp.size(); ++i) names.push_back(fmt::format("{}_{:0{}}", o.prefix, i + 1, digits));
        // Source and target are both the scratch assets here, so playing a table that may yet fail
        // leaves the real assets as they are.
        if (const std::string problem = WriteTable(kProofTable, scratch.Root(), scratch.Root(), ramp, names);
            !problem.empty()) {
            fmt::print(stderr, "generate: {}\n", problem);
            return 1;
        }
        int signal = 0;
        const std::vector<DeviceVerdict> verdicts = PlayOnDevices(kProofTable, int(ramp.size()), o.jobs, signal);
        if (signal) {
            fmt::print(stderr, "generate: stopped by signal {} while the table was played\n", signal);
            return 1;
        }
        // Level name -> the first device it failed on, and why.
        std::map<std::string, std::string> failing;
        for (const DeviceVerdict& v : verdicts) {
            if (!v.problem.empty()) {
                if (!v.output.empty()) std::fputs(v.output.c_str(), stderr);
                // A device that could not run at all says nothing about the levels, so the command
                // stops here and does not drop any of them.
                fmt::print(stderr, "generate: the table could not be played on {}: {}\n", v.device, v.problem);
                return 1;
            }
            // emplace keeps the first entry for a name, so a level stuck on one device and
            // uncleared on others is dropped once, with the first reason found.
            for (const DeviceVerdict::Stuck& stuck : v.stuck)
                failing.emplace(stuck.level, fmt::format("stuck on {}: {}", v.device, stuck.why));
            for (const std::string& name : names)
                if (std::find(v.cleared.begin(), v.cleared.end(), name) == v.cleared.end())
                    failing.emplace(name, fmt::format("not cleared on {}", v.device));
        }
        fmt::print("generate: the table played in the game on {} devices (round {}): {}\n", verdicts.size(), round,
                   failing.empty() ? std::string("every level cleared") : fmt::format("{} levels stuck", failing.size()));
        proven = failing.empty();
        for (size_t i = 0; i < ramp.size(); ++i) {
            const auto f = failing.find(names[i]);
            if (f == failing.end()) continue;
            // The pointer's distance from the start of `kept` is the level's index there, which is
            // also its index in `dropped`.
            dropped[size_t(ramp[i] - kept.data())] = true;
            tally.Dropped("stuck in the game's play");
            fmt::print("generate: dropped {} (candidate {}): {}\n", names[i], ramp[i]->candidate, f->second);
        }
    }
    if (!proven) {
        std::fputs(tally.Table().c_str(), stdout);
        if (int(kept.size()) < o.count)
            fmt::print(stderr, "generate: only {} of {} levels passed after {} candidates (--max-candidates)\n",
                       kept.size(), o.count, tally.Tried());
        else
            fmt::print(stderr,
                       "generate: only {} of the {} levels kept play through in the game on every device after {} "
                       "candidates (--max-candidates)\n",
                       std::count(dropped.begin(), dropped.end(), false), kept.size(), tally.Tried());
        return 1;
    }
    // What is neither dropped nor in the final ramp was kept as a reserve and is counted as such,
    // so the tally accounts for each kept level.
    for (size_t i = 0; i < kept.size(); ++i)
        if (!dropped[i] && std::find(ramp.begin(), ramp.end(), &kept[i]) == ramp.end()) tally.Spare();

    // A rerun into the same folder leaves no level of an earlier, longer run behind.
    std::error_code ec;
    // Only files with the prefix and a number are removed, and only after a table has played
    // through, so a run that fails earlier leaves the older designs in place.
    for (fs::directory_iterator it(o.out, ec), end; !ec && it != end; it.increment(ec))
        if (IsNumberedDesign(it->path().filename().string(), o.prefix)) fs::remove(it->path(), ec);
    fmt::print("{:>4}  {:<10} {:>9} {:>7} {:>4} {:>5} {:>5} {:>6} {:>5}  {:>12}\n", "#", "level", "candidate", "surplus",
               "kept", "cross", "props", "spread", "diff", "closest goal");
    int status = 0;
    for (size_t i = 0; i < ramp.size(); ++i) {
        Content::LevelDesign design = ramp[i]->design;
        design.name = names[i];
        const LevelVerdict& v = ramp[i]->verdict;
        design.difficulty = DifficultyOf(v);
        // Together with the same gimmicks, the seed and the candidate index are enough to draw
        // this design again.
        design.generated = Content::DesignOrigin{o.seed, ramp[i]->candidate};
        const std::string text = Content::FormatLevelDesign(design);
        const fs::path file = o.out / (names[i] + ".json");
        if (const auto written = AtomicFile::WriteAllText(file, text); !written) {
            fmt::print(stderr, "generate: {}\n", written.error);
            // A file that cannot be written makes the command fail, but the other designs are
            // still written and listed.
            status = 1;
        }
        const Content::DesignDifficulty& f = *design.difficulty;
        fmt::print("{:>4}  {:<10} {:>9} {:>7} {:>4} {:>5} {:>5} {:>6.2f} {:>5.2f}  {:>10.3f} m\n", i + 1, names[i],
                   ramp[i]->candidate, f.surplus, f.kept, f.crossings, f.props, f.spread, f.figure, ramp[i]->closestGoal);
    }
    if (!o.table.empty()) {
        // Here the target is the real assets folder, while the baked templates still come from the
        // scratch copy, which exists until this function returns.
        if (const std::string problem = WriteTable(o.table, scratch.Root(), real, ramp, names); !problem.empty()) {
            fmt::print(stderr, "generate: {}\n", problem);
            status = 1;
        } else {
            fmt::print("generate: wrote the level table {} ({} levels) under {}\n", o.table, ramp.size(), real.string());
        }
    }
    std::fputs(tally.Table().c_str(), stdout);
    fmt::print("generate: {} of {} levels kept from {} candidates in {} with {} {}; designs in {}\n", ramp.size(), o.count,
               tally.Tried(), Elapsed(started), o.jobs, o.jobs == 1 ? "job" : "jobs", o.out.string());
    return status;
}

}  // namespace Tanglet::Author
