/*
 * Reads the simulator's JSON settings once, keeps the parsed root in a single process-wide State,
 * and serves sections, the seed and seeded generators from it. Root does the lazy reading, and
 * ReadSectionWith and Seed go through it, as Random does by way of Seed. UseFile and Reload only
 * drop the cached root, so the next reader pays for the disk access. Problems are logged here and
 * turn into defaults; no caller gets an error back.
 */
#include "engine/core/FieldTraits.h"
#include "sdk/common/SimulatorSettings.h"

#include "engine/core/AtomicFile.h"
#include "engine/core/Resources.h"

#include <optional>

namespace Sdk {

namespace {

struct State {
    std::filesystem::path namedFile;
    std::optional<Engine::Json> root;  // read on first use; null: nothing usable
};

State& S() {
    static State state;
    return state;
}

const Engine::Json& Root() {
    State& s = S();
    if (s.root) return *s.root;
    // Stored before the read is tried, so a failure is remembered as null: later calls return it
    // at once and neither read the file nor log again until Reload.
    s.root = Engine::Json();
    const std::filesystem::path file = SimulatorSettings::File();
    const Engine::FileTextResult read = Engine::AtomicFile::ReadAllText(file);
    if (!read) {
        // The shipped file may be left out of a build; a named one is a mistake.
        if (read.notFound && s.namedFile.empty())
            Engine::Log::Warning("SDK simulator settings {}: not found; using the built-in defaults", file.string());
        else
            Engine::Log::Error("SDK simulator settings {}: {}; using the built-in defaults", file.string(), read.error);
        return *s.root;
    }
    // Parsed into a local first, so that a throw or a root of the wrong kind leaves the cached
    // null in place.
    Engine::Json parsed;
    try {
        parsed = Engine::Json::parse(read.text);
    } catch (const Engine::Json::parse_error& e) {
        Engine::Log::Error("SDK simulator settings {}: not valid JSON ({}); using the built-in defaults", file.string(),
                           e.what());
        return *s.root;
    }
    if (!parsed.is_object()) {
        Engine::Log::Error("SDK simulator settings {}: expected an object of sections, found {}; using the built-in defaults",
                           file.string(), parsed.type_name());
        return *s.root;
    }
    s.root = std::move(parsed);
    return *s.root;
}

}  // namespace

void SimulatorSettings::UseFile(std::filesystem::path file) {
    S().namedFile = std::move(file);
    Reload();
}

std::filesystem::path SimulatorSettings::File() {
    if (!S().namedFile.empty()) return S().namedFile;
    return Engine::Resources::Root() / ResourceFile;
}

void SimulatorSettings::Reload() { S().root.reset(); }

// When the root is no object or lacks the section, load is not called and the caller's record
// keeps its defaults without a log line.
void SimulatorSettings::ReadSectionWith(std::string_view name, void* state, SectionLoader load) {
    const Engine::Json& root = Root();
    if (!root.is_object()) return;
    auto it = root.find(name);
    if (it == root.end()) return;
    Engine::LoadContext ctx;
    ctx.file = "SDK simulator settings " + File().string();
    ctx.rejectUnknownFields = false;
    std::string path = "/";  // built by appending: GCC 12 misreads "/" + std::string as overlapping
    path += name;
    if (!load(state, *it, ctx, path))
        Engine::Log::Error("SDK simulator settings {}: section \"{}\" uses the built-in defaults", File().string(), name);
}

uint32_t SimulatorSettings::Seed() {
    const Engine::Json& root = Root();
    if (!root.is_object()) return DefaultSeed;
    auto it = root.find("seed");
    if (it == root.end()) return DefaultSeed;
    // Accepts non-negative integers in either signed or unsigned storage; -1, 1.5 and "7" are
    // logged and replaced by DefaultSeed.
    if (!it->is_number_unsigned() && !(it->is_number_integer() && it->get<int64_t>() >= 0)) {
        Engine::Log::Error("SDK simulator settings {}: /seed: expected a whole number from 0, found {}; using {}",
                           File().string(), it->dump(), DefaultSeed);
        return DefaultSeed;
    }
    // Only the low 32 bits are kept, so 4294967297 gives the seed 1.
    return static_cast<uint32_t>(it->get<uint64_t>());
}

std::mt19937 SimulatorSettings::Random(std::string_view stream) {
    // FNV-1a: the same stream name gives the same generator on every machine.
    uint32_t h = 2166136261u;
    // The unsigned char matters: a signed one would turn bytes above 127 negative and change the
    // hash between platforms. "a" hashes to 0xE40C292C.
    for (unsigned char c : stream) h = (h ^ c) * 16777619u;
    std::seed_seq seq{Seed(), h};
    return std::mt19937(seq);
}

}  // namespace Sdk
