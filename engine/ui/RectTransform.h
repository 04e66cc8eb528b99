#pragma once
// RectTransform: the rectangle of a UI object, laid out inside its parent's
// rectangle. It sits beside the object's Transform and drives that
// Transform's local x and y: local position = the anchor reference point in
// the parent's rectangle + anchoredPosition. Moving the Transform directly
// (a tween of the local position) is taken over as a new anchoredPosition at
// the next layout pass, so both ways of placing an element work.
//
// Units are canvas units: the root canvas's Transform is scaled by the
// canvas scale factor, so an overlay canvas's world space is screen pixels.

#include "engine/core/Math.h"
#include "engine/core/Registration.h"

#include <array>

namespace Engine::UI {

class RectTransform : public Component {
    TANGLET_COMPONENT(RectTransform)
public:
    template <class Self> static void DeclareFields(FieldList<Self>& f) {
        f("anchorMin", &RectTransform::_anchorMin);
        f("anchorMax", &RectTransform::_anchorMax);
        f("anchoredPosition", &RectTransform::_anchoredPosition);
        f("sizeDelta", &RectTransform::_sizeDelta);
        f("pivot", &RectTransform::_pivot);
    }

    // Fractions of the parent rectangle (0,0 bottom-left, 1,1 top-right).
    Vector2 AnchorMin() const { return _anchorMin; }
    Vector2 AnchorMax() const { return _anchorMax; }
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    // Pivot position relative to the anchor reference point, canvas units.
    Vector2 AnchoredPosition();
    void SetAnchoredPosition(Vector2 v);
    // Size beyond the anchors' span of the parent: equals the size when both anchors meet.
    Vector2 SizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vector2 v);
    // Fraction of the own rectangle where the Transform's origin lies.
    Vector2 Pivot() const { return _pivot; }
    void SetPivot(Vector2 v);
    // Sets the size along one axis (0 = x, 1 = y) keeping the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);

    // The rectangle in the object's local space (the pivot at the origin).
    Rect GetRect() const;
    // Corners in the local space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetLocalCorners() const;
    // The same corners in world space (screen pixels under an overlay canvas).
    std::array<Vector3, 4> GetWorldCorners();

    // The nearest ancestor's RectTransform; null at a root.
    RectTransform* ParentRect() const;
    // Brings this Transform's local x, y in line with the layout; ancestors first.
    void SyncUp();
    // This one only, assuming the parent is in place (a top-down pass).
    void Sync();

    void Awake() override;

private:
    friend class Canvas;
    Vector2 AnchorReference(const Rect& parentRect) const;

    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _anchoredPosition{0.0f};
    Vector2 _sizeDelta{100.0f, 100.0f};
    Vector2 _pivot{0.5f, 0.5f};

    Vector2 _writtenLocal{0.0f};  // local x, y that layout last wrote
    bool _placed = false;         // layout has written the Transform once
};

// Screen points and rectangles of overlay canvases (no camera involved).
namespace RectTransformUtility {

// The point where the view ray through the screen point meets the
// rectangle's plane, in the rectangle's local space; false when the plane is
// edge-on to the screen.
bool ScreenPointToLocalPointInRectangle(RectTransform& rect, Vector2 screenPoint, Vector2& localPoint);
bool RectangleContainsScreenPoint(RectTransform& rect, Vector2 screenPoint);
// The same for a transform already laid out (no layout pass first).
bool ScreenPointToLocalPoint(const Transform& transform, Vector2 screenPoint, Vector2& localPoint);

}  // namespace RectTransformUtility
}  // namespace Engine::UI
