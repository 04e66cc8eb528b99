#pragma once
// The furniture that gems buy in My Room: a data asset listing the pieces in
// offer order, each with its id (kept in the progress record once bought),
// the name of its object in the room scene and its price in gems. Tables are
// versioned ("FurnitureTables/FurnitureTable_<version>"); a player keeps the
// version the progress record was created with. At most three pieces are
// offered at a time, strictly in table order.

#include "engine/core/DataAsset.h"
#include "engine/core/Registration.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tanglet {

struct FurnitureData {
    int32_t id = 0;
    std::string name;  // the piece's object in the scene "MyRoom"
    int32_t cost = 0;  // gems
    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        f("id", &FurnitureData::id);
        f("name", &FurnitureData::name);
        f("cost", &FurnitureData::cost);
    }
    friend bool operator==(const FurnitureData&, const FurnitureData&) = default;
};

class FurnitureTable : public Engine::DataAsset {
    TANGLET_DATA_ASSET(FurnitureTable)
public:
    static constexpr int _selectableCount = 3;
    static constexpr const char* kPathFormat = "FurnitureTables/FurnitureTable_{}";

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) { f("_list", &FurnitureTable::_list); }

    // The table of that data version, or nullptr (quietly: the caller falls
    // back to version 1).
    static std::shared_ptr<FurnitureTable> Load(int dataVersion);
    static std::string PathFor(int dataVersion);

    const std::vector<FurnitureData>& List() const { return _list; }
    void SetList(std::vector<FurnitureData> list) { _list = std::move(list); }

    // The first up to three pieces, in table order, not among unlockedIds.
    std::vector<FurnitureData> GetNextDataList(const std::vector<int32_t>& unlockedIds) const;
    // Whether one of the current offers costs at most jemAmount (pieces
    // further down do not count, however cheap).
    bool ExistsUnlockable(const std::vector<int32_t>& unlockedIds, int jemAmount) const;
    // The names of the bought pieces in table order; unknown ids are ignored.
    std::vector<std::string> GetUnlockedNames(const std::vector<int32_t>& unlockedIds) const;
    // The piece with that id, or null.
    const FurnitureData* Find(int32_t id) const;

    // Developer messages for a damaged table (duplicate ids, empty names,
    // negative prices), one per fault; empty when sound.
    std::vector<std::string> Problems() const;

private:
    std::vector<FurnitureData> _list;
};

}  // namespace Tanglet
