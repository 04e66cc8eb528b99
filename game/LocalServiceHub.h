#pragma once
// The service hub the game uses when the scene gives it none: no ads, no
// analytics, every test in its default group, play time counted from the
// frames it is told about. Keeps the game whole on its own (tools, tests,
// a scene without the framework).

#include "game/ServiceHub.h"

namespace Tanglet {

class LocalServiceHub final : public ServiceHub {
public:
    void ManualStart(const std::vector<AbTestEntry>&) override { _started = true; }
    std::string GetTestGroupStringValue(const AbTestEntry&, const std::string& defaultValue) override {
        return defaultValue;
    }
    int GetTestGroupIntValue(const AbTestEntry&, int defaultValue) override { return defaultValue; }
    void OnLevelStart(bool) override {}
    void OnLevelEnd(bool, int) override {}
    void OnLevelFail(bool) override {}
    Engine::Task CoShowInterstitial() override;
    void OnInterstitialAdEnd() override {}
    bool LastAdShown() const override { return false; }
    bool AdPlaying() const override { return false; }
    double TotalPlayTime() const override { return _playTime; }
    void AddEvent(const std::string&, const std::vector<EventParam>&) override {}
    void CreateNoConnectionWindow(Engine::Transform&, float) override {}
    void UpdateNoConnectionWindow(float deltaTime) override {
        if (_started) _playTime += deltaTime;
    }
    Engine::Task CoTryShowNoConnectionWindow() override;

private:
    bool _started = false;
    double _playTime = 0;
};

}  // namespace Tanglet
