#pragma once
// Putting an installation into a chosen group of one of the game's A/B
// tests, as the service does when it reassigns a player: the framework's
// save record then holds "<prefix>_<value>" at the test's index, and the
// next start reads the value back through the same getters as a drawn
// group (ABTestParameters::InitializeParameters). This is how a tester or
// the table checks play a level table other than the one every new player
// is given. The group stays in the record, so later starts keep it until
// another is assigned; the player's progress is left as it is.

#include "game/ABTestParameters.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Engine {
class PreferenceStore;
}

namespace Tanglet {

// Stores the group in `store` (and saves it). A record whose groups were
// never drawn is marked drawn, its other tests left without a group, so
// they read as their defaults. "" on success, else why not: the stored
// record is damaged (it is left as it is, for the framework to keep aside
// at the next start) or the store cannot be written.
std::string AssignTestGroup(Engine::PreferenceStore& store, ABTestParameters::AbTest test, const std::string& value);

// The level tables under `assetsRoot` (LevelTables/<name>.json), by name.
std::vector<std::string> LevelTableNames(const std::filesystem::path& assetsRoot);

// "" when `name` is a level table under `assetsRoot`, else a sentence that
// says so and names the tables there are.
std::string LevelTableProblem(const std::filesystem::path& assetsRoot, const std::string& name);

}  // namespace Tanglet
