/*
 * Keeps a capsule's centre, radius, height and axis, reports each accepted change through
 * GeometryChanged, and supplies the shape definition and local bounds.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace Engine {

TANGLET_REGISTER_COMPONENT(CapsuleCollider)

void CapsuleCollider::SetCenter(const Vector3& center) {
    _center = center;
    GeometryChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    _radius = radius;
    GeometryChanged();
}

void CapsuleCollider::SetHeight(float height) {
    _height = height;
    GeometryChanged();
}

void CapsuleCollider::SetDirection(int direction) {
    // A bad axis leaves the old one in place. A loaded value skips this check, so Direction()
    // falls back to 1 for it.
    if (direction < 0 || direction > 2) {
        Log::Error("CapsuleCollider::SetDirection on \"{}\": direction must be 0, 1 or 2 (got {})",
                   GetGameObject().Name(), direction);
        return;
    }
    _direction = direction;
    GeometryChanged();
}

void CapsuleCollider::FillGeometry(ShapeDef& def) const {
    def.type = ShapeType::Capsule;
    def.center = _center;
    def.radius = _radius;
    def.height = _height;
}

Bounds CapsuleCollider::LocalBounds() const {
    Vector3 extents(_radius);
    // Radius 0.5 and height 2 along y give (0.5, 1, 0.5); a height of 0.6 gives 0.5 on all axes, a
    // sphere.
    extents[Direction()] = std::max(_height * 0.5f, _radius);
    return Bounds{_center, extents};
}

}  // namespace Engine
