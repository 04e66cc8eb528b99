#pragma once
// The store-review stand-in: requesting a review flow, then launching it,
// which shows an in-window review card over the game (a star rating, "Not
// now" and "Submit") until the player closes it or it closes by itself. Both
// steps are asynchronous operations that complete after their delay with the
// error code the "review" section of the simulator settings names. Every call
// is journaled to <data>/sdk/review.jsonl.
//
// One per runtime (an engine system). Operations complete on the main
// thread at frame step 1, never inside the call that started them.

#include "sdk/common/DueCalls.h"
#include "sdk/common/Journal.h"
#include "sdk/review/ReviewErrorCode.h"
#include "sdk/review/ReviewSettings.h"

#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Sdk::Review {

class ReviewCard;

// What a granted request hands to the launch.
struct PlayReviewInfo {
    uint64_t flowId = 0;
};

// An asynchronous operation of the review flow; read it once IsDone.
template <class T>
class ReviewOperation {
public:
    bool IsDone() const { return _done; }
    ReviewErrorCode Error() const { return _error; }
    const T& GetResult() const { return _result; }

private:
    friend class ReviewSdk;
    bool _done = false;
    ReviewErrorCode _error = ReviewErrorCode::NoError;
    T _result{};
};

struct VoidResult {};

class ReviewSdk : public Engine::EngineSystem {
public:
    ReviewSdk();
    ~ReviewSdk() override;

    static ReviewSdk& Current();
    static ReviewSdk* Find();

    void Configure(const ReviewSettings& settings) { _settings = settings; }
    ReviewSettings& Settings() { return _settings; }

    std::shared_ptr<ReviewOperation<PlayReviewInfo>> RequestReviewFlow();
    // Shows the card unless the settings make the launch fail; completes
    // when the card has closed.
    std::shared_ptr<ReviewOperation<VoidResult>> LaunchReviewFlow(const PlayReviewInfo& info);

    // Inspection and the player's side of the card.
    bool CardVisible() const { return _card != nullptr; }
    std::optional<Engine::Rect> StarRect(int stars) const;  // 1..5, screen pixels
    std::optional<Engine::Rect> SubmitButtonRect() const;
    std::optional<Engine::Rect> NotNowButtonRect() const;
    // Closes the card as a player would: with the rating chosen (0: "Not now").
    void CloseCard(int rating, const char* reason);
    int LaunchCount() const { return _launches; }

    void PollEvents() override;

private:
    ReviewErrorCode SettingError(const std::string& name, const char* member) const;
    double Now() const;

    ReviewSettings _settings;
    Journal _journal{"review"};
    Sdk::DueCalls _pending;
    std::unique_ptr<ReviewCard> _card;
    std::shared_ptr<ReviewOperation<VoidResult>> _launch;
    double _cardShownAt = 0;
    uint64_t _nextFlowId = 1;
    int _launches = 0;
};

}  // namespace Sdk::Review
