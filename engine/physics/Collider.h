#pragma once
// Collider: the base of the sphere, box and capsule volumes. Its geometry is
// in the object's local space, scaled by the object's world scale. It belongs
// to the nearest enabled Rigidbody on its object or an ancestor; without one
// it is static and follows its transform when code moves it. A trigger
// collider reports other colliders that stay inside it (OnTriggerStay on both
// objects' components) instead of colliding. Disabling the component, or
// deactivating its object, takes it out of the world.

#include "engine/core/Component.h"
#include "engine/core/Registration.h"
#include "engine/core/Resources.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeDef.h"

namespace Engine {

class PhysicsSystem;
class PhysicsWorld;

class Collider : public Component {
public:
    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("isTrigger", &Collider::_isTrigger);
        f("sharedMaterial", &Collider::_sharedMaterial);
    }

    bool IsTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool on);
    PhysicMaterial* SharedMaterial() const { return _sharedMaterial.Get(); }
    void SetSharedMaterial(std::shared_ptr<PhysicMaterial> material);

    // The enabled Rigidbody on this object or its nearest ancestor that has one.
    Rigidbody* AttachedRigidbody() const;
    // World-space box around the volume (empty at the object's position while disabled).
    Bounds GetBounds() const;

    // The server shape while the collider is in the world.
    ShapeId Id() const { return _shape; }

protected:
    Collider() = default;
    void OnEnable() override;
    void OnDisable() override;

    // The kind-specific geometry: type, centre, radius, size, height.
    virtual void FillGeometry(ShapeDef& def) const = 0;
    // The local axis the volume runs along (0 x, 1 y, 2 z); only capsules turn.
    virtual int Direction() const { return 1; }
    // The volume's box in the object's unscaled local space.
    virtual Bounds LocalBounds() const = 0;
    // A geometry field changed: the world follows at once when it can.
    void GeometryChanged();

private:
    friend class PhysicsSystem;
    ShapeDef BuildDef(const Rigidbody* body) const;
    // Creates the shape on the given body (or static), replacing any old one.
    void Rebuild(PhysicsWorld& world, Rigidbody* body);
    void Release(PhysicsWorld& world);
    // Follows layer changes, and moves a static shape whose transform code moved.
    void Track(PhysicsWorld& world);

    bool _isTrigger = false;
    AssetRef<PhysicMaterial> _sharedMaterial;

    PhysicsSystem* _system = nullptr;
    ShapeId _shape;
    BodyId _shapeBody;           // the body the shape was made on
    Ref<Rigidbody> _attached;    // the body the shape rides on
    uint64_t _syncedChange = 0;  // transform change count a static shape has seen
    int _layer = -1;             // the layer the shape carries
    Vector3 _scale{1.0f};        // the world scale the geometry was built with
};

}  // namespace Engine
