/*
 * Builds the banner's objects once, hidden, and afterwards only recolours, retexts, shows or hides
 * them. The constructor makes a canvas, a strip anchored to the screen's lower part and a
 * clickable creative inside it, and keeps a Ref to each part that changes later. Every later
 * access goes through Ref::Get with a null check, so calls do nothing once the objects are gone.
 * The strip is refitted to the safe area at construction and on each SetVisible(true).
 */
#include "sdk/mediation/BannerView.h"

#include "sdk/common/SdkUi.h"

#include "engine/core/Object.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Sdk::Mediation {

using namespace Engine;
using Engine::UI::Button;
using Engine::UI::RectTransform;
using Engine::UI::Text;
using UiImage = Engine::UI::Image;

BannerView::BannerView(std::function<void()> onClick) : _onClick(std::move(onClick)) {
    GameObject& root = Ui::MakeOverlayCanvas("Banner", kSortingOrder);
    _root = &root;
    RectTransform& strip = Ui::MakeRect(root.GetTransform(), "Strip", {0, 0}, {1, 0});
    // The pivot on the bottom edge makes the strip grow upwards from its anchors; the zero width
    // in the size delta lets the anchors alone set the width.
    strip.SetPivot({0.5f, 0});
    strip.SetSizeDelta({0, kHeight});
    _strip = &strip;
    FitToSafeArea();
    _background = &Ui::AddImage(strip, Color{1, 1, 1, 1}, true);

    // 960 is 320 points at 3 units each; the height of 138 leaves 6 units of background above and
    // below.
    RectTransform& creative = Ui::MakeBox(strip.GetTransform(), "Creative", {0.5f, 0.5f}, {960, kHeight - 12});
    Button& button = Ui::AddButton(creative, Color{0.5f, 0.5f, 0.5f, 1}, "", 0, Color{});
    button.OnClick().AddListener([this] {
        if (_onClick) _onClick();
    });
    _creative = creative.GetGameObject().GetComponent<UiImage>();
    Transform& c = creative.GetTransform();
    RectTransform& mark = Ui::MakeRect(c, "Mark", {0.02f, 0.14f}, {0.13f, 0.86f});
    // Not a raycast target, so a press on the mark reaches the creative's button beneath it.
    _mark = &Ui::AddImage(mark, Color{1, 1, 1, 1}, false);
    _name = &Ui::AddText(Ui::MakeRect(c, "Name", {0.16f, 0.5f}, {0.98f, 0.95f}), "", 44, Color{1, 1, 1, 1},
                         TextAlignment::MiddleLeft);
    _tagline = &Ui::AddText(Ui::MakeRect(c, "Tagline", {0.16f, 0.05f}, {0.98f, 0.5f}), "", 32, Color{1, 1, 1, 0.85f},
                            TextAlignment::MiddleLeft);
    // Offset from the top-right corner by half its size plus 6 units: 28 + 6 = 34 across and 18 +
    // 6 = 24 down.
    RectTransform& badge = Ui::MakeBox(c, "Badge", {1, 1}, {56, 36}, {-34, -24});
    Ui::AddImage(badge, Color{1.0f, 0.83f, 0.2f, 1}, false);
    Ui::AddText(badge, "Ad", 24, Color{0.1f, 0.1f, 0.1f, 1});
    root.SetActive(false);
}

BannerView::~BannerView() {
    // Off at once, not only at the end of the frame: its buttons call back
    // into this object, which is gone from here on.
    if (GameObject* root = _root.Get()) {
        root->SetActive(false);
        Object::Destroy(root);
    }
}

void BannerView::SetBackgroundColor(const Color& color) {
    if (auto* bg = _background.Get()) bg->SetColor(color);
}

void BannerView::SetAdvertiser(const Advertiser& advertiser) {
    if (auto* c = _creative.Get()) c->SetColor(advertiser.background);
    if (auto* m = _mark.Get()) m->SetColor(advertiser.accent);
    if (auto* n = _name.Get()) n->SetText(advertiser.name);
    if (auto* t = _tagline.Get()) t->SetText(advertiser.tagline);
}

// Refits before activating, so a safe area that changed while the banner was hidden is picked up;
// a change while it is shown waits for the next call.
void BannerView::SetVisible(bool visible) {
    if (visible) FitToSafeArea();
    if (auto* root = _root.Get()) root->SetActive(visible);
}

void BannerView::FitToSafeArea() {
    // As the phone SDKs place a bottom banner: on the lower edge of the safe
    // area, across its width, never in a cut-out or under the home indicator.
    RectTransform* strip = _strip.Get();
    const float width = static_cast<float>(Screen::Width());
    const float height = static_cast<float>(Screen::Height());
    // The anchors are fractions of the screen, so a size of zero would divide by zero; the old
    // anchors stay instead.
    if (!strip || width <= 0 || height <= 0) return;
    const Rect safe = Screen::SafeArea();
    const float bottom = safe.y / height;
    strip->SetAnchorMin({safe.x / width, bottom});
    // Both anchors share one y, which leaves the height to the size delta. On a 1000 x 2000 screen
    // with a full-width safe area starting at y = 100, they are (0, 0.05) and (1, 0.05).
    strip->SetAnchorMax({(safe.x + safe.width) / width, bottom});
}

bool BannerView::Visible() const {
    auto* root = _root.Get();
    return root && root->ActiveSelf();
}

Rect BannerView::ScreenRect() const {
    RectTransform* strip = _strip.Get();
    return strip ? Ui::ScreenRect(*strip) : Rect{};
}

}  // namespace Sdk::Mediation
