// A level table: read, and its first entries' templates looked up.
#include "tests/fuzz/FuzzSupport.h"

#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "game/LevelTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::PutInput("Fuzz/Input.json", data, size);
    if (auto table = Engine::Resources::Load<Tanglet::LevelTable>("Fuzz/Input")) {
        // Besides the first two indices, one below zero and one of 1073741824 go in, to put the
        // index arithmetic under strain.
        for (int index : {0, 1, -1, 1 << 30}) {
            (void)table->GetActualLevelIndex(index);
            (void)table->GetLoopCount(index);
        }
        for (int index = 0; index < 3; ++index) (void)table->LoadTemplate(index);
    }
    // The table's pointer ended with the if, so this test no longer holds the asset.
    Fuzz::ForgetAssets();
    return 0;
}
