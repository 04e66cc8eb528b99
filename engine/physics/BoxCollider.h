#pragma once
// A box in its object's local space: centre and full size, scaled by the
// object's world scale.

#include "engine/physics/Collider.h"

namespace Engine {

class BoxCollider : public Collider {
    TANGLET_COMPONENT(BoxCollider)
public:
    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        Collider::DeclareFields(f);
        f("center", &BoxCollider::_center);
        f("size", &BoxCollider::_size, Engine::FieldCheck::NotNegative());
    }

    const Vector3& Center() const { return _center; }
    void SetCenter(const Vector3& center);
    const Vector3& Size() const { return _size; }  // m, before scale
    void SetSize(const Vector3& size);

protected:
    void FillGeometry(ShapeDef& def) const override;
    Bounds LocalBounds() const override;

private:
    Vector3 _center{0.0f};
    Vector3 _size{1.0f};
};

}  // namespace Engine
