/*
 * Resolves a level index in stages: the index is wrapped onto an entry, the entry's path is loaded
 * as a template, and the template is instantiated under a parent. A failure at any stage comes
 * back as null.
 */
#include "game/LevelTable.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/Level.h"

namespace Tanglet {

TANGLET_REGISTER_DATA_ASSET(LevelTable)

std::shared_ptr<LevelTable> LevelTable::Load(const std::string& tableName) {
    auto table = Engine::Resources::Load<LevelTable>("LevelTables/" + tableName);
    if (!table) Engine::Log::Warning("LevelTables/" + tableName + "が存在しません");
    return table;
}

// With 5 entries, index 12 maps to entry 2 here and GetLoopCount gives 2 full passes. An empty
// table gives 0 in both to avoid dividing by zero, so LoadTemplate tests for emptiness itself.
int LevelTable::GetActualLevelIndex(int levelIndex) const {
    const int n = static_cast<int>(_levelMetaDataList.size());
    return n == 0 ? 0 : levelIndex % n;
}

int LevelTable::GetLoopCount(int levelIndex) const {
    const int n = static_cast<int>(_levelMetaDataList.size());
    return n == 0 ? 0 : levelIndex / n;
}

std::shared_ptr<Engine::Template> LevelTable::LoadTemplate(int levelIndex) const {
    if (_levelMetaDataList.empty()) {
        Engine::Log::Warning("{}: the level table has no entries", ResourcePath());
        return nullptr;
    }
    // A negative index (a damaged stored index) would fall outside the
    // table; it wraps round from the end instead.
    int i = GetActualLevelIndex(levelIndex);
    // The remainder keeps the sign and is smaller than the size, so one addition is enough: with 5
    // entries, -7 gives -2, then 3.
    if (i < 0) i += static_cast<int>(_levelMetaDataList.size());
    const LevelMetaData& entry = _levelMetaDataList[i];
    auto t = Engine::Resources::Load<Engine::Template>(entry.loadPath);
    // A template without Level on its root is refused here, before anything is instantiated.
    if (!t || !t->Root() || !t->Root()->GetComponent<Level>()) {
        Engine::Log::Warning(entry.loadPath + "が存在しません");
        return nullptr;
    }
    return t;
}

Level* LevelTable::Instantiate(int levelIndex, Engine::Transform* parentTransform) const {
    auto t = LoadTemplate(levelIndex);
    if (!t) return nullptr;
    Engine::GameObject* go = Engine::Instantiate(*t, parentTransform);
    return go ? go->GetComponent<Level>() : nullptr;
}

}  // namespace Tanglet
