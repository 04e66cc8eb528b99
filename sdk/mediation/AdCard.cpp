/*
 * Shows one full-screen ad on its own overlay canvas and runs its timing. The constructor builds
 * the whole element tree; after that the owner feeds time through Advance, which reveals the close
 * button, fills the reward bar and updates the countdown. Presses go out through the handlers, and
 * the card does not close itself: the canvas goes when the AdCard is destroyed. Elements are
 * looked up through handles and tested before use, since their objects may already be gone.
 */
#include "sdk/mediation/AdCard.h"

#include "sdk/common/SdkUi.h"

#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>

#include <cmath>

namespace Sdk::Mediation {

using namespace Engine;
using Engine::UI::Button;
using Engine::UI::RectTransform;
using Engine::UI::Text;
using UiImage = Engine::UI::Image;

namespace {
const Color kBackdrop{0.04f, 0.04f, 0.06f, 0.97f};
const Color kWhite{1, 1, 1, 1};
const Color kBadge{1.0f, 0.83f, 0.2f, 1};
const Color kCloseFill{0.12f, 0.12f, 0.14f, 0.92f};
}  // namespace

AdCard::AdCard(AdFormat format, const Advertiser& advertiser, float closeDelay, float rewardDuration, Handlers handlers)
    : _format(format), _closeDelay(closeDelay), _rewardDuration(rewardDuration), _handlers(std::move(handlers)) {
    GameObject& root = Ui::MakeOverlayCanvas(format == AdFormat::Rewarded ? "RewardedAd" : "InterstitialAd", kSortingOrder);
    _root = &root;
    Transform& top = root.GetTransform();

    // The backdrop swallows every press, so nothing below reacts while the ad is up.
    Ui::AddImage(Ui::MakeRect(top, "Backdrop", {0, 0}, {1, 1}), kBackdrop);

    RectTransform& card = Ui::MakeRect(top, "Card", {0.08f, 0.2f}, {0.92f, 0.8f});
    Button& cardButton = Ui::AddButton(card, advertiser.background, "", 0, kWhite);
    // The listeners capture this, so the AdCard must stay at its address while its buttons can be
    // pressed.
    cardButton.OnClick().AddListener([this] {
        if (_handlers.onClick) _handlers.onClick();
    });
    _card = &card;
    Transform& c = card.GetTransform();
    // Not a raycast target, so a press on the art reaches the card's button. The action and badge
    // images are set up the same way.
    Ui::AddImage(Ui::MakeRect(c, "Art", {0.1f, 0.42f}, {0.9f, 0.9f}), advertiser.accent, false);
    Ui::AddText(Ui::MakeRect(c, "Initial", {0.1f, 0.42f}, {0.9f, 0.9f}), std::string(1, advertiser.name[0]), 360,
                advertiser.background);
    Ui::AddText(Ui::MakeRect(c, "Name", {0.06f, 0.3f}, {0.94f, 0.4f}), advertiser.name, 72, kWhite);
    Ui::AddText(Ui::MakeRect(c, "Tagline", {0.06f, 0.21f}, {0.94f, 0.3f}), advertiser.tagline, 42, kWhite);
    // Drawn like a button but has no listener of its own; pressing it counts as a press on the
    // card.
    RectTransform& action = Ui::MakeRect(c, "Action", {0.2f, 0.05f}, {0.8f, 0.15f});
    Ui::AddImage(action, advertiser.accent, false);
    Ui::AddText(action, advertiser.action, 52, advertiser.background);
    // Centred 64 units right of and 44 below the card's top left corner; at 96 by 56 that leaves a
    // margin of 16 on both sides.
    RectTransform& badge = Ui::MakeBox(c, "Badge", {0, 1}, {96, 56}, {64, -44});
    Ui::AddImage(badge, kBadge, false);
    Ui::AddText(badge, "Ad", 36, Color{0.1f, 0.1f, 0.1f, 1});

    // The centre lies 330 units in from the right edge and half the width is 180, so the text ends
    // 150 units from the edge. The close button, centred at 90 and 120 wide, covers 30 to 150, so
    // the two meet without overlapping.
    RectTransform& countdown = Ui::MakeBox(top, "Countdown", {1, 1}, {360, 90}, {-330, -110});
    _countdown = &Ui::AddText(countdown, "", 40, kWhite, TextAlignment::MiddleRight);

    // Other formats get no bar; _progress then stays empty and Advance skips it.
    if (format == AdFormat::Rewarded) {
        RectTransform& bar = Ui::MakeRect(top, "Progress", {0.08f, 0.82f}, {0.92f, 0.83f});
        UiImage& progress = Ui::AddImage(bar, advertiser.accent, false);
        progress.SetImageType(Engine::UI::ImageType::Filled);
        progress.SetFillMethod(Engine::UI::FillMethod::Horizontal);
        progress.SetFillOrigin(Engine::UI::FillOrigin::Left);
        progress.SetFillAmount(0);
        _progress = &progress;
    }

    RectTransform& close = Ui::MakeBox(top, "Close", {1, 1}, {120, 120}, {-90, -110});
    Button& closeButton = Ui::AddButton(close, kCloseFill, "\xE2\x9C\x95", 60, kWhite);  // U+2715
    closeButton.OnClick().AddListener([this] {
        // The flag is tested besides hiding the button, so no close is reported before the delay
        // has passed.
        if (_closeShown && _handlers.onClose) _handlers.onClose();
    });
    // Hidden even with a delay of 0; the first Advance is the earliest it can appear.
    close.GetGameObject().SetActive(false);
    _close = &close;
    UpdateCountdown();
}

AdCard::~AdCard() {
    if (GameObject* root = _root.Get()) Object::Destroy(root);
}

void AdCard::Advance(float dt) {
    _elapsed += dt;
    // Happens once: after the button is shown, later calls leave it alone.
    if (!_closeShown && _elapsed >= _closeDelay) {
        _closeShown = true;
        if (auto* close = _close.Get()) close->GetGameObject().SetActive(true);
    }
    // After 6 of 30 seconds the bar is at 0.2. A duration of 0 or less shows it full and avoids
    // the division.
    if (auto* progress = _progress.Get()) progress->SetFillAmount(_rewardDuration > 0 ? _elapsed / _rewardDuration : 1.0f);
    UpdateCountdown();
}

void AdCard::UpdateCountdown() {
    Text* text = _countdown.Get();
    if (!text) return;
    const bool rewarded = _format == AdFormat::Rewarded;
    // A rewarded ad counts down to the reward, any other to the close button. The button itself
    // follows _closeDelay in both, so on a rewarded ad it may appear before or after the countdown
    // ends.
    const float until = rewarded ? _rewardDuration : _closeDelay;
    // Rounds up, so 0 appears only when the time is really over: with 5 seconds to wait, 0.2
    // elapsed shows 5 and 4.2 elapsed shows 1.
    const int seconds = _elapsed >= until ? 0 : static_cast<int>(std::ceil(until - _elapsed));
    if (seconds == _shownSeconds) return;  // the text changes once a second, not every frame
    _shownSeconds = seconds;
    // "Reward earned" is only a caption; no handler is called here. The other text goes blank in
    // the same Advance that shows the close button.
    if (rewarded)
        text->SetText(seconds > 0 ? fmt::format("Reward in {}", seconds) : std::string("Reward earned"));
    else
        text->SetText(seconds > 0 ? fmt::format("Close in {}", seconds) : std::string());
}

std::optional<Rect> AdCard::CloseButtonRect() const {
    RectTransform* close = _close.Get();
    // No rectangle is given while the button is hidden, although its object already exists.
    if (!close || !_closeShown) return std::nullopt;
    return Ui::ScreenRect(*close);
}

Rect AdCard::CardRect() const {
    RectTransform* card = _card.Get();
    return card ? Ui::ScreenRect(*card) : Rect{};
}

}  // namespace Sdk::Mediation
