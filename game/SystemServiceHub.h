/*
 * Puts the service framework behind the ServiceHub interface, so that callers can work with the
 * interface alone. The service reference is set at construction, while the window reference stays
 * empty until the window is created; the methods test whichever of the two they use.
 */
#pragma once
// The game's hub calls on the service framework's SystemService, and the
// no-connection overlay the hub's game makes under its canvas.

#include "engine/core/Ref.h"
#include "game/ServiceHub.h"
#include "hypercasual/NoConnectionWindow.h"
#include "hypercasual/SystemService.h"

namespace Tanglet {

class SystemServiceHub final : public ServiceHub {
public:
    // Takes a reference because a service must exist at this point; it is kept as a Ref, which can
    // be tested later.
    explicit SystemServiceHub(Brindle::HyperCasual::SystemService& service) : _service(service) {}

    void ManualStart(const std::vector<AbTestEntry>& entries) override;
    std::string GetTestGroupStringValue(const AbTestEntry& entry, const std::string& defaultValue) override;
    // Returns defaultValue when there is no service to ask.
    int GetTestGroupIntValue(const AbTestEntry& entry, int defaultValue) override;
    void OnLevelStart(bool sendEvent) override;
    void OnLevelEnd(bool sendEvent, int score) override;
    void OnLevelFail(bool sendEvent) override;
    Engine::Task CoShowInterstitial() override;
    void OnInterstitialAdEnd() override;
    bool LastAdShown() const override;
    bool AdPlaying() const override;
    double TotalPlayTime() const override;
    void AddEvent(const std::string& name, const std::vector<EventParam>& parameters) override;
    void CreateNoConnectionWindow(Engine::Transform& parent, float toleranceSeconds) override;
    void UpdateNoConnectionWindow(float deltaTime) override;
    // Awaits the window's own task, or ends at once when no window was created.
    Engine::Task CoTryShowNoConnectionWindow() override;

    // Null before CreateNoConnectionWindow has made one.
    Brindle::HyperCasual::NoConnectionWindow* Window() const { return _window.Get(); }

private:
    Engine::Ref<Brindle::HyperCasual::SystemService> _service;
    Engine::Ref<Brindle::HyperCasual::NoConnectionWindow> _window;
};

}  // namespace Tanglet
