#pragma once
// The service framework's hub: one component of the main scene that does
// nothing until the game calls ManualStart. From then on it owns the save
// record, the analytics wrapper with its file writer, applies the render
// resolution, draws the A/B test groups, starts the ad service, counts play
// time, keeps the level clock right across suspensions and reports every
// logged exception as "br_exception". The game reaches the whole framework
// through it: level hooks and ad pacing, test-group values, vibration, the
// store review, the debug menu and its overlays.
//
// Main thread only. Units: seconds, dots per inch, pixels.

#include "hypercasual/AbTestEntry.h"
#include "hypercasual/IVibrator.h"
#include "hypercasual/ResolutionSettings.h"
#include "hypercasual/SaveData.h"
#include "hypercasual/SoundManager.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Registration.h"
#include "engine/core/Resources.h"
#include "engine/core/Task.h"
#include "engine/core/Template.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class Application;
class Transform;
}

namespace Brindle {
class FirebaseWrapper;
}

namespace Brindle::HyperCasual {

class AdService;
class DebugMenuBase;
class FileWriter;
class FpsView;
class HiddenCommand;
class SoundManager;
class Vibrator;

class SystemService : public Engine::Component, public IVibrator {
    TANGLET_COMPONENT(SystemService)
public:
    using AbTestEntry = HyperCasual::AbTestEntry;
    using LocalClock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr std::string_view SaveDataKey = "Brindle.HyperCasual.SystemService.SaveData";

    SystemService();
    ~SystemService() override;

    // --- start-up and save record ---
    // Starts the framework: screen facts, save record, render resolution,
    // A/B groups (drawn and saved on a first start), the log watch, then the
    // start-up task that waits for the ad SDK and initializes analytics.
    // Throws (before the log watch is set up) when no render pipeline
    // settings are configured.
    void ManualStart(std::vector<AbTestEntry> abTestEntries, std::function<void()> onTestGroupAssign = {});
    // Writes the record to the preference store and flushes it to disk.
    void Save();
    void OnLogReceived(const std::string& logString, const std::string& stackTrace, Engine::LogLevel type);
    void OnException(const std::string& logString, const std::string& stackTrace);
    bool Started() const { return saveData.has_value(); }

    double TotalPlayTime() const;
    bool AdPlaying() const;
    bool LastAdShown() const;
    bool LastRewardedReceived() const;
    bool InterstitialReady() const;
    bool RewardedReady() const;
    // The configured sound manager (none until one is set).
    HyperCasual::SoundManager* SoundManager() const { return soundManager.Get(); }
    IVibrator& Vibrator() { return *this; }
    // The wrapper created by ManualStart; nullptr before.
    FirebaseWrapper* Firebase() const { return firebase.get(); }

    // --- A/B test groups ---
    void InitializeAbTests(const std::vector<AbTestEntry>& entries);
    void InitializeAbTest(const AbTestEntry* entry);
    void InitializeFirebase(bool isInChina);
    // The stored text at `index` (prefix included), or none.
    std::optional<std::string> GetTestGroupRawValue(int index) const;
    std::string GetTestGroupStringValue(int index, std::string_view prefix, std::string defaultValue) const;
    bool GetTestGroupBoolValue(int index, std::string_view prefix, bool defaultValue) const;
    int GetTestGroupIntValue(int index, std::string_view prefix, int defaultValue) const;
    float GetTestGroupFloatValue(int index, std::string_view prefix, float defaultValue) const;
    // The same by entry; no entry gives the default.
    std::string GetTestGroupStringValue(const AbTestEntry* entry, std::string defaultValue) const;
    bool GetTestGroupBoolValue(const AbTestEntry* entry, bool defaultValue) const;
    int GetTestGroupIntValue(const AbTestEntry* entry, int defaultValue) const;
    float GetTestGroupFloatValue(const AbTestEntry* entry, float defaultValue) const;

    // --- level analytics and ad pacing ---
    void OnLevelStart(bool sendFirebaseEvent);
    void OnLevelEnd(bool sendFirebaseEvent, int totalIncome);
    void OnLevelFail(bool sendFirebaseEvent);
    // An interstitial, or once per record the store review in its place.
    Engine::Task CoShowInterstitial();
    Engine::Task CoShowRewarded();
    void LoadRewarded();
    void HideBanner();
    void OnInterstitialAdEnd();
    void OnRewardedAdEnd();

    // --- render resolution ---
    // Applies the pair; returns the density reached. Throws std::runtime_error
    // when no render pipeline settings are configured.
    float UpdateResolution(float dpi, int msaa);
    void TryChangeResolution(double avgFrameTimeMs);
    int ScreenWidth() const;
    int ScreenHeight() const;
    float ScreenDpi() const;

    // --- vibration (IVibrator) ---
    bool HasVibrator() const override;
    bool VibrationEnabled() const override;
    void SetEnableVibration(bool enabled) override;
    void VibrateWeak() override;
    void VibrateStrong() override;

    // --- debug menu and overlays ---
    void ShowDebugMenu();
    void SetEnableFpsView(bool enabled);
    void ShowMediationDebugger();
    Engine::Task CoShowGdprDialog();

    // Local date and time, as the level clock and suspensions read it. The
    // default follows the runtime's real time from the wall clock at the
    // hub's creation, so headless runs are deterministic.
    void SetLocalClock(LocalClock clock) { localClock = std::move(clock); }
    std::chrono::system_clock::time_point LocalNow() const;

    // Engine lifecycle: the per-frame work runs from creation on.
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused);

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        Engine::Component::DeclareFields(f);
        f("reviewRequestTimeInSeconds", &SystemService::reviewRequestTimeInSeconds);
        f("resolutionSettings", &SystemService::resolutionSettings);
        f("hiddenCommand", &SystemService::hiddenCommand);
        f("canvasTransform", &SystemService::canvasTransform);
        f("debugMenuTemplate", &SystemService::debugMenuTemplate);
        f("adService", &SystemService::adService);
        f("soundManager", &SystemService::soundManager);
    }

    // Settings (set in the scene, read at run time).
    int reviewRequestTimeInSeconds = 2400;
    ResolutionSettings resolutionSettings;
    Engine::Ref<HiddenCommand> hiddenCommand;
    Engine::Ref<HyperCasual::SoundManager> soundManager;  // the scene's; may be none
    Engine::Ref<Engine::Transform> canvasTransform;
    Engine::AssetRef<Engine::Template> debugMenuTemplate;  // root carries DebugMenuBase
    Engine::Ref<AdService> adService;

    // Run-time state.
    std::optional<SaveData> saveData;
    std::unique_ptr<FileWriter> fileWriter;
    std::unique_ptr<FirebaseWrapper> firebase;
    Engine::Ref<DebugMenuBase> debugMenu;
    Engine::Ref<FpsView> fpsView;
    float renderScale = 1;
    std::chrono::system_clock::time_point levelStartTime;
    std::chrono::system_clock::time_point suspendStartTime;
    uint64_t levelStartFrame = 0;
    bool inSuspend = false;
    int physicalWidth = 0;
    int physicalHeight = 0;
    float physicalDpi = 0;

private:
    Engine::Task CoStart(bool firstAccess);
    void EndLevel(bool sendFirebaseEvent, bool failed, int totalIncome);

    LocalClock localClock;
    std::chrono::system_clock::time_point createdWallClock;
    int logToken = 0;
    int pauseToken = 0;
    Engine::Application* pauseApp = nullptr;
};

}  // namespace Brindle::HyperCasual
