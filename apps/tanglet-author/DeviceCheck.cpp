/*
 * Plays a whole level table in the game, headless, once per device profile, and reports which
 * levels were not cleared. CheckDevices finds the table that matches its entries and calls
 * PlayOnDevices, which runs CheckDevice in worker processes; each verdict travels back as JSON
 * text and is decoded in the parent. Inside CheckDevice a scratch data folder links successive
 * game runs: it holds the test group and the level index from which the next run resumes after a
 * stuck level.
 */
#include "apps/tanglet-author/DeviceCheck.h"

#include "apps/tanglet-author/AuthorStage.h"
#include "apps/tanglet-author/WorkerPool.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DeviceProfile.h"
#include "game/ABTestParameters.h"
#include "game/session/GameSession.h"
#include "game/LevelTable.h"
#include "game/TestGroupAssignment.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

namespace Tanglet::Author {

namespace {

constexpr const char* kLevelIndexKey = "tg_level_index";  // where the game resumes
// CheckDevice recognises the bot's log line by this prefix, so the two texts must stay the same.
constexpr const char* kStuckLine = "AutoPlayer: stuck";

std::filesystem::path ScratchFolder(const std::string& device) {
    std::random_device random;
    // The random suffix keeps runs for the same device apart, for example
    // "tanglet-device-phone-0012ab34", so that no run resumes from the preferences of another.
    const auto folder = std::filesystem::temp_directory_path() /
                        fmt::format("tanglet-device-{}-{:08x}", device, uint32_t(random()));
    std::filesystem::create_directories(folder);
    return folder;
}

// Turns "Levels/Gen/Gen_001" into "Gen_001". Verdicts carry bare names while validation entries
// carry paths, so comparisons between them go through this.
std::string LevelName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

DeviceVerdict CheckDevice(const std::string& device, const std::string& table, int levels) {
    DeviceVerdict v;
    v.device = device;
    v.table = table;
    const Engine::DeviceProfile* profile = Engine::DeviceProfiles::Find(device);
    if (!profile) {
        v.problem = fmt::format("no device profile \"{}\"", device);
        return v;
    }
    v.width = profile->width;
    v.height = profile->height;
    const std::filesystem::path data = ScratchFolder(device);
    {
        // The table is played as a player in its A/B group plays it.
        Engine::PreferenceStore prefs(data / std::string(Engine::PreferenceStore::FileName));
        // An empty result means the group was assigned. Any other text becomes the verdict's
        // problem, and no level is played.
        v.problem = AssignTestGroup(prefs, ABTestParameters::AbTest::LevelTable, table);
        if (!v.problem.empty()) return v;
    }
    // What the bot says when it gives up: the level and its rope.
    std::string stuck;
    // The callback writes to the local `stuck`, so it has to be unsubscribed before this function
    // returns. A later matching line replaces an earlier one.
    const int token = Engine::Log::Subscribe([&](const std::string& text, const std::string&, Engine::LogLevel) {
        if (text.rfind(kStuckLine, 0) == 0) stuck = text;
    });
    int start = 0;
    // Each pass is one game run that ends with the table finished or with one level recorded as
    // stuck. With 10 levels and a failure at index 3, the next pass starts at 4 and asks for the
    // remaining 6.
    while (start < levels) {
        stuck.clear();
        GameSession::Settings s;
        s.headless = true;
        s.device = device;
        s.dataDir = data.string();
        s.assets = RuntimeOptions().assetsRoot.string();
        s.autoplay = true;
        s.levels = levels - start;
        const GameSession::Outcome outcome = GameSession::Play(s);
        v.gameSeconds += outcome.gameSeconds;
        for (const AutoPlayer::Cleared& c : outcome.cleared) v.cleared.push_back(c.level);
        if (outcome.status == 0) break;
        // The fallback position when the bot left no readable line: the level after the last one
        // cleared, or the first of this run if none was.
        const int at = outcome.cleared.empty() ? start : outcome.cleared.back().index + 1;
        DeviceVerdict::Stuck failure;
        failure.index = at;
        // "AutoPlayer: stuck for N s of game time on level I NAME: WHY"
        const size_t on = stuck.find(" on level ");
        // The marker " on level " is 10 characters long. From "7 Gen_008: no stroke" the code
        // takes index 7, level "Gen_008" and the reason "no stroke"; a line of another shape
        // leaves the fallback index in place.
        if (on != std::string::npos) {
            const std::string rest = stuck.substr(on + 10);
            const size_t space = rest.find(' '), colon = rest.find(": ");
            if (space != std::string::npos && colon != std::string::npos && colon > space) {
                failure.index = std::atoi(rest.substr(0, space).c_str());
                failure.level = rest.substr(space + 1, colon - space - 1);
                failure.why = rest.substr(colon + 2);
            }
        }
        if (failure.why.empty()) failure.why = "the run ended before the bot cleared it";
        v.stuck.push_back(failure);
        // Go on with the level after it, as a player who skipped it would,
        // to the end of the table.
        const int next = failure.index + 1;
        // The start index has to grow on every pass. Without this check a failure reported before
        // the current start would play the same levels again without end.
        if (next <= start) break;
        start = next;
        {
            Engine::PreferenceStore prefs(data / std::string(Engine::PreferenceStore::FileName));
            // The next run opens the same data folder and resumes at this index. The inner scope
            // ends this store before that run begins.
            prefs.SetInt(kLevelIndexKey, next);
        }
    }
    Engine::Log::Unsubscribe(token);
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return v;
}

std::string EncodeDeviceVerdict(const DeviceVerdict& v) {
    nlohmann::json stuck = nlohmann::json::array();
    // Each stuck entry is an array of index, level and reason, which DecodeDeviceVerdict reads by
    // position, so a change of order must be made in both.
    for (const DeviceVerdict::Stuck& s : v.stuck) stuck.push_back({s.index, s.level, s.why});
    return nlohmann::json{{"device", v.device}, {"table", v.table}, {"width", v.width}, {"height", v.height}, {"cleared", v.cleared}, {"stuck", stuck}, {"gameSeconds", v.gameSeconds}, {"problem", v.problem}}
        .dump();
}

// The at() calls throw on a missing key and the conversions on a wrong type. Both end as nullopt,
// as does text that is not JSON, so the caller has one case to handle.
std::optional<DeviceVerdict> DecodeDeviceVerdict(const std::string& text) {
    try {
        const nlohmann::json j = nlohmann::json::parse(text);
        DeviceVerdict v;
        j.at("device").get_to(v.device);
        j.at("table").get_to(v.table);
        j.at("width").get_to(v.width);
        j.at("height").get_to(v.height);
        j.at("cleared").get_to(v.cleared);
        for (const nlohmann::json& s : j.at("stuck"))
            v.stuck.push_back({s.at(0).get<int>(), s.at(1).get<std::string>(), s.at(2).get<std::string>()});
        j.at("gameSeconds").get_to(v.gameSeconds);
        j.at("problem").get_to(v.problem);
        return v;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

namespace {

// The level table that lists exactly these levels, in this order ("" when none does).
std::string TableOf(const std::vector<ValidationEntry>& entries) {
    // A runtime of its own for the look-up: the workers are forked after it is gone.
    Engine::Runtime runtime(RuntimeOptions());
    for (const std::string& name : LevelTableNames(Engine::Resources::Root())) {
        const std::shared_ptr<LevelTable> table = LevelTable::Load(name);
        // The sizes must match before the paths are compared, which also keeps the index below
        // inside both lists.
        if (!table || table->Entries().size() != entries.size()) continue;
        bool same = true;
        for (size_t i = 0; same && i < entries.size(); ++i) same = table->Entries()[i].loadPath == entries[i].level;
        if (same) return name;
    }
    return {};
}

}  // namespace

bool CheckDevices(const std::vector<ValidationEntry>& entries, int jobs) {
    // The device runs play the game as a player in the table's A/B group
    // meets it: from its first level, every level once, in one run per device.
    const std::string table = TableOf(entries);
    // A set of levels that no table lists counts as success, so validating a few single levels
    // does not fail for want of a device run.
    if (table.empty()) {
        fmt::print("devices: not played: no level table lists exactly these levels\n");
        return true;
    }
    const int levels = int(entries.size());
    int stopped = 0;
    bool ok = true;
    const auto started = std::chrono::steady_clock::now();
    const std::vector<DeviceVerdict> verdicts = PlayOnDevices(table, levels, jobs, stopped);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    for (const DeviceVerdict& v : verdicts) {
        if (!v.problem.empty()) {
            if (!v.output.empty()) std::fputs(v.output.c_str(), stderr);
            fmt::print("devices: FAIL: {}: {}\n", v.device, v.problem);
            // One device that could not be played fails the check, but the remaining devices are
            // still reported.
            ok = false;
            continue;
        }
        // Which levels of the table the device run did not clear.
        std::vector<std::string> missing;
        for (const ValidationEntry& e : entries)
            if (std::find(v.cleared.begin(), v.cleared.end(), LevelName(e.level)) == v.cleared.end())
                missing.push_back(e.level);
        fmt::print(
            "devices: {:<12} {:>4}x{:<4} {:>3} of {} levels of {} cleared by strokes through the input queue "
            "({:.0f} s of game time){}\n",
            v.device, v.width, v.height, levels - int(missing.size()), levels, table, v.gameSeconds,
            missing.empty() && v.stuck.empty() ? "" : ": FAIL");
        for (const DeviceVerdict::Stuck& s : v.stuck) {
            // The table index of a stuck level counts from 0 and the printed number from 1, hence
            // `s.index + 1` when no entry has the level's name.
            const auto entry = std::find_if(entries.begin(), entries.end(),
                                            [&](const ValidationEntry& e) { return LevelName(e.level) == s.level; });
            fmt::print("devices: FAIL: #{} {} on {}: {}\n", entry != entries.end() ? entry->number : s.index + 1,
                       entry != entries.end() ? entry->level : s.level, v.device, s.why);
        }
        // Levels that are missing and also recorded as stuck were printed by the loop above; this
        // one prints the rest, so a level is not reported twice for a device.
        for (const std::string& level : missing)
            if (std::none_of(v.stuck.begin(), v.stuck.end(), [&](const auto& s) { return s.level == LevelName(level); }))
                fmt::print("devices: FAIL: {} on {}: not played in the game's run of {}\n", level, v.device, table);
        ok = ok && missing.empty() && v.stuck.empty();
    }
    fmt::print("devices: {} played on {} devices in {:.1f} s of wall time\n", table, verdicts.size(), wall);
    // A run cut short by a quit signal fails even if the verdicts that did arrive are all good.
    return ok && stopped == 0;
}

std::vector<DeviceVerdict> PlayOnDevices(const std::string& table, int levels, int jobs, int& stopped) {
    const std::vector<std::string> devices = Engine::DeviceProfiles::Names();
    std::vector<DeviceVerdict> verdicts;
    // The game plays each device's run in a process of its own: a run sets up
    // its own application, window and data folder.
    stopped = WorkerPool::Run(
        devices.size(), std::max(1, jobs), [&](size_t i) { return EncodeDeviceVerdict(CheckDevice(devices[i], table, levels)); },
        [&](size_t i, WorkerOutcome outcome) {
            // The payload is decoded only if the worker reported no failure. Otherwise a verdict
            // is made up from the device name and the failure text, so the device still appears in
            // the report.
            std::optional<DeviceVerdict> v = outcome.failure.empty() ? DecodeDeviceVerdict(outcome.payload) : std::nullopt;
            if (!v) {
                v = DeviceVerdict{};
                v->device = devices[i];
                v->table = table;
                v->problem = outcome.failure.empty() ? "the worker process sent a garbled verdict" : outcome.failure;
                v->output = std::move(outcome.output);
            }
            verdicts.push_back(std::move(*v));
        });
    return verdicts;
}

}  // namespace Tanglet::Author
