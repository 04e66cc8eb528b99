#pragma once
// A capsule in its object's local space: total height (end to end) along
// one local axis, never shorter than its diameter.

#include "engine/physics/Collider.h"

namespace Engine {

class CapsuleCollider : public Collider {
    TANGLET_COMPONENT(CapsuleCollider)
public:
    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        Collider::DeclareFields(f);
        f("center", &CapsuleCollider::_center);
        f("radius", &CapsuleCollider::_radius, Engine::FieldCheck::NotNegative());
        f("height", &CapsuleCollider::_height, Engine::FieldCheck::NotNegative());
        f("direction", &CapsuleCollider::_direction);
    }

    const Vector3& Center() const { return _center; }
    void SetCenter(const Vector3& center);
    float Radius() const { return _radius; }  // m, before scale
    void SetRadius(float radius);
    float Height() const { return _height; }  // m, before scale
    void SetHeight(float height);
    // 0 along local x, 1 along y, 2 along z.
    int GetDirection() const { return _direction; }
    void SetDirection(int direction);

protected:
    void FillGeometry(ShapeDef& def) const override;
    int Direction() const override { return _direction >= 0 && _direction <= 2 ? _direction : 1; }
    Bounds LocalBounds() const override;

private:
    Vector3 _center{0.0f};
    float _radius = 0.5f;
    float _height = 2.0f;
    int _direction = 1;
};

}  // namespace Engine
