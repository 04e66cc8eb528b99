#include "engine/core/FieldTraits.h"
#include "game/GameSounds.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "game/Level.h"
#include "game/Rope.h"
#include "hypercasual/SoundManager.h"
#include "hypercasual/SystemService.h"
#include "hypercasual/debug/DebugSwitches.h"

#include <algorithm>

namespace Tanglet {

TANGLET_REGISTER_COMPONENT(GameSounds)

namespace {

GameSounds* g_current = nullptr;

// The debug menu's row: on while the save record has sound on.
[[maybe_unused]] const bool g_soundSwitch = Brindle::HyperCasual::DebugSwitches::Add(
    "Sound", [] { return !GameSounds::Current() || GameSounds::Current()->SoundEnabled(); },
    [](bool on) {
        if (GameSounds::Current()) GameSounds::Current()->SetSoundEnabled(on);
    });

// Levels in dB: the tune sits under the effects.
constexpr float kTuneDb = -12.0f;
constexpr float kCutDb = -3.0f;
constexpr float kClearDb = -2.0f;
constexpr float kGemDb = -5.0f;
constexpr float kButtonDb = -8.0f;
constexpr float kPopDb = -3.0f;

}  // namespace

GameSounds* GameSounds::Current() { return g_current; }

void GameSounds::Awake() { g_current = this; }

void GameSounds::OnDestroy() {
    if (g_current == this) g_current = nullptr;
}

Brindle::HyperCasual::SoundManager* GameSounds::Sound() const {
    if (auto* sm = _soundManager.Get()) return sm;
    return Brindle::HyperCasual::SoundManager::Instance();
}

bool GameSounds::SoundEnabled() const {
    const auto* hub = _systemService.Get();
    return !hub || !hub->saveData || hub->saveData->soundEnabled;
}

void GameSounds::SetSoundEnabled(bool enabled) {
    auto* hub = _systemService.Get();
    if (!hub || !hub->saveData) return;
    hub->saveData->soundEnabled = enabled;
    hub->Save();
}

void GameSounds::Update() {
    auto* sm = Sound();
    if (!sm) return;
    const bool enabled = SoundEnabled();
    if (enabled != _enabled) {
        _enabled = enabled;
        sm->SetMuted(!enabled);
        if (!enabled) {
            sm->StopAll(false);
            _tuneStarted = false;
        }
    }
    if (enabled && !_tuneStarted) {
        sm->PlayBgm(kTune, kTuneDb, true, 0.5f, 2.0f);
        _tuneStarted = true;
    }
    DuckForAds(*sm);
    GameManager* gm = _gameManager.Get();
    if (!gm) return;

    // A rope that has been cut since the last frame snips; a new level starts the count again.
    int cut = 0;
    Level* level = gm->CurrentLevel();
    if (level)
        for (const auto& rope : level->Ropes())
            if (rope && rope->HasBeenCut()) ++cut;
    const Engine::ObjectHandle levelHandle = level ? level->Handle() : Engine::ObjectHandle{};
    if (!(levelHandle == _level)) {
        _level = levelHandle;
        _cutRopes = cut;
    } else if (cut > _cutRopes) {
        // A slightly different pitch for each cut of a stroke, so quick cuts do not sound mechanical.
        sm->PlaySe(kCut, kCutDb, false, false, 0.94f + 0.04f * static_cast<float>(cut % 4));
        _cutRopes = cut;
    }

    const GameManager::State state = gm->GetState();
    if (state != _state) {
        if (state == GameManager::State::ShowingComplete) sm->PlaySe(kClear, kClearDb);
        _state = state;
        HookButtons();  // panels and My Room bring their buttons with the change
    }

    // Gems paid and furniture bought, seen as changes of the shared record
    // (the first frame only takes the record as it was loaded).
    const PlayData& data = gm->GetPlayData();
    if (_gems >= 0) {
        if (data.gemAmount > _gems) sm->PlaySe(kGem, kGemDb, false, true);
        if (data.unlockedFurnitureIds.size() > _unlocked) sm->PlaySe(kPop, kPopDb);
    }
    _gems = data.gemAmount;
    _unlocked = data.unlockedFurnitureIds.size();
}

void GameSounds::DuckForAds(Brindle::HyperCasual::SoundManager& sm) {
    const auto* hub = _systemService.Get();
    const bool adShowing = hub && hub->AdPlaying();
    if (adShowing == _ducked) return;
    _ducked = adShowing;
    if (adShowing) {
        _masterBeforeAd = sm.MasterVolume();
        sm.SetMasterVolume(_masterBeforeAd + kAdDuckDb);
    } else {
        sm.SetMasterVolume(_masterBeforeAd);
    }
}

void GameSounds::HookButtons() {
    for (const auto& scene : Engine::Runtime::Current().Scenes()) {
        if (!scene) continue;
        for (Engine::GameObject* root : scene->GetRootGameObjects()) {
            for (auto* button : root->GetComponentsInChildren<Engine::UI::Button>(true)) {
                const Engine::ObjectHandle h = button->Handle();
                if (std::find(_hookedButtons.begin(), _hookedButtons.end(), h) != _hookedButtons.end()) continue;
                _hookedButtons.push_back(h);
                button->OnClick().AddListener([] {
                    if (GameSounds* self = Current(); self && self->Sound()) self->Sound()->PlaySe(kButton, kButtonDb);
                });
            }
        }
    }
    // Forget buttons that are gone, so the list stays the size of what is on screen.
    std::erase_if(_hookedButtons, [](const Engine::ObjectHandle& h) { return !Engine::ObjectRegistry::Resolve(h); });
}

}  // namespace Tanglet
