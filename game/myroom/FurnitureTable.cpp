/*
 * Answers what can be bought next and what is already owned, from an ordered list of pieces and
 * the ids the caller says are unlocked. The table holds no progress itself, so each query scans
 * the list afresh against those ids. GetNextDataList and ExistsUnlockable must count offers alike,
 * or the second would speak of pieces the first does not show.
 */
#include "engine/core/FieldTraits.h"
#include "game/myroom/FurnitureTable.h"

#include "engine/core/Resources.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

namespace Tanglet {

TANGLET_REGISTER_DATA_ASSET(FurnitureTable)

namespace {

bool Contains(const std::vector<int32_t>& ids, int32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

std::string FurnitureTable::PathFor(int dataVersion) { return fmt::format(kPathFormat, dataVersion); }

std::shared_ptr<FurnitureTable> FurnitureTable::Load(int dataVersion) {
    return Engine::Resources::Load<FurnitureTable>(PathFor(dataVersion));
}

std::vector<FurnitureData> FurnitureTable::GetNextDataList(const std::vector<int32_t>& unlockedIds) const {
    std::vector<FurnitureData> result;
    for (const FurnitureData& piece : _list) {
        if (Contains(unlockedIds, piece.id)) continue;
        result.push_back(piece);
        // With pieces 1 to 5 and 1 and 3 unlocked, the result is 2, 4, 5. Near the end of the
        // table it is shorter, and empty when everything is owned.
        if (static_cast<int>(result.size()) == _selectableCount) break;
    }
    return result;
}

bool FurnitureTable::ExistsUnlockable(const std::vector<int32_t>& unlockedIds, int jemAmount) const {
    int offered = 0;
    for (const FurnitureData& piece : _list) {
        if (Contains(unlockedIds, piece.id)) continue;
        if (piece.cost <= jemAmount) return true;
        // Stops after the same number of locked pieces as are offered: if the first three cost 50,
        // 60 and 70 and the fourth 10, then 20 gems give false.
        if (++offered == _selectableCount) break;
    }
    return false;
}

std::vector<std::string> FurnitureTable::GetUnlockedNames(const std::vector<int32_t>& unlockedIds) const {
    std::vector<std::string> names;
    for (const FurnitureData& piece : _list)
        if (Contains(unlockedIds, piece.id)) names.push_back(piece.name);
    return names;
}

const FurnitureData* FurnitureTable::Find(int32_t id) const {
    // The first match wins if an id is repeated. The pointer leads into the list and is no longer
    // valid once SetList replaces it.
    for (const FurnitureData& piece : _list)
        if (piece.id == id) return &piece;
    return nullptr;
}

std::vector<std::string> FurnitureTable::Problems() const {
    std::vector<std::string> problems;
    std::set<int32_t> ids;
    for (size_t i = 0; i < _list.size(); ++i) {
        const FurnitureData& piece = _list[i];
        // Insertion fails for an id already seen, so the later entry is the one named. One piece
        // can yield several messages.
        if (!ids.insert(piece.id).second)
            problems.push_back(fmt::format("{}: _list[{}] repeats the id {}", ResourcePath(), i, piece.id));
        if (piece.name.empty()) problems.push_back(fmt::format("{}: _list[{}] has no name", ResourcePath(), i));
        if (piece.cost < 0)
            problems.push_back(fmt::format("{}: _list[{}] (\"{}\") has the negative cost {}", ResourcePath(), i,
                                           piece.name, piece.cost));
    }
    return problems;
}

}  // namespace Tanglet
