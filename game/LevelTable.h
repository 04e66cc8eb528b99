#pragma once
// The order of the game's levels: a data asset listing level templates. The
// level index grows without end; the table maps it onto its entries, so the
// levels repeat from the first entry after the last one.

#include "engine/core/DataAsset.h"
#include "engine/core/Registration.h"
#include "engine/core/Template.h"

#include <memory>
#include <string>
#include <vector>

namespace Tanglet {

class Level;

class LevelTable : public Engine::DataAsset {
    TANGLET_DATA_ASSET(LevelTable)
public:
    struct LevelMetaData {
        std::string loadPath;  // resource path of the level template
        std::string guid;      // authoring identifier; not read by the game
        template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
            f("loadPath", &LevelMetaData::loadPath);
            f("guid", &LevelMetaData::guid);
        }
    };

    // "LevelTables/<tableName>", or nullptr after a warning.
    static std::shared_ptr<LevelTable> Load(const std::string& tableName);

    // The template of the entry for that index (its root carries Level), or
    // nullptr after a warning. Looked up anew at every call.
    std::shared_ptr<Engine::Template> LoadTemplate(int levelIndex) const;
    // Whole passes through the table before that index.
    int GetLoopCount(int levelIndex) const;
    // The entry the index maps to.
    int GetActualLevelIndex(int levelIndex) const;
    // The level instantiated under the parent with the template's local
    // placement, or nullptr.
    Level* Instantiate(int levelIndex, Engine::Transform* parentTransform) const;

    const std::vector<LevelMetaData>& Entries() const { return _levelMetaDataList; }
    void SetEntries(std::vector<LevelMetaData> entries) { _levelMetaDataList = std::move(entries); }

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        f("_levelMetaDataList", &LevelTable::_levelMetaDataList);
    }

private:
    std::vector<LevelMetaData> _levelMetaDataList;
};

}  // namespace Tanglet
