/*
 * Supplies a sphere's geometry to the collider base; each setter stores its value before
 * GeometryChanged reports it.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/core/FieldTraits.h"
namespace Engine {

TANGLET_REGISTER_COMPONENT(SphereCollider)

void SphereCollider::SetCenter(const Vector3& center) {
    _center = center;
    GeometryChanged();
}

void SphereCollider::SetRadius(float radius) {
    _radius = radius;
    GeometryChanged();
}

// Centre and radius go in unscaled, since ShapeDef carries the scale separately.
void SphereCollider::FillGeometry(ShapeDef& def) const {
    def.type = ShapeType::Sphere;
    def.center = _center;
    def.radius = _radius;
}

Bounds SphereCollider::LocalBounds() const { return Bounds{_center, Vector3(_radius)}; }

}  // namespace Engine
