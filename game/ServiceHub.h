#pragma once
// What the game asks of the maker's service framework: start-up with the
// game's A/B tests, test-group values, the level hooks, interstitial pacing,
// play time, analytics events and the no-connection overlay. The game
// manager talks to the framework only through this, so that tests can stand
// in for it and the game runs before the framework is on stage.

#include "engine/core/Task.h"
#include "hypercasual/AbTestEntry.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace Engine {
class Transform;
}

namespace Tanglet {

// One A/B test: its index, the prefix of its stored group and the values a
// player may be given.
using AbTestEntry = Brindle::HyperCasual::AbTestEntry;

// One custom analytics parameter.
struct EventParam {
    std::string name;
    std::variant<int64_t, double, std::string> value;
};

class ServiceHub {
public:
    virtual ~ServiceHub() = default;

    // Starts the framework with the game's tests; returns at once.
    virtual void ManualStart(const std::vector<AbTestEntry>& entries) = 0;
    // The value drawn for the test, or the default when nothing fits.
    virtual std::string GetTestGroupStringValue(const AbTestEntry& entry, const std::string& defaultValue) = 0;
    virtual int GetTestGroupIntValue(const AbTestEntry& entry, int defaultValue) = 0;

    virtual void OnLevelStart(bool sendEvent) = 0;
    virtual void OnLevelEnd(bool sendEvent, int score) = 0;
    virtual void OnLevelFail(bool sendEvent) = 0;

    // Shows an interstitial when one is ready; ends once it is closed (or at
    // once when there is none).
    virtual Engine::Task CoShowInterstitial() = 0;
    virtual void OnInterstitialAdEnd() = 0;
    virtual bool LastAdShown() const = 0;
    virtual bool AdPlaying() const = 0;
    virtual double TotalPlayTime() const = 0;

    virtual void AddEvent(const std::string& name, const std::vector<EventParam>& parameters) = 0;

    // The no-connection overlay under the canvas: made and started with its
    // tolerance in seconds, driven every frame, and shown between levels.
    virtual void CreateNoConnectionWindow(Engine::Transform& parent, float toleranceSeconds) = 0;
    virtual void UpdateNoConnectionWindow(float deltaTime) = 0;
    // Ends when no overlay is (or is any longer) shown.
    virtual Engine::Task CoTryShowNoConnectionWindow() = 0;
};

}  // namespace Tanglet
