#pragma once
// Developer switches of the game, a data asset at "GameSettings" that every
// build carries. recordMode shows the hand sprite under the finger for
// screen recordings.

#include "engine/core/DataAsset.h"
#include "engine/core/Registration.h"

#include <memory>

namespace Tanglet {

class GameSettings : public Engine::DataAsset {
    TANGLET_DATA_ASSET(GameSettings)
public:
    static constexpr const char* kResourcePath = "GameSettings";

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        f("_recordMode", &GameSettings::_recordMode);
    }

    // The loaded asset; loaded again when it was dropped. A missing asset
    // gives a default one (logged by the loader).
    static GameSettings& instance();
    static bool recordMode() { return instance()._recordMode; }
    // Puts a setting in place of the asset (tests, tools); null forgets it.
    static void SetInstance(std::shared_ptr<GameSettings> settings);

    void SetRecordMode(bool on) { _recordMode = on; }

private:
    bool _recordMode = false;
};

}  // namespace Tanglet
