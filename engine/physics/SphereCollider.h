#pragma once
// A sphere in its object's local space; the largest axis of the world scale
// scales its radius.

#include "engine/physics/Collider.h"

namespace Engine {

class SphereCollider : public Collider {
    TANGLET_COMPONENT(SphereCollider)
public:
    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        Collider::DeclareFields(f);
        f("center", &SphereCollider::_center);
        f("radius", &SphereCollider::_radius, Engine::FieldCheck::NotNegative());
    }

    const Vector3& Center() const { return _center; }
    void SetCenter(const Vector3& center);
    float Radius() const { return _radius; }  // m, before scale
    void SetRadius(float radius);

protected:
    void FillGeometry(ShapeDef& def) const override;
    Bounds LocalBounds() const override;

private:
    Vector3 _center{0.0f};
    float _radius = 0.5f;
};

}  // namespace Engine
