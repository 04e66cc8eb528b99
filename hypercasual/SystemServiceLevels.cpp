// The hub's level hooks, ad pacing with the one-time store review, and vibration.

#include "hypercasual/SystemService.h"

#include "hypercasual/AdService.h"
#include "hypercasual/StoreReview.h"
#include "hypercasual/firebase/FirebaseWrapper.h"
#include "hypercasual/vibrator/Vibrator.h"

#include "engine/core/Application.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace Brindle::HyperCasual {

using Param = FirebaseWrapper::Param;

// Sets the two starting points that EndLevel subtracts from, so it has to run before each level
// end or fail. They are set even when no event is wanted, because the resolution step depends on
// them too.
void SystemService::OnLevelStart(bool sendFirebaseEvent) {
    levelStartTime = LocalNow();
    levelStartFrame = Engine::Time::FrameCount();
    if (sendFirebaseEvent && firebase)
        firebase->AddEvent(FirebaseWrapper::EventType::LevelStart, {Param("total_play_time", TotalPlayTime())});
}

void SystemService::OnLevelEnd(bool sendFirebaseEvent, int totalIncome) { EndLevel(sendFirebaseEvent, false, totalIncome); }

// The income of 0 is a filler: the failure event does not send it.
void SystemService::OnLevelFail(bool sendFirebaseEvent) { EndLevel(sendFirebaseEvent, true, 0); }

void SystemService::EndLevel(bool sendFirebaseEvent, bool failed, int totalIncome) {
    const double t = std::chrono::duration<double>(LocalNow() - levelStartTime).count();
    // A level never ends in the frame it started; should it, count one frame.
    const uint64_t frames = std::max<uint64_t>(Engine::Time::FrameCount() - levelStartFrame, 1);
    // A level of 30 s over 1800 frames gives 16.67 ms here. The events below carry the same
    // average in seconds, 0.01667, so the two must not be mixed up.
    const double avgMs = t * 1000.0 / static_cast<double>(frames);
    const Engine::Culture& culture = Engine::Application::Current().DeviceCulture();
    Engine::Log::Info(fmt::format("{}{} avgFrameTime={}", failed ? "LevelFail: t=" : "LevelEnd: t=", culture.FormatFixed(t, 3),
                                  culture.FormatFixed(avgMs, 2)));
    if (sendFirebaseEvent && firebase) {
        const double perFrame = t / static_cast<double>(frames);
        if (failed)
            firebase->AddEvent("br_level_fail", {Param("level_time", t), Param("avg_frame_time", perFrame),
                                                 Param("total_play_time", TotalPlayTime())});
        else
            firebase->AddEvent(FirebaseWrapper::EventType::LevelEnd,
                               {Param("level_time", t), Param("avg_frame_time", perFrame),
                                Param("total_play_time", TotalPlayTime()), Param("total_Income", totalIncome)});
    }
    // Runs for won and failed levels alike, whether or not an event was sent. It comes last, so a
    // resolution change cannot affect the figures just reported.
    TryChangeResolution(avgMs);
}

Engine::Task SystemService::CoShowInterstitial() {
    // With the default of 2400 s, the first call after 40 minutes of recorded play asks for the
    // review and shows no ad. At 2399 s the ad still runs, and without a save record the review is
    // never asked for.
    if (saveData && !saveData->reviewRequested &&
        saveData->totalPlayTime >= static_cast<double>(reviewRequestTimeInSeconds)) {
        const Engine::Culture& culture = Engine::Application::Current().DeviceCulture();
        Engine::Log::Info(fmt::format("StoreReview: {} >= {}", culture.FormatGeneral(saveData->totalPlayTime),
                                      reviewRequestTimeInSeconds));
        co_await StoreReview::CoRequestReview();
        if (firebase) firebase->AddEvent("br_store_review");
        // Set once the request has completed and saved at once, so that later calls, also after a
        // restart, go to the ads.
        saveData->reviewRequested = true;
        Save();
        co_return;
    }
    // Without an ad service the task simply completes, so a caller can await it in any scene.
    if (adService) co_await adService->CoShowInterstitial();
}

Engine::Task SystemService::CoShowRewarded() {
    if (adService) co_await adService->CoShowRewarded();
}

void SystemService::LoadRewarded() {
    if (adService) adService->LoadRewarded();
}

void SystemService::HideBanner() {
    if (adService) adService->HideBanner();
}

void SystemService::OnInterstitialAdEnd() {
    // Before the record exists the ad is not counted. Otherwise each finished ad is saved
    // immediately, so the count does not wait for a later save.
    if (!saveData) return;
    ++saveData->interstitialCount;
    Save();
}

void SystemService::OnRewardedAdEnd() {
    if (!saveData) return;
    ++saveData->rewardedCount;
    Save();
}

// Asks the vibrator itself and ignores the player's setting, which VibrationEnabled reports.
bool SystemService::HasVibrator() const { return HyperCasual::Vibrator::Instance().Enabled(); }

// Vibration counts as on until a record exists to say otherwise.
bool SystemService::VibrationEnabled() const { return saveData ? saveData->vibrationEnabled : true; }

void SystemService::SetEnableVibration(bool enabled) {
    if (!saveData) {
        Engine::Log::Warning("SystemService.SetEnableVibration(): called before ManualStart; not stored");
        return;
    }
    saveData->vibrationEnabled = enabled;
    Save();
}

void SystemService::VibrateWeak() {
    // Only the stored setting is checked here; HasVibrator is not consulted.
    if (VibrationEnabled()) HyperCasual::Vibrator::Instance().VibrateWeak();
}

void SystemService::VibrateStrong() {
    if (VibrationEnabled()) HyperCasual::Vibrator::Instance().VibrateStrong();
}

}  // namespace Brindle::HyperCasual
