/*
 * Builds overlay UI from plain engine objects and keeps no state between calls. A caller makes a
 * canvas, places rectangles below it with MakeRect or MakeBox, and then adds an image, text or
 * button to the returned rectangle. The references returned belong to components on the new
 * objects, so they are good only while those objects live.
 */
#include "sdk/common/SdkUi.h"

#include "engine/core/HierarchyFile.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"

#include <algorithm>

namespace Sdk::Ui {

using namespace Engine;
using Engine::UI::Button;
using Engine::UI::RectTransform;
using Engine::UI::Text;
using UiImage = Engine::UI::Image;

GameObject& MakeOverlayCanvas(const char* name, int sortingOrder) {
    auto* go = new GameObject(name);
    Engine::UI::Canvas& canvas = go->AddComponent<Engine::UI::Canvas>();
    canvas.SetSortingOrder(sortingOrder);
    Engine::UI::CanvasScaler& scaler = go->AddComponent<Engine::UI::CanvasScaler>();
    scaler.SetUiScaleMode(Engine::UI::ScaleMode::ScaleWithScreenSize);
    scaler.SetReferenceResolution({kReferenceWidth, 1920.0f});
    // Scales by width alone: 1080 units span the screen whatever its height, so on a
    // 1440-pixel-wide screen one unit is 1.33 pixels.
    scaler.SetMatchWidthOrHeight(0.0f);
    return *go;
}

namespace {
GameObject* NewChild(Transform& parent, const char* name, bool detached) {
    return detached ? HierarchyFile::NewDetached(name, &parent) : new GameObject(name, &parent);
}
}  // namespace

RectTransform& MakeRect(Transform& parent, const char* name, Vector2 anchorMin, Vector2 anchorMax, float inset,
                        bool detached) {
    GameObject* go = NewChild(parent, name, detached);
    RectTransform& r = go->AddComponent<RectTransform>();
    r.SetAnchorMin(anchorMin);
    r.SetAnchorMax(anchorMax);
    r.SetPivot({0.5f, 0.5f});
    r.SetAnchoredPosition({0, 0});
    // The size delta is added to the anchor box and the centred pivot splits it evenly: an inset
    // of 10 makes the rectangle 20 units wider, 10 on each side.
    r.SetSizeDelta({2 * inset, 2 * inset});
    return r;
}

RectTransform& MakeBox(Transform& parent, const char* name, Vector2 anchor, Vector2 size, Vector2 offset, bool detached) {
    GameObject* go = NewChild(parent, name, detached);
    RectTransform& r = go->AddComponent<RectTransform>();
    // With both anchors on one point the parent's size adds nothing, so the size delta is the size
    // itself.
    r.SetAnchorMin(anchor);
    r.SetAnchorMax(anchor);
    r.SetPivot({0.5f, 0.5f});
    r.SetAnchoredPosition(offset);
    r.SetSizeDelta(size);
    return r;
}

UiImage& AddImage(RectTransform& rect, const Color& color, bool raycastTarget) {
    UiImage& image = rect.GetGameObject().AddComponent<UiImage>();
    image.SetColor(color);
    image.SetRaycastTarget(raycastTarget);
    return image;
}

Text& AddText(RectTransform& rect, std::string text, float fontSize, const Color& color, TextAlignment alignment) {
    Text& t = rect.GetGameObject().AddComponent<Text>();
    t.SetText(std::move(text));
    t.SetFontSize(fontSize);
    t.SetColor(color);
    t.SetAlignment(alignment);
    // Text takes no presses, so a caption does not block the button it lies on.
    t.SetRaycastTarget(false);
    return t;
}

Button& AddButton(RectTransform& rect, const Color& color, std::string caption, float fontSize, const Color& captionColor) {
    AddImage(rect, color, true);
    Button& button = rect.GetGameObject().AddComponent<Button>();
    // An empty caption makes no label object; AdCard uses this for a button with contents of its
    // own.
    if (!caption.empty()) {
        // The label follows its rectangle: a button built outside a scene gets a detached label,
        // so a template stays wholly outside.
        const bool detached = !rect.GetGameObject().IsInScene();
        RectTransform& label = MakeRect(rect.GetTransform(), "Caption", {0, 0}, {1, 1}, 0, detached);
        AddText(label, std::move(caption), fontSize, captionColor);
    }
    return button;
}

Rect ScreenRect(RectTransform& rect) {
    const auto corners = rect.GetWorldCorners();
    // Starts from a real corner rather than zero, which would stretch rectangles away from the
    // origin. Corners spanning x 10 to 90 and y 20 to 50 give {10, 20, 80, 30}, in whatever order
    // they come.
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vector3& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace Sdk::Ui
