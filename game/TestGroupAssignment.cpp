/*
 * Rewrites the stored save record so that one A/B test has a chosen group, and lists the level
 * tables on disk so that a name can be checked. AssignTestGroup reads the record, changes its
 * group list and writes it all back; it does not check the value itself. The functions that can
 * fail return an empty string for success and a readable sentence otherwise.
 */
#include "game/TestGroupAssignment.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/PreferenceStore.h"
#include "hypercasual/SaveData.h"
#include "hypercasual/SystemService.h"

#include <fmt/format.h>

#include <algorithm>

namespace Tanglet {

namespace fs = std::filesystem;
using Brindle::HyperCasual::SaveData;
using Brindle::HyperCasual::SystemService;

std::string AssignTestGroup(Engine::PreferenceStore& store, ABTestParameters::AbTest test, const std::string& value) {
    const auto& entries = ABTestParameters::ABTestEntries();
    const size_t at = static_cast<size_t>(test);
    if (at >= entries.size()) return fmt::format("the game has no A/B test {}", int(test));
    const AbTestEntry& entry = entries[at];
    const std::string key(SystemService::SaveDataKey);
    const std::string where = fmt::format("save record \"{}\" in {}", key, store.FilePath().string());
    SaveData record;
    // With no record stored yet, the default SaveData is filled in and becomes the first one.
    if (const std::string text = store.GetString(key, ""); !text.empty()) {
        std::string damage;
        // Dots per inch as stored; a record without them gets the device's
        // default at its next start, as any such record does.
        auto stored = SaveData::FromText(text, 0.0f, where, damage);
        if (!stored)
            return fmt::format("{} is {}; start the game once without choosing a group, and it keeps that record aside",
                               where, damage);
        record = std::move(*stored);
    }
    if (!record.testGroupAssigned) {
        // Values left in a record that is not marked as assigned do not count, so they must not
        // come alive when the mark is set.
        record.testGroupValues.clear();
        record.testGroupAssigned = true;
    }
    auto& groups = record.testGroupValues;
    // A negative index is taken as 0, since the cast would turn it into a huge size.
    const size_t index = static_cast<size_t>(std::max(0, entry.index));
    // Slots in between stay empty strings: index 2 in a list of one grows it to three, with slot 1
    // empty.
    if (groups.size() <= index) groups.resize(index + 1);
    groups[index] = entry.prefix + "_" + value;
    // Invalid UTF-8 is replaced rather than making dump throw.
    store.SetString(key, Engine::ToJson(record).dump(-1, ' ', false, Engine::Json::error_handler_t::replace));
    if (!store.Save()) return fmt::format("cannot write {}", store.FilePath().string());
    return {};
}

std::vector<std::string> LevelTableNames(const fs::path& assetsRoot) {
    std::vector<std::string> names;
    std::error_code ec;
    // A missing or unreadable folder sets ec and ends the loop, which gives an empty list instead
    // of an exception.
    for (fs::directory_iterator it(assetsRoot / "LevelTables", ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json" && it->is_regular_file(ec)) names.push_back(it->path().stem().string());
    // Directory order is unspecified; sorting keeps the list and the messages stable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string LevelTableProblem(const fs::path& assetsRoot, const std::string& name) {
    const std::vector<std::string> names = LevelTableNames(assetsRoot);
    if (std::find(names.begin(), names.end(), name) != names.end()) return {};
    std::string there;
    for (const std::string& n : names) there += (there.empty() ? "" : ", ") + n;
    return fmt::format("no level table '{}' in {}{}", name, (assetsRoot / "LevelTables").string(),
                       there.empty() ? std::string(" (there is none)") : " (there: " + there + ")");
}

}  // namespace Tanglet
