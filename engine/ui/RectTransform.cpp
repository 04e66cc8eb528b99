/*
 * Places an element relative to its parent's rectangle and converts screen points into its local
 * space. GetRect derives the size from anchors and sizeDelta, while Sync reconciles the anchored
 * position with the Transform, which other code may also move. Setters call Sync before and after
 * a change, and world-space queries that take a RectTransform call SyncUp first so that the chain
 * of parent rectangles is in place.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/FieldTraits.h"
#include "engine/ui/ComponentLookup.h"


namespace Engine::UI {

TANGLET_REGISTER_COMPONENT(RectTransform)

void RectTransform::Awake() { Sync(); }

RectTransform* RectTransform::ParentRect() const {
    Transform* parent = GetTransform().Parent();
    return parent ? Detail::FindExact<RectTransform>(parent->GetGameObject()) : nullptr;
}

Rect RectTransform::GetRect() const {
    // Without a parent rectangle the anchors span nothing: the size is sizeDelta.
    Vector2 parentSize{0.0f};
    // Recurses through the parents, as a stretched parent's size depends on its own parent.
    if (const RectTransform* parent = ParentRect()) parentSize = parent->GetRect().Size();
    const Vector2 size = parentSize * (_anchorMax - _anchorMin) + _sizeDelta;
    // The local origin is the pivot. A parent width of 200, anchors 0 to 1 and sizeDelta -20 give
    // width 180, and pivot 0.5 puts x at -90.
    return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchorReference(const Rect& parentRect) const {
    // The pivot's place between the two anchors, in the parent's local space.
    const Vector2 anchor = _anchorMin + (_anchorMax - _anchorMin) * _pivot;
    // For a parent from x -100 to 100, anchors 0.25 and 0.75 with pivot 0.5 give anchor 0.5, so
    // the reference is x 0.
    return parentRect.Min() + parentRect.Size() * anchor;
}

void RectTransform::Sync() {
    const RectTransform* parent = ParentRect();
    if (!parent) {
        // A root (a canvas places it) or a free element: nothing to follow.
        _placed = false;
        return;
    }
    Transform& t = GetTransform();
    const Vector2 reference = AnchorReference(parent->GetRect());
    const Vector3 local = t.LocalPosition();
    // A position that differs from the last one written here was set from outside, so it is
    // adopted rather than overwritten. The first placement skips this and applies the stored
    // anchored position.
    if (_placed && (local.x != _writtenLocal.x || local.y != _writtenLocal.y))
        _anchoredPosition = Vector2(local.x, local.y) - reference;  // moved by someone else
    const Vector2 wanted = reference + _anchoredPosition;
    // Only x and y are managed; the existing z is kept.
    if (wanted.x != local.x || wanted.y != local.y) t.SetLocalPosition({wanted.x, wanted.y, local.z});
    _writtenLocal = wanted;
    _placed = true;
}

void RectTransform::SyncUp() {
    // Parents go first, up to the first one without a RectTransform.
    if (RectTransform* parent = ParentRect()) parent->SyncUp();
    Sync();
}

Vector2 RectTransform::AnchoredPosition() {
    Sync();
    return _anchoredPosition;
}

void RectTransform::SetAnchorMin(Vector2 v) {
    // Takes in any outside move against the old anchors; after the change, the second Sync moves
    // the Transform to keep the same anchored position.
    Sync();
    _anchorMin = v;
    Sync();
}

void RectTransform::SetAnchorMax(Vector2 v) {
    Sync();
    _anchorMax = v;
    Sync();
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    // Without this Sync, the next one could mistake an earlier outside move for the newest
    // position and overwrite v.
    Sync();
    _anchoredPosition = v;
    Sync();
}

void RectTransform::SetSizeDelta(Vector2 v) {
    Sync();
    _sizeDelta = v;
    Sync();
}

void RectTransform::SetPivot(Vector2 v) {
    Sync();
    _pivot = v;
    Sync();
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    if (axis != 0 && axis != 1) return;
    Vector2 parentSize{0.0f};
    if (const RectTransform* parent = ParentRect()) parentSize = parent->GetRect().Size();
    Vector2 delta = _sizeDelta;
    // Solves GetRect's size formula for sizeDelta: size 120 in a parent of 200 with anchors 0 to
    // 0.5 needs 20.
    delta[axis] = size - parentSize[axis] * (_anchorMax[axis] - _anchorMin[axis]);
    SetSizeDelta(delta);
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    const Rect r = GetRect();
    return {Vector3{r.x, r.y, 0}, Vector3{r.x, r.y + r.height, 0}, Vector3{r.x + r.width, r.y + r.height, 0},
            Vector3{r.x + r.width, r.y, 0}};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() {
    SyncUp();
    std::array<Vector3, 4> corners = GetLocalCorners();
    const Matrix4x4& m = GetTransform().LocalToWorldMatrix();
    for (Vector3& c : corners) c = Vector3(m * Vector4(c, 1.0f));
    return corners;
}

namespace RectTransformUtility {

bool ScreenPointToLocalPoint(const Transform& t, Vector2 screenPoint, Vector2& localPoint) {
    // The overlay's view ray runs along +z through the screen point.
    const Vector3 origin{screenPoint.x, screenPoint.y, 0.0f};
    const Vector3 direction{0.0f, 0.0f, 1.0f};
    const Vector3 normal = t.Rotation() * Vector3{0.0f, 0.0f, 1.0f};
    const float facing = glm::dot(direction, normal);
    // An element seen edge-on has no single crossing point, so localPoint is left untouched.
    if (std::abs(facing) < 1e-6f) return false;
    // Distance along the ray to the element's plane; an unrotated element at z 5 gives 5.
    const float distance = glm::dot(t.Position() - origin, normal) / facing;
    const Vector3 local = t.InverseTransformPoint(origin + direction * distance);
    localPoint = {local.x, local.y};
    return true;
}

bool ScreenPointToLocalPointInRectangle(RectTransform& rect, Vector2 screenPoint, Vector2& localPoint) {
    // Positions must be current before the conversion, which reads the Transform as it stands.
    rect.SyncUp();
    return ScreenPointToLocalPoint(rect.GetTransform(), screenPoint, localPoint);
}

bool RectangleContainsScreenPoint(RectTransform& rect, Vector2 screenPoint) {
    Vector2 local;
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, local) && rect.GetRect().Contains(local);
}

}  // namespace RectTransformUtility
}  // namespace Engine::UI
