#pragma once
// GameSounds: the game's sound, played through the framework's sound manager.
// It only listens to what the game already does (a rope cut, a clear, the
// gem reward, button presses, a piece of furniture bought) and never changes
// the game's flow. The tune starts once the sound manager is there; the save
// record's soundEnabled switches everything off and on again (the debug
// menu's "Sound" switch flips it). While an ad is on screen the game's sound
// gets out of its way: the whole mix is ducked to silence and comes back
// when the ad has gone.

#include "engine/core/Component.h"
#include "engine/core/ObjectHandle.h"
#include "engine/core/Registration.h"
#include "game/GameManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Brindle::HyperCasual {
class SoundManager;
class SystemService;
}  // namespace Brindle::HyperCasual

namespace Tanglet {

class GameSounds : public Engine::Component {
    TANGLET_COMPONENT(GameSounds)
public:
    template <class Self>
    static void DeclareFields(Engine::FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("_gameManager", &GameSounds::_gameManager);
        f("_soundManager", &GameSounds::_soundManager);
        f("_systemService", &GameSounds::_systemService);
    }

    // Clip names under the sound manager's folder.
    static constexpr const char* kTune = "Bgm";
    static constexpr const char* kCut = "Cut";
    static constexpr const char* kClear = "Clear";
    static constexpr const char* kGem = "Gem";
    static constexpr const char* kButton = "Button";
    static constexpr const char* kPop = "Pop";
    // Added to the sound manager's master volume while an ad shows (dB):
    // with the tune at -12 dB this leaves it far under the silence level.
    static constexpr float kAdDuckDb = -80.0f;

    // The live component, for the debug menu's switch; none when there is none.
    static GameSounds* Current();
    // The save record's choice; true before the framework has started.
    bool SoundEnabled() const;
    void SetSoundEnabled(bool enabled);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void HookButtons();
    void DuckForAds(Brindle::HyperCasual::SoundManager& sm);
    Brindle::HyperCasual::SoundManager* Sound() const;

    Engine::Ref<GameManager> _gameManager;
    Engine::Ref<Brindle::HyperCasual::SoundManager> _soundManager;
    Engine::Ref<Brindle::HyperCasual::SystemService> _systemService;

    bool _enabled = false;  // applied to the manager (starts off so the first frame starts the tune)
    bool _tuneStarted = false;
    bool _ducked = false;
    float _masterBeforeAd = 0;  // dB
    Engine::ObjectHandle _level;
    int _cutRopes = 0;
    GameManager::State _state = GameManager::State::None;
    int32_t _gems = -1;
    size_t _unlocked = 0;
    std::vector<Engine::ObjectHandle> _hookedButtons;
};

}  // namespace Tanglet
