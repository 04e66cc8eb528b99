// Shapes: primitives scaled into their object's space, compound children of
// bodies, and collision objects of their own for static shapes and triggers.
#include "engine/physics/bullet/BulletWorld.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace Engine::BulletPhysics {

namespace {

constexpr float MinimumExtent = 1e-4f;  // m; smaller sizes are clamped

// Zero, negative, infinite and NaN values are logged and replaced, so a bad definition still
// yields a tiny valid primitive and callers need no failure path.
float Positive(float value, const char* field) {
    if (value > 0.0f && std::isfinite(value)) return value;
    Log::Error("PhysicsWorld::CreateShape: {} must be a positive number (got {}); using {}", field, value, MinimumExtent);
    return MinimumExtent;
}

}  // namespace

// Fills shape.shape and touches neither the world nor the body. The assignment frees the previous
// primitive, so a caller replacing live geometry must first move the old one aside, as
// SetShapeGeometry does.
void BulletWorld::BuildShapeGeometry(ShapeRecord& shape) {
    const ShapeDef& def = shape.def;
    const Vector3 s = glm::abs(def.scale);
    switch (def.type) {
        case ShapeType::Sphere: {
            // A sphere can't be stretched, so the largest axis wins: radius 0.5 under scale (1, 3,
            // 2) gives 1.5.
            float r = Positive(def.radius, "radius") * std::max({s.x, s.y, s.z, MinimumExtent});
            shape.shape = std::make_unique<btSphereShape>(r);
            break;
        }
        case ShapeType::Box: {
            // Bullet takes half extents: size (2, 1, 1) under scale (1, 3, 1) gives (1, 1.5, 0.5).
            // A scale of 0 is lifted to MinimumExtent, so the box keeps some thickness.
            Vector3 half = Vector3(Positive(def.size.x, "size.x"), Positive(def.size.y, "size.y"),
                                   Positive(def.size.z, "size.z")) *
                           glm::max(s, Vector3(MinimumExtent)) * 0.5f;
            shape.shape = std::make_unique<btBoxShape>(ToBt(half));
            break;
        }
        case ShapeType::Capsule: {
            float r = Positive(def.radius, "radius") * std::max({s.x, s.z, MinimumExtent});
            // The height includes both caps and can't be less than them: radius 0.5 and height 0.6
            // give a total of 1, which is a sphere.
            float total = std::max(Positive(def.height, "height") * std::max(s.y, MinimumExtent), 2.0f * r);
            // Bullet wants the length between the cap centres: radius 0.5 and height 2 leave 1.
            shape.shape = std::make_unique<btCapsuleShape>(r, total - 2.0f * r);
            break;
        }
    }
}

// The centre is scaled with its sign, unlike the sizes, so a mirrored scale moves it to the other
// side. Centre (0, 1, 0) under scale (1, 2, 1) shifts by 2 along the rotated y axis. For a shape
// without a body the result is its world pose.
btTransform BulletWorld::ShapeLocalTransform(const ShapeRecord& shape) const {
    return ToBt(shape.def.position, shape.def.rotation) * Translation(ToBt(shape.def.center * shape.def.scale));
}

MaterialDef BulletWorld::MaterialOf(const ShapeRecord& shape) const {
    return shape.def.material ? GetMaterial(shape.def.material) : MaterialDef{};
}

// A solid shape on a body has no object of its own, so the body's surface is worked out again
// instead; that changes nothing unless this is its first solid shape. A trigger leaves its body's
// surface alone.
void BulletWorld::ApplyShapeMaterial(ShapeRecord& shape) {
    MaterialDef material = MaterialOf(shape);
    if (shape.object) {
        shape.object->setFriction(material.friction);
        shape.object->setRestitution(material.bounciness);
    }
    if (shape.body && !shape.def.isTrigger)
        if (BodyRecord* body = FindBody(shape.body)) ApplyBodyMaterial(*body);
}

// A body has one surface in the backend: that of its first solid shape.
void BulletWorld::ApplyBodyMaterial(BodyRecord& body) {
    MaterialDef material;
    if (!body.children.empty())
        if (ShapeRecord* first = FindShape(body.children.front())) material = MaterialOf(*first);
    body.body->setFriction(material.friction);
    body.body->setRestitution(material.bounciness);
}

// OnPreTick calls this before each step, because a trigger's object has no motion of its own and
// must be carried to its body's current pose.
void BulletWorld::PlaceTrigger(ShapeRecord& shape) {
    if (!shape.object || !shape.body) return;
    BodyRecord* body = FindBody(shape.body);
    if (!body) return;
    shape.object->setWorldTransform(BodyWorldTransform(*body) * ShapeLocalTransform(shape));
    // A trigger riding on a body sleeps and wakes with it.
    const bool awake = body->body->isActive();
    const int state = shape.object->getActivationState();
    if (awake && state == ISLAND_SLEEPING) shape.object->forceActivationState(ACTIVE_TAG);
    if (!awake && state != ISLAND_SLEEPING) shape.object->forceActivationState(ISLAND_SLEEPING);
    // The world doesn't refresh all bounds by itself, so without this the broadphase would go on
    // pairing the trigger at its old place.
    if (shape.inWorld) _world->updateSingleAabb(shape.object.get());
}

// Brings the shape's own collision object in line with its record, whatever has changed, so a
// repeated call ends in the same state. A solid shape on a body gets no object, as it lives in the
// body's compound.
void BulletWorld::RefreshShapeObject(ShapeRecord& shape) {
    BodyRecord* body = shape.body ? FindBody(shape.body) : nullptr;
    const bool wantObject = !shape.body || shape.def.isTrigger;
    // An enabled trigger stays out of the world for as long as its body does.
    const bool wantInWorld = wantObject && shape.def.enabled && (!shape.body || (body && body->inWorld));

    // New geometry also takes the object out, so that it is added again below with fresh bounds
    // and pairs. The test compares pointers, so the previous primitive must still be alive here.
    if (shape.object && (shape.inWorld && (!wantInWorld || shape.object->getCollisionShape() != shape.shape.get()))) {
        _world->removeCollisionObject(shape.object.get());
        shape.inWorld = false;
    }
    if (!wantObject) {
        shape.object.reset();
        return;
    }
    if (!shape.object) shape.object = std::make_unique<btCollisionObject>();
    btCollisionObject& object = *shape.object;
    object.setCollisionShape(shape.shape.get());
    // The object points at the tag inside the record. The record stays at one address on the heap,
    // so the pointer holds until the shape is discarded.
    shape.tag = ObjectTag{shape.def.isTrigger ? ObjectKind::Trigger : ObjectKind::StaticShape, shape.id.value,
                          shape.body.value};
    object.setUserPointer(&shape.tag);
    // These three flags are cleared first because the shape may have changed between trigger and
    // solid; the other flags are kept.
    int flags = object.getCollisionFlags() &
                ~(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT |
                  btCollisionObject::CF_KINEMATIC_OBJECT);
    if (shape.def.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= shape.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    object.setCollisionFlags(flags);
    ApplyShapeMaterial(shape);
    if (shape.body) {
        PlaceTrigger(shape);
    } else {
        object.setWorldTransform(ShapeLocalTransform(shape));
        // Static objects never wake, so pairs of a static shape and a sleeping body rest.
        object.forceActivationState(ISLAND_SLEEPING);
    }
    if (wantInWorld && !shape.inWorld) {
        _world->addCollisionObject(&object);
        shape.inWorld = true;
        // The earlier PlaceTrigger ran while the object was outside the world and left its bounds
        // alone; this one refreshes them.
        if (shape.body) PlaceTrigger(shape);
    }
}

void BulletWorld::RefreshShapesOf(BodyRecord& body) {
    for (uint32_t handle : body.shapes)
        if (ShapeRecord* shape = FindShape(handle)) RefreshShapeObject(*shape);
}

// Returns an empty id if the named body doesn't exist. An empty body id makes a shape fixed in the
// world. Bad sizes and layers are replaced, so they don't make the call fail.
ShapeId BulletWorld::CreateShape(BodyId bodyId, const ShapeDef& def) {
    BodyRecord* body = nullptr;
    if (bodyId) {
        body = FindBody(bodyId);
        if (!body) {
            Log::Error("PhysicsWorld::CreateShape: body {} does not exist", bodyId.value);
            return {};
        }
    }
    auto record = std::make_unique<ShapeRecord>();
    record->id = ShapeId{_shapes.NextHandle()};
    record->def = def;
    if (def.layer > 31) {
        Log::Error("PhysicsWorld::CreateShape: layer must be 0..31 (got {}); using 0", def.layer);
        record->def.layer = 0;
    }
    record->body = body ? bodyId : BodyId{};
    BuildShapeGeometry(*record);
    // Taken before the move, and still good after it, since moving the pointer leaves the record
    // where it is.
    ShapeRecord& shape = *record;
    _shapes.Add(std::move(record));
    if (body) {
        body->shapes.push_back(shape.id.value);
        if (!shape.def.isTrigger && shape.def.enabled) RebuildBody(*body);
        else RefreshShapeObject(shape);
    } else {
        RefreshShapeObject(shape);
    }
    return shape.id;
}

// The object must leave the world before Take, whose result is dropped at once and frees the
// record. The reference is dead after this call.
void BulletWorld::DiscardShape(ShapeRecord& shape) {
    if (shape.object && shape.inWorld) _world->removeCollisionObject(shape.object.get());
    shape.inWorld = false;
    _shapes.Take(shape.id.value);
}

void BulletWorld::DestroyShape(ShapeId id) {
    ShapeRecord* shape = FindShape(id);
    if (!shape) return;
    if (BodyRecord* body = FindBody(shape->body)) {
        std::erase(body->shapes, id.value);
        // The list of children tells whether the compound holds this primitive now; if it doesn't,
        // the body needs no rebuild.
        const bool solid = std::find(body->children.begin(), body->children.end(), id.value) != body->children.end();
        if (solid) {
            RebuildBody(*body);  // the compound lets go of the primitive before it is freed
            // A sleeping body would otherwise hang in place without the shape that had held it up.
            body->body->activate(true);
        }
    }
    DiscardShape(*shape);
}

void BulletWorld::SetShapeEnabled(ShapeId id, bool enabled) {
    ShapeRecord* shape = FindShape(id);
    // An unchanged value returns early, which spares the rebuild and leaves a sleeping body
    // asleep.
    if (!shape || shape->def.enabled == enabled) return;
    shape->def.enabled = enabled;
    BodyRecord* body = FindBody(shape->body);
    if (body && !shape->def.isTrigger) {
        RebuildBody(*body);
        body->body->activate(true);
    } else {
        RefreshShapeObject(*shape);
    }
}

bool BulletWorld::IsShapeEnabled(ShapeId id) const {
    ShapeRecord* shape = FindShape(id);
    return shape && shape->def.enabled;
}

// On a body, a change either way moves the shape between the compound and an object of its own, so
// the body is rebuilt in both cases.
void BulletWorld::SetShapeTrigger(ShapeId id, bool isTrigger) {
    ShapeRecord* shape = FindShape(id);
    if (!shape || shape->def.isTrigger == isTrigger) return;
    shape->def.isTrigger = isTrigger;
    if (shape->inWorld) {
        _world->removeCollisionObject(shape->object.get());  // flags and pairs start afresh
        shape->inWorld = false;
    }
    if (BodyRecord* body = FindBody(shape->body)) RebuildBody(*body);
    else RefreshShapeObject(*shape);
}

void BulletWorld::SetShapeMaterial(ShapeId id, MaterialId material) {
    ShapeRecord* shape = FindShape(id);
    if (!shape) return;
    shape->def.material = material;
    ApplyShapeMaterial(*shape);
}

// A bad layer is refused and the old one stays, whereas CreateShape falls back to 0.
void BulletWorld::SetShapeLayer(ShapeId id, uint32_t layer) {
    ShapeRecord* shape = FindShape(id);
    if (!shape) return;
    if (layer > 31) {
        Log::Error("PhysicsWorld::SetShapeLayer: layer must be 0..31 (got {})", layer);
        return;
    }
    shape->def.layer = layer;
}

// Takes over type, sizes, scale and pose. The trigger and enabled states, layer, material and user
// data in def are ignored.
void BulletWorld::SetShapeGeometry(ShapeId id, const ShapeDef& def) {
    ShapeRecord* shape = FindShape(id);
    if (!shape) return;
    shape->def.type = def.type;
    shape->def.center = def.center;
    shape->def.radius = def.radius;
    shape->def.size = def.size;
    shape->def.height = def.height;
    shape->def.scale = def.scale;
    shape->def.position = def.position;
    shape->def.rotation = def.rotation;
    // The compound or the object still points to the old primitive, and RefreshShapeObject
    // compares against it, so it is kept alive to the end of the function.
    std::unique_ptr<btCollisionShape> old = std::move(shape->shape);
    BuildShapeGeometry(*shape);
    BodyRecord* body = FindBody(shape->body);
    if (body && !shape->def.isTrigger) RebuildBody(*body);
    else RefreshShapeObject(*shape);
    // `old` is released only now that nothing refers to it.
}

// Ignored for a shape on a body. The primitive is reused, so moving a static shape this way costs
// less than SetShapeGeometry.
void BulletWorld::SetStaticShapePose(ShapeId id, const Vector3& position, const Quaternion& rotation) {
    ShapeRecord* shape = FindShape(id);
    if (!shape || shape->body) return;
    shape->def.position = position;
    shape->def.rotation = rotation;
    if (!shape->object) return;
    shape->object->setWorldTransform(ShapeLocalTransform(*shape));
    if (shape->inWorld) _world->updateSingleAabb(shape->object.get());
}

// Sizes come back as the caller gave them, not as clamped for the primitive. An unknown handle
// gives a default definition.
ShapeDef BulletWorld::GetShapeDef(ShapeId id) const {
    ShapeRecord* shape = FindShape(id);
    return shape ? shape->def : ShapeDef{};
}

BodyId BulletWorld::GetShapeBody(ShapeId id) const {
    ShapeRecord* shape = FindShape(id);
    return shape ? shape->body : BodyId{};
}

uint64_t BulletWorld::GetShapeUserData(ShapeId id) const {
    ShapeRecord* shape = FindShape(id);
    return shape ? shape->def.userData : 0;
}

}  // namespace Engine::BulletPhysics
