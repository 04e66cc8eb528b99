/*
 * Puts a collider's volume into the physics world as a shape and keeps the two in step. Rebuild
 * makes the shape from BuildDef, on a body or static, and records the layer, scale and change
 * count that Track compares against later. The setters store their value first and touch the world
 * only while a shape exists; otherwise the next BuildDef picks it up.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

#include <array>

namespace Engine {

namespace {

// Turns local y onto the axis a capsule runs along (0 x, 1 y, 2 z).
Quaternion AxisTurn(int direction) {
    // Turning y by -90 degrees about z gives +x; the next case turns it by +90 about x, which
    // gives +z.
    if (direction == 0) return Math::AngleAxis(-90.0f, Vector3(0, 0, 1));
    if (direction == 2) return Math::AngleAxis(90.0f, Vector3(1, 0, 0));
    return Math::Identity();
}

// The scale as the turned volume sees it: its own y is the object's `direction` axis.
Vector3 TurnedScale(const Vector3& s, int direction) {
    // A scale of (2, 3, 4) becomes (3, 2, 4) here, so the turned y gets the object's x scale.
    if (direction == 0) return {s.y, s.x, s.z};
    if (direction == 2) return {s.x, s.z, s.y};
    return s;
}

}  // namespace

void Collider::OnEnable() {
    _system = &PhysicsSystem::Current();
    _system->Add(*this);
}

void Collider::OnDisable() {
    if (!_system) return;
    // Release needs _system to clear the shape's owner entry, so the pointer is nulled last.
    Release(_system->World());
    _system->Remove(*this);
    _system = nullptr;
}

Rigidbody* Collider::AttachedRigidbody() const {
    // A body without an id is passed over and the search goes on to the parents.
    for (const Transform* t = &GetTransform(); t; t = t->Parent())
        if (auto* body = t->GetGameObject().GetComponent<Rigidbody>(); body && body->Id()) return body;
    return nullptr;
}

ShapeDef Collider::BuildDef(const Rigidbody* body) const {
    ShapeDef def;
    FillGeometry(def);
    const int direction = Direction();
    const Transform& t = GetTransform();
    const Vector3 scale = t.LossyScale();
    Vector3 position{0.0f};
    Quaternion rotation = Math::Identity();
    // A static shape takes the world pose, one on a body the pose relative to that body; on the
    // body's own object that stays zero and identity.
    if (!body) {
        position = t.Position();
        rotation = t.Rotation();
    } else if (&body->GetTransform() != &t) {
        const Transform& bt = body->GetTransform();
        const Quaternion inverse = glm::inverse(bt.Rotation());
        position = inverse * (t.Position() - bt.Position());
        rotation = inverse * t.Rotation();
    }
    if (direction != 1) {
        // The server's capsule runs along y: turn it, with the centre placed beforehand.
        position += rotation * (def.center * scale);
        // The centre is already part of the position; left here it would be added again, along the
        // turned axes.
        def.center = Vector3(0.0f);
        rotation = rotation * AxisTurn(direction);
        def.scale = TurnedScale(scale, direction);
    } else {
        def.scale = scale;
    }
    def.position = position;
    def.rotation = rotation;
    def.isTrigger = _isTrigger;
    def.material = _system ? _system->MaterialFor(_sharedMaterial.asset) : MaterialId{};
    def.layer = uint32_t(GetGameObject().Layer());
    def.userData = PhysicsSystem::UserDataOf(*this);
    return def;
}

void Collider::Rebuild(PhysicsWorld& world, Rigidbody* body) {
    Release(world);
    const ShapeDef def = BuildDef(body);
    _shapeBody = body ? body->Id() : BodyId{};
    _attached = body;
    _shape = world.CreateShape(_shapeBody, def);
    if (_system) _system->SetShapeOwner(_shape, this);
    _layer = int(def.layer);
    _scale = GetTransform().LossyScale();
    _syncedChange = GetTransform().ChangeCount();
}

void Collider::Release(PhysicsWorld& world) {
    if (_shape && _system) _system->SetShapeOwner(_shape, nullptr);
    if (_shape) world.DestroyShape(_shape);
    _shape = {};
    _shapeBody = {};
    _attached = nullptr;
}

void Collider::Track(PhysicsWorld& world) {
    if (!_shape) return;
    const int layer = GetGameObject().Layer();
    // Checked before the body test, so that shapes on a body follow layer changes too.
    if (layer != _layer) {
        world.SetShapeLayer(_shape, uint32_t(layer));
        _layer = layer;
    }
    if (_shapeBody) return;  // rides on its body
    const Transform& t = GetTransform();
    if (t.ChangeCount() == _syncedChange) return;
    _syncedChange = t.ChangeCount();
    const ShapeDef def = BuildDef(nullptr);
    // The geometry is built with the scale, so a new scale resends the whole def, while a plain
    // move sends just the pose.
    if (t.LossyScale() != _scale) {
        _scale = t.LossyScale();
        world.SetShapeGeometry(_shape, def);
    } else {
        world.SetStaticShapePose(_shape, def.position, def.rotation);
    }
}

void Collider::GeometryChanged() {
    if (!_system || !_shape) return;
    _system->World().SetShapeGeometry(_shape, BuildDef(_attached.Get()));
}

void Collider::SetIsTrigger(bool on) {
    _isTrigger = on;
    if (_system && _shape) _system->World().SetShapeTrigger(_shape, on);
}

void Collider::SetSharedMaterial(std::shared_ptr<PhysicMaterial> material) {
    _sharedMaterial = AssetRef<PhysicMaterial>(std::move(material));
    if (_system && _shape) _system->World().SetShapeMaterial(_shape, _system->MaterialFor(_sharedMaterial.asset));
}

Bounds Collider::GetBounds() const {
    const Transform& t = GetTransform();
    if (!IsActiveAndEnabled()) return Bounds{t.Position(), Vector3(0.0f)};
    const Bounds local = LocalBounds();
    const Vector3 mn = local.Min();
    const Vector3 mx = local.Max();
    Bounds out{t.TransformPoint(mn), Vector3(0.0f)};
    // Bits 0, 1 and 2 of i pick max or min on x, y and z: i = 5 is max x, min y, max z. Corner 0
    // has already seeded the box.
    for (int i = 1; i < 8; ++i)
        out.Encapsulate(t.TransformPoint(Vector3(i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z)));
    return out;
}

}  // namespace Engine
