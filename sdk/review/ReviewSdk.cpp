/*
 * Simulates a store review in two steps: a request that yields a flow id, and a launch that needs
 * one to show the card. Both return a shared operation at once and queue in _pending the lambda
 * that later fills it in; PollEvents runs the due ones, so nothing completes without it. A launch
 * that shows the card is parked in _launch instead, until CloseCard, reached from the card's
 * callback, a caller or the timeout, queues its completion.
 */
#include "engine/core/FieldTraits.h"
#include "sdk/review/ReviewSdk.h"

#include "sdk/common/SimulatorSettings.h"
#include "sdk/review/ReviewCard.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace Sdk::Review {

ReviewSdk::ReviewSdk() : _settings(SimulatorSettings::Section<ReviewSettings>("review")) {}

// Defaulted here because the header only forward-declares ReviewCard, and unique_ptr needs the
// full type to delete it.
ReviewSdk::~ReviewSdk() = default;

ReviewSdk& ReviewSdk::Current() { return Engine::Runtime::Current().System<ReviewSdk>(); }

ReviewSdk* ReviewSdk::Find() {
    return Engine::Runtime::HasCurrent() ? Engine::Runtime::Current().FindSystem<ReviewSdk>() : nullptr;
}

double ReviewSdk::Now() const { return Engine::Runtime::HasCurrent() ? Engine::Time::RealtimeSinceStartup() : 0; }

// A name that matches no code counts as NoError, so a misspelt setting injects no failure.
ReviewErrorCode ReviewSdk::SettingError(const std::string& name, const char* member) const {
    if (auto code = ReviewErrorCodeFromName(name)) return *code;
    Engine::Log::Error("SDK simulator settings {}: /review/{}: \"{}\" is no review error code; reporting NoError",
                       SimulatorSettings::File().string(), member, name);
    return ReviewErrorCode::NoError;
}

std::shared_ptr<ReviewOperation<PlayReviewInfo>> ReviewSdk::RequestReviewFlow() {
    auto op = std::make_shared<ReviewOperation<PlayReviewInfo>>();
    // Read now, not at completion: changing the settings during the delay does not alter this
    // request.
    const ReviewErrorCode error = SettingError(_settings.requestError, "requestError");
    _journal.Write("requestReviewFlow", Engine::Json{{"delay", _settings.requestDelay}});
    _pending.Add(Now() + _settings.requestDelay, [this, op, error] {
        op->_error = error;
        // A failed request keeps flowId 0, which LaunchReviewFlow refuses; real ids start at 1.
        if (error == ReviewErrorCode::NoError) op->_result.flowId = _nextFlowId++;
        op->_done = true;
        _journal.Write("requestReviewFlowCompleted", Engine::Json{{"error", ToString(error)}});
    });
    return op;
}

std::shared_ptr<ReviewOperation<VoidResult>> ReviewSdk::LaunchReviewFlow(const PlayReviewInfo& info) {
    auto op = std::make_shared<ReviewOperation<VoidResult>>();
    ReviewErrorCode error = SettingError(_settings.launchError, "launchError");
    if (info.flowId == 0 && error == ReviewErrorCode::NoError) error = ReviewErrorCode::ErrorLaunchingFlow;
    _journal.Write("launchReviewFlow", Engine::Json{{"flow", info.flowId}});
    ++_launches;
    if (error != ReviewErrorCode::NoError || _card) {
        // A failing launch, or one while the card is up: nothing is shown.
        _pending.Add(Now(), [this, op, error] {
            op->_error = error;
            op->_done = true;
            _journal.Write("launchReviewFlowCompleted", Engine::Json{{"error", ToString(error)}});
        });
        return op;
    }
    _launch = op;
    _card = std::make_unique<ReviewCard>(Engine::Application::Current().ProductName());
    _cardShownAt = Now();
    _card->onClose = [this](int rating, const char* reason) { CloseCard(rating, reason); };
    _journal.Write("reviewCardShown");
    return op;
}

void ReviewSdk::CloseCard(int rating, const char* reason) {
    if (!_card) return;
    _journal.Write("reviewCardClosed", Engine::Json{{"rating", rating}, {"reason", reason}});
    // Closing from inside the card's own button: let the click finish first.
    _pending.Add(Now(), [this, op = std::move(_launch)] {
        _card.reset();
        if (op) {
            op->_done = true;
            _journal.Write("launchReviewFlowCompleted", Engine::Json{{"error", "NoError"}});
        }
    });
    _card->onClose = nullptr;
}

std::optional<Engine::Rect> ReviewSdk::StarRect(int stars) const {
    return _card ? _card->StarRect(stars) : std::nullopt;
}
std::optional<Engine::Rect> ReviewSdk::SubmitButtonRect() const { return _card ? _card->SubmitRect() : std::nullopt; }
std::optional<Engine::Rect> ReviewSdk::NotNowButtonRect() const { return _card ? _card->NotNowRect() : std::nullopt; }

void ReviewSdk::PollEvents() {
    const double now = Now();
    // A cleared onClose marks a card already closing, so the timeout fires once. With
    // autoCloseAfter 4, a card shown at 10 s closes at the first poll from 14 s on.
    if (_card && _card->onClose && _settings.autoCloseAfter > 0 && now - _cardShownAt >= _settings.autoCloseAfter)
        CloseCard(0, "timeout");
    _pending.RunDue(now);
}

}  // namespace Sdk::Review
