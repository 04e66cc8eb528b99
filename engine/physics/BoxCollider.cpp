/*
 * Keeps a box's centre and full size, reports each change through GeometryChanged, and supplies
 * the shape definition and local bounds.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/FieldTraits.h"
namespace Engine {

TANGLET_REGISTER_COMPONENT(BoxCollider)

void BoxCollider::SetCenter(const Vector3& center) {
    _center = center;
    GeometryChanged();
}

void BoxCollider::SetSize(const Vector3& size) {
    _size = size;
    GeometryChanged();
}

void BoxCollider::FillGeometry(ShapeDef& def) const {
    def.type = ShapeType::Box;
    def.center = _center;
    def.size = _size;
}

// Bounds takes half extents: size (2, 4, 6) gives (1, 2, 3). A negative size only warns on load,
// hence the abs.
Bounds BoxCollider::LocalBounds() const { return Bounds{_center, glm::abs(_size) * 0.5f}; }

}  // namespace Engine
