/*
 * Builds the card once, in the constructor, and from then on only recolours its stars. Pressing a
 * star goes through SetRating, which stores the rating; "Not now" and "Submit" just pass a rating
 * and a reason to onClose. The card never removes itself: its owner decides when to destroy it,
 * and the destructor then destroys the root object with everything built under it.
 */
#include "sdk/review/ReviewCard.h"

#include "sdk/common/SdkUi.h"

#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Sdk::Review {

using namespace Engine;
using Engine::UI::Button;
using Engine::UI::RectTransform;

namespace {
const Color kShade{0, 0, 0, 0.55f};
const Color kCard{0.98f, 0.98f, 0.97f, 1};
const Color kInk{0.13f, 0.13f, 0.15f, 1};
const Color kMuted{0.42f, 0.42f, 0.46f, 1};
const Color kStarOn{1.0f, 0.73f, 0.1f, 1};
const Color kStarOff{0.78f, 0.78f, 0.8f, 1};
const Color kAccent{0.0f, 0.53f, 0.36f, 1};
const Color kWhite{1, 1, 1, 1};
constexpr const char* kStar = "\xE2\x98\x85";  // U+2605

// Gives nothing when the reference is empty, so callers get no rectangle instead of a null
// dereference.
std::optional<Rect> RectOf(const Ref<RectTransform>& r) {
    if (!r) return std::nullopt;
    return Ui::ScreenRect(*r.Get());
}
}  // namespace

ReviewCard::ReviewCard(const std::string& productName) {
    GameObject& root = Ui::MakeOverlayCanvas("ReviewCard", kSortingOrder);
    _root = &root;
    Transform& top = root.GetTransform();
    // The shade takes every press, as the store's own sheet does.
    Ui::AddImage(Ui::MakeRect(top, "Shade", {0, 0}, {1, 1}), kShade);

    RectTransform& card = Ui::MakeRect(top, "Card", {0.06f, 0.3f}, {0.94f, 0.7f});
    Ui::AddImage(card, kCard);
    Transform& c = card.GetTransform();
    Ui::AddText(Ui::MakeRect(c, "Store", {0.06f, 0.84f}, {0.94f, 0.96f}), "Store review", 38, kMuted,
                TextAlignment::MiddleLeft);
    Ui::AddText(Ui::MakeRect(c, "Title", {0.06f, 0.66f}, {0.94f, 0.84f}), "Enjoying " + productName + "?", 64, kInk);
    Ui::AddText(Ui::MakeRect(c, "Hint", {0.06f, 0.55f}, {0.94f, 0.66f}), "Tap a star to rate it on the store.", 40,
                kMuted);
    for (int i = 0; i < 5; ++i) {
        // Steps of 0.152 with a width of 0.14 leave a 0.012 gap: star 0 spans 0.12 to 0.26, star 4
        // spans 0.728 to 0.868.
        const float x0 = 0.12f + 0.152f * static_cast<float>(i);
        RectTransform& star = Ui::MakeRect(c, "Star", {x0, 0.3f}, {x0 + 0.14f, 0.52f});
        Button& button = Ui::AddButton(star, Color{0, 0, 0, 0}, "", 0, kWhite);
        _starTexts[i] = &Ui::AddText(Ui::MakeRect(star.GetTransform(), "Glyph", {0, 0}, {1, 1}), kStar, 120, kStarOff);
        // The index is captured by value, since i changes after this pass; ratings are one higher,
        // 1 to 5.
        button.OnClick().AddListener([this, i] { SetRating(i + 1); });
        _stars[i] = &star;
    }
    RectTransform& notNow = Ui::MakeRect(c, "NotNow", {0.08f, 0.06f}, {0.46f, 0.22f});
    Ui::AddButton(notNow, kCard, "Not now", 46, kAccent).OnClick().AddListener([this] {
        // Reports 0 even if a star was picked before.
        if (onClose) onClose(0, "notNow");
    });
    _notNow = &notNow;
    RectTransform& submit = Ui::MakeRect(c, "Submit", {0.54f, 0.06f}, {0.92f, 0.22f});
    Ui::AddButton(submit, kAccent, "Submit", 46, kWhite).OnClick().AddListener([this] {
        // With no star picked this also reports 0, so only the reason tells it from "Not now".
        if (onClose) onClose(_rating, "submit");
    });
    _submit = &submit;
}

ReviewCard::~ReviewCard() {
    if (GameObject* root = _root.Get()) Object::Destroy(root);
}

void ReviewCard::SetRating(int rating) {
    _rating = rating;
    // A rating of 3 lights indexes 0 to 2 and greys 3 and 4.
    for (int i = 0; i < 5; ++i)
        if (auto* t = _starTexts[i].Get()) t->SetColor(i < rating ? kStarOn : kStarOff);
}

std::optional<Rect> ReviewCard::StarRect(int stars) const {
    if (stars < 1 || stars > 5) return std::nullopt;
    return RectOf(_stars[stars - 1]);
}
std::optional<Rect> ReviewCard::SubmitRect() const { return RectOf(_submit); }
std::optional<Rect> ReviewCard::NotNowRect() const { return RectOf(_notNow); }

}  // namespace Sdk::Review
