#pragma once
// The in-window review card the store-review stand-in shows when a review
// flow is launched: the game's name, five stars to pick a rating, "Not now"
// and "Submit". Drawn on an overlay canvas above the game and its ads.

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <functional>
#include <optional>
#include <string>

namespace Engine {
class GameObject;
namespace UI {
class RectTransform;
class Text;
}  // namespace UI
}  // namespace Engine

namespace Sdk::Review {

class ReviewCard {
public:
    static constexpr int kSortingOrder = 32500;

    explicit ReviewCard(const std::string& productName);
    ~ReviewCard();  // takes the card off the screen
    ReviewCard(const ReviewCard&) = delete;
    ReviewCard& operator=(const ReviewCard&) = delete;

    // Told the rating (0 for "Not now") and why the card closes.
    std::function<void(int rating, const char* reason)> onClose;

    int Rating() const { return _rating; }
    std::optional<Engine::Rect> StarRect(int stars) const;  // screen pixels, origin bottom-left
    std::optional<Engine::Rect> SubmitRect() const;
    std::optional<Engine::Rect> NotNowRect() const;

private:
    void SetRating(int rating);

    int _rating = 0;
    Engine::Ref<Engine::GameObject> _root;
    Engine::Ref<Engine::UI::RectTransform> _stars[5];
    Engine::Ref<Engine::UI::Text> _starTexts[5];
    Engine::Ref<Engine::UI::RectTransform> _submit;
    Engine::Ref<Engine::UI::RectTransform> _notNow;
};

}  // namespace Sdk::Review
