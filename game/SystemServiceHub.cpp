/*
 * Forwards the game's service calls through a reference that is tested on each call, so without a
 * service they do nothing or return a neutral value. Events go one step further, to the Firebase
 * wrapper that the service hands out. The no-connection window does not depend on the service: it
 * has to be created first, and until then updating or showing it has no effect.
 */
#include "game/SystemServiceHub.h"

#include "engine/core/Log.h"
#include "hypercasual/firebase/FirebaseWrapper.h"

namespace Tanglet {

using Brindle::FirebaseWrapper;

void SystemServiceHub::ManualStart(const std::vector<AbTestEntry>& entries) {
    if (_service) _service->ManualStart(entries);
}

std::string SystemServiceHub::GetTestGroupStringValue(const AbTestEntry& entry, const std::string& defaultValue) {
    // The service gets the address of the caller's entry, not a copy. Without a service the
    // caller's default comes back.
    return _service ? _service->GetTestGroupStringValue(&entry, defaultValue) : defaultValue;
}

int SystemServiceHub::GetTestGroupIntValue(const AbTestEntry& entry, int defaultValue) {
    return _service ? _service->GetTestGroupIntValue(&entry, defaultValue) : defaultValue;
}

void SystemServiceHub::OnLevelStart(bool sendEvent) {
    if (_service) _service->OnLevelStart(sendEvent);
}

void SystemServiceHub::OnLevelEnd(bool sendEvent, int score) {
    if (_service) _service->OnLevelEnd(sendEvent, score);
}

void SystemServiceHub::OnLevelFail(bool sendEvent) {
    if (_service) _service->OnLevelFail(sendEvent);
}

Engine::Task SystemServiceHub::CoShowInterstitial() {
    // Without a service the task ends without waiting for an ad, so a caller that awaits it simply
    // continues.
    if (_service) co_await _service->CoShowInterstitial();
}

void SystemServiceHub::OnInterstitialAdEnd() {
    if (_service) _service->OnInterstitialAdEnd();
}

bool SystemServiceHub::LastAdShown() const { return _service && _service->LastAdShown(); }
bool SystemServiceHub::AdPlaying() const { return _service && _service->AdPlaying(); }
double SystemServiceHub::TotalPlayTime() const { return _service ? _service->TotalPlayTime() : 0.0; }

void SystemServiceHub::AddEvent(const std::string& name, const std::vector<EventParam>& parameters) {
    // Both the service and its wrapper may be absent; the event is then dropped before any
    // parameter is converted.
    FirebaseWrapper* firebase = _service ? _service->Firebase() : nullptr;
    if (!firebase) return;
    std::vector<FirebaseWrapper::Param> params;
    for (const EventParam& p : parameters) {
        // The stored type picks the parameter's type, so an integer stays an integer. The last
        // branch takes the rest as a string, and std::get throws if it is not one: a further
        // alternative in the variant needs its own branch here.
        if (const auto* i = std::get_if<int64_t>(&p.value)) params.emplace_back(p.name, *i);
        else if (const auto* d = std::get_if<double>(&p.value)) params.emplace_back(p.name, *d);
        else params.emplace_back(p.name, std::get<std::string>(p.value));
    }
    firebase->AddEvent(name, std::move(params));
}

void SystemServiceHub::CreateNoConnectionWindow(Engine::Transform& parent, float toleranceSeconds) {
    _window = Brindle::HyperCasual::NoConnectionWindow::Instantiate(&parent);
    // The cast drops the fraction, so a tolerance of 2.9 seconds arrives as 2.
    if (_window) _window->ManualStart(static_cast<int>(toleranceSeconds));
}

void SystemServiceHub::UpdateNoConnectionWindow(float deltaTime) {
    if (_window) _window->ManualUpdate(deltaTime);
}

Engine::Task SystemServiceHub::CoTryShowNoConnectionWindow() {
    if (_window) co_await _window->CoTryShow();
}

}  // namespace Tanglet
