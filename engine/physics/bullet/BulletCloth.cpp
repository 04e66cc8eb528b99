// Cloth: a grid of soft-body nodes, some pinned to the owner, the rest
// carried with the owner's motion by the share its world scales leave out.
#include "engine/physics/bullet/BulletWorld.h"

#include "engine/core/Log.h"

#include <BulletSoftBody/btSoftBodyHelpers.h>

#include <algorithm>
#include <cmath>

namespace Engine::BulletPhysics {

namespace {

// Builds cloth sheets as Bullet soft bodies and moves them with their owner. CreateCloth lays out
// the grid, its links and its pins, and stores a record that the other public methods look up by
// id. SetClothPose, SetClothScales and ClearClothTransformMotion only write to that record;
// MoveCloth turns the stored pose into node positions and velocities, then sets simulatedPose to
// it, so the next call measures motion from there. The record owns the soft body, and inWorld
// tells whether Bullet's world currently holds a pointer to it.
btTransform Blend(const btTransform& from, const btTransform& to, btScalar t) {
    btVector3 origin = from.getOrigin().lerp(to.getOrigin(), t);
    btQuaternion rotation = from.getRotation().slerp(to.getRotation(), t);
    return btTransform(rotation, origin);
}

// Bullet takes its damping off the nodes' velocity on every step; the sheet's
// damping is the share lost per second, so that a cape still sways at 0.2.
btScalar ClothDamping(float perSecond, float step) {
    // With 0.2 per second and a step of 0.02 s, 0.8^0.02 keeps about 0.9955 of the velocity, so
    // the result is about 0.0045 per step, and fifty such steps leave 0.8.
    const double kept = 1.0 - double(Math::Clamp01(perSecond));
    return btScalar(1.0 - std::pow(kept, double(step)));
}

}  // namespace

ClothId BulletWorld::CreateCloth(const ClothDef& def) {
    if (def.resolutionX < 2 || def.resolutionY < 2) {
        Log::Error("PhysicsWorld::CreateCloth: resolutionX and resolutionY must be >= 2 (got {} x {})",
                   def.resolutionX, def.resolutionY);
        return {};
    }
    // The negated comparisons also turn away NaN, which a plain <= 0 test would let through.
    if (!(def.size.x > 0.0f) || !(def.size.y > 0.0f) || !(def.mass > 0.0f)) {
        Log::Error("PhysicsWorld::CreateCloth: size and mass must be positive (got {} x {}, {})", def.size.x,
                   def.size.y, def.mass);
        return {};
    }
    auto record = std::make_unique<ClothRecord>();
    record->id = ClothId{_cloths.NextHandle()};
    record->def = def;
    record->def.worldVelocityScale = Math::Clamp01(def.worldVelocityScale);
    record->def.worldAccelerationScale = Math::Clamp01(def.worldAccelerationScale);
    record->pose = ToBt(def.position, def.rotation);
    record->simulatedPose = record->pose;

    const int rx = def.resolutionX;
    const int ry = def.resolutionY;
    std::vector<btVector3> local(size_t(rx * ry));
    std::vector<btVector3> world(local.size());
    std::vector<btScalar> masses(local.size(), 1);
    for (int iy = 0; iy < ry; ++iy) {
        for (int ix = 0; ix < rx; ++ix) {
            const size_t i = size_t(iy * rx + ix);
            // Row 0 is the top edge at local y = 0 and later rows hang below it. With size 2 x 3
            // and 3 x 4 nodes, x takes -1, 0, 1 and y takes 0, -1, -2, -3. The divisions need the
            // resolution check above.
            Vector3 p(-0.5f * def.size.x + def.size.x * float(ix) / float(rx - 1), -def.size.y * float(iy) / float(ry - 1), 0);
            local[i] = ToBt(p * def.scale);
            world[i] = record->pose * local[i];
        }
    }
    // Built by hand rather than with the patch helper, which draws on the C library's rand().
    auto soft = std::make_unique<btSoftBody>(&_world->getWorldInfo(), int(world.size()), world.data(), masses.data());
    btSoftBody::Material* stretch = soft->m_materials[0];
    stretch->m_kLST = Math::Clamp01(def.stretchingStiffness);
    auto link = [&](int a, int b) { soft->appendLink(a, b, stretch); };
    for (int iy = 0; iy < ry; ++iy) {
        for (int ix = 0; ix < rx; ++ix) {
            const int i = iy * rx + ix;
            if (ix + 1 < rx) link(i, i + 1);
            if (iy + 1 < ry) link(i, i + rx);
            // Both diagonals of a cell are linked, so that it resists shearing as well as
            // stretching.
            if (ix + 1 < rx && iy + 1 < ry) {
                link(i, i + rx + 1);
                link(i + 1, i + rx);
            }
        }
    }
    btSoftBody::Material* bend = soft->appendMaterial();
    bend->m_kLST = Math::Clamp01(def.bendingStiffness);
    // This adds links between nodes that are two links apart, found by walking the existing links,
    // so it has to come after the grid is linked.
    soft->generateBendingConstraints(2, bend);
    soft->m_cfg.piterations = 4;
    soft->m_cfg.kDP = ClothDamping(def.damping, _def.fixedStep);
    // No collision flags are set, so the sheet passes through bodies and other soft bodies.
    soft->m_cfg.collisions = 0;

    std::vector<int> pinned = def.pinnedNodes;
    if (def.pinTopEdge)
        for (int ix = 0; ix < rx; ++ix) pinned.push_back(ix);
    // Sorting and removing duplicates gives each pinned node one entry, even when pinnedNodes
    // already lists part of the top edge.
    std::sort(pinned.begin(), pinned.end());
    pinned.erase(std::unique(pinned.begin(), pinned.end()), pinned.end());
    for (int node : pinned) {
        if (node < 0 || node >= rx * ry) {
            Log::Error("PhysicsWorld::CreateCloth: pinned node {} is outside 0..{}", node, rx * ry - 1);
            continue;
        }
        // Mass 0 gives the node an inverse mass of 0, so the solver cannot move it and only
        // MoveCloth does. The lists pinned and pinnedLocal must grow together, since they are read
        // by the same index.
        soft->setMass(node, 0);
        record->pinned.push_back(node);
        record->pinnedLocal.push_back(local[size_t(node)]);
    }
    // The total is shared among the free nodes only: 4 x 3 nodes with the top edge pinned and mass
    // 2 leave 8 nodes of 0.25 each. A fully pinned sheet has no mass to scale and would divide by
    // zero.
    if (record->pinned.size() < size_t(rx * ry)) soft->setTotalMass(def.mass);
    record->tag = ObjectTag{ObjectKind::Cloth, 0, 0};
    soft->setUserPointer(&record->tag);
    record->soft = std::move(soft);
    // The reference is taken before the pointer is moved away. The record itself stays at its heap
    // address, which the soft body's user pointer to the tag relies on too.
    ClothRecord& cloth = *record;
    _cloths.Add(std::move(record));
    if (def.enabled) AddClothToWorld(cloth);
    return cloth.id;
}

void BulletWorld::AddClothToWorld(ClothRecord& cloth) {
    if (cloth.inWorld) return;
    _world->addSoftBody(cloth.soft.get());
    cloth.inWorld = true;
}

void BulletWorld::RemoveClothFromWorld(ClothRecord& cloth) {
    if (!cloth.inWorld) return;
    _world->removeSoftBody(cloth.soft.get());
    cloth.inWorld = false;
}

void BulletWorld::DestroyCloth(ClothId id) {
    ClothRecord* cloth = FindCloth(id);
    if (!cloth) return;
    // Bullet's world holds a bare pointer, so the soft body must leave it before the record that
    // owns it is released.
    RemoveClothFromWorld(*cloth);
    _cloths.Take(id.value);
}

void BulletWorld::SetClothEnabled(ClothId id, bool enabled) {
    ClothRecord* cloth = FindCloth(id);
    if (!cloth || cloth->def.enabled == enabled) return;
    cloth->def.enabled = enabled;
    if (enabled) {
        cloth->teleport = true;  // it missed the owner's motion while away
        AddClothToWorld(*cloth);
    } else {
        RemoveClothFromWorld(*cloth);
    }
}

void BulletWorld::SetClothPose(ClothId id, const Vector3& position, const Quaternion& rotation) {
    ClothRecord* cloth = FindCloth(id);
    if (!cloth) return;
    // No node moves here. If several poses arrive between two steps, MoveCloth sees only the last.
    cloth->pose = ToBt(position, rotation);
}

void BulletWorld::SetClothScales(ClothId id, float worldVelocityScale, float worldAccelerationScale) {
    ClothRecord* cloth = FindCloth(id);
    if (!cloth) return;
    // Both scales must stay within 0..1, because MoveCloth uses one minus each as a share.
    cloth->def.worldVelocityScale = Math::Clamp01(worldVelocityScale);
    cloth->def.worldAccelerationScale = Math::Clamp01(worldAccelerationScale);
}

void BulletWorld::ClearClothTransformMotion(ClothId id) {
    ClothRecord* cloth = FindCloth(id);
    if (!cloth) return;
    // The flag holds until the next MoveCloth, which carries the whole sheet rigidly to the new
    // pose and clears it.
    cloth->teleport = true;
}

void BulletWorld::MoveCloth(ClothRecord& cloth) {
    btSoftBody& soft = *cloth.soft;
    // The owner's velocity is a pose difference divided by one fixed step, so this expects one
    // call per step.
    const btScalar h = _def.fixedStep;
    const btVector3 ownerVelocity = cloth.teleport ? btVector3(0, 0, 0)
                                                   : (cloth.pose.getOrigin() - cloth.simulatedPose.getOrigin()) / h;
    const btVector3 ownerAcceleration = ownerVelocity - cloth.ownerVelocity;  // change over this step, m/s
    cloth.ownerVelocity = ownerVelocity;

    // Share of the owner's motion the free nodes take along rigidly.
    const btScalar carry = cloth.teleport ? btScalar(1) : btScalar(1) - cloth.def.worldVelocityScale;
    if (carry > 0) {
        // A worldVelocityScale of 0.25 gives a carry of 0.75: the nodes are taken three quarters
        // of the way to the new pose, and the pinned nodes drag them through the rest.
        const btTransform target = carry >= 1 ? cloth.pose : Blend(cloth.simulatedPose, cloth.pose, carry);
        const btTransform d = target * cloth.simulatedPose.inverse();
        const btMatrix3x3& basis = d.getBasis();
        for (int i = 0; i < soft.m_nodes.size(); ++i) {
            btSoftBody::Node& node = soft.m_nodes[i];
            // Current and previous position take the same transform, so that the carry adds no
            // displacement between them. Velocity and normal are directions and only turn.
            node.m_x = d * node.m_x;
            node.m_q = d * node.m_q;
            node.m_v = basis * node.m_v;
            node.m_n = basis * node.m_n;
        }
    }
    // Of the motion left to the simulation, the acceleration scale decides how
    // much of the owner's change in velocity the sheet resists.
    const btScalar follow = (btScalar(1) - carry) * (btScalar(1) - cloth.def.worldAccelerationScale);
    // With worldVelocityScale 1 and worldAccelerationScale 0.25, follow is 0.75, so an owner
    // speeding up by 2 m/s hands 1.5 m/s to each free node. A teleport has a carry of 1 and never
    // gets here.
    if (follow > 0) {
        for (int i = 0; i < soft.m_nodes.size(); ++i)
            if (soft.m_nodes[i].m_im > 0) soft.m_nodes[i].m_v += ownerAcceleration * follow;
    }
    for (size_t k = 0; k < cloth.pinned.size(); ++k) {
        btSoftBody::Node& node = soft.m_nodes[cloth.pinned[k]];
        // Pinned nodes are put exactly on the owner's pose, replacing the partial carry above.
        // Computing them from the local position each time keeps rounding errors from adding up.
        node.m_x = cloth.pose * cloth.pinnedLocal[k];
        node.m_q = node.m_x;
        node.m_v.setZero();
    }
    cloth.simulatedPose = cloth.pose;
    cloth.teleport = false;
}

std::vector<Vector3> BulletWorld::GetClothNodes(ClothId id) const {
    ClothRecord* cloth = FindCloth(id);
    std::vector<Vector3> out;
    if (!cloth) return out;
    // Positions are in world space and in grid order, iy * resolutionX + ix. An unknown id gives
    // an empty list.
    out.reserve(size_t(cloth->soft->m_nodes.size()));
    for (int i = 0; i < cloth->soft->m_nodes.size(); ++i) out.push_back(FromBt(cloth->soft->m_nodes[i].m_x));
    return out;
}

uint64_t BulletWorld::GetClothUserData(ClothId id) const {
    ClothRecord* cloth = FindCloth(id);
    return cloth ? cloth->def.userData : 0;
}

}  // namespace Engine::BulletPhysics
