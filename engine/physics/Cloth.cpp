/*
 * Connects a cloth component to its simulated sheet and turns the sheet's nodes into a drawable
 * mesh. OnEnable creates the sheet from the fields and the world transform, PushTransform later
 * forwards moves of the object, and OnDisable destroys it. A non-null _system marks the time
 * between the two, and the setters reach the world only then. For drawing, RefreshDynamicMesh must
 * run first, since DynamicMesh merely exposes the arrays it cached.
 */
#include "engine/physics/Cloth.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>

namespace Engine {

TANGLET_REGISTER_COMPONENT(Cloth)

void Cloth::OnEnable() {
    _system = &PhysicsSystem::Current();
    const Transform& t = GetTransform();
    ClothDef def;
    def.position = t.Position();
    def.rotation = t.Rotation();
    def.scale = t.LossyScale();
    def.resolutionX = _resolutionX;
    def.resolutionY = _resolutionY;
    def.size = _size;
    def.mass = _mass;
    def.pinTopEdge = _pinTopEdge;
    def.pinnedNodes = _pinnedNodes;
    def.worldVelocityScale = _worldVelocityScale;
    def.worldAccelerationScale = _worldAccelerationScale;
    def.stretchingStiffness = _stretchingStiffness;
    def.bendingStiffness = _bendingStiffness;
    def.damping = _damping;
    def.useGravity = _useGravity;
    def.userData = PhysicsSystem::UserDataOf(*this);
    _cloth = _system->World().CreateCloth(def);
    if (!_cloth) Log::Error("Cloth on \"{}\": the sheet could not be made (see above)", GetGameObject().Name());
    // The definition already holds this pose, so the first PushTransform does nothing unless the
    // transform moves again.
    _syncedChange = t.ChangeCount();
    _system->Add(*this);
}

void Cloth::OnDisable() {
    // Without a preceding OnEnable there is nothing to release.
    if (!_system) return;
    _system->World().DestroyCloth(_cloth);
    _cloth = {};
    _system->Remove(*this);
    _system = nullptr;
}

// Compares change counts to skip the world call while the object is still. Only position and
// rotation are sent; scale is read once, in OnEnable.
void Cloth::PushTransform(PhysicsWorld& world) {
    const Transform& t = GetTransform();
    if (t.ChangeCount() == _syncedChange) return;
    world.SetClothPose(_cloth, t.Position(), t.Rotation());
    _syncedChange = t.ChangeCount();
}

void Cloth::SetWorldVelocityScale(float scale) {
    _worldVelocityScale = std::clamp(scale, 0.0f, 1.0f);
    // The world takes both scales in one call, so the unchanged one is sent along.
    if (_system) _system->World().SetClothScales(_cloth, _worldVelocityScale, _worldAccelerationScale);
}

void Cloth::SetWorldAccelerationScale(float scale) {
    _worldAccelerationScale = std::clamp(scale, 0.0f, 1.0f);
    if (_system) _system->World().SetClothScales(_cloth, _worldVelocityScale, _worldAccelerationScale);
}

void Cloth::ClearTransformMotion() {
    if (!_system) return;
    // The pose code gave the transform is the one the sheet jumps to.
    PushTransform(_system->World());
    _system->World().ClearClothTransformMotion(_cloth);
}

// Yields local-space positions, row by row from the top edge. A live sheet gives its simulated
// nodes; otherwise the flat rest grid is computed.
void Cloth::GetVertices(std::vector<Vector3>& out) const {
    out.clear();
    const Transform& t = GetTransform();
    if (_system && _cloth) {
        out = _system->World().GetClothNodes(_cloth);
        const Matrix4x4 toLocal = t.WorldToLocalMatrix();
        // Nodes come in world space; w = 1 makes the matrix apply its translation too.
        for (Vector3& p : out) p = Vector3(toLocal * Vector4(p, 1.0f));
        return;
    }
    // At least 2 nodes each way, or the divisions by rx - 1 and ry - 1 would be by zero. With size
    // (2, 3) and 3 by 3 nodes, x runs -1, 0, 1 and y runs 0, -1.5, -3.
    const int rx = std::max(_resolutionX, 2);
    const int ry = std::max(_resolutionY, 2);
    out.reserve(size_t(rx * ry));
    for (int iy = 0; iy < ry; ++iy)
        for (int ix = 0; ix < rx; ++ix)
            out.emplace_back(-0.5f * _size.x + _size.x * float(ix) / float(rx - 1), -_size.y * float(iy) / float(ry - 1),
                             0.0f);
}

std::vector<Vector3> Cloth::Vertices() const {
    std::vector<Vector3> out;
    GetVertices(out);
    return out;
}

std::vector<uint32_t> Cloth::Triangles() const {
    std::vector<uint32_t> out;
    FillTriangles(out);
    return out;
}

void Cloth::FillTriangles(std::vector<uint32_t>& out) const {
    out.clear();
    const int rx = std::max(_resolutionX, 2);
    const int ry = std::max(_resolutionY, 2);
    out.reserve(size_t((rx - 1) * (ry - 1) * 6));
    for (int iy = 0; iy + 1 < ry; ++iy) {
        for (int ix = 0; ix + 1 < rx; ++ix) {
            // Node index is iy * rx + ix. With rx = 3 the first cell has a = 0, b = 1, c = 3, d =
            // 4, giving triangles 0, 3, 1 and 1, 3, 4.
            const uint32_t a = uint32_t(iy * rx + ix), b = a + 1, c = a + uint32_t(rx), d = c + 1;
            out.insert(out.end(), {a, c, b, b, c, d});
        }
    }
}

// Returns a counter that grows when the grid or the positions change. It can rise by 2 in one
// call, so compare it for difference, not for a step of 1.
uint64_t Cloth::RefreshDynamicMesh() {
    GetVertices(_meshScratch);
    const int rx = std::max(_resolutionX, 2);
    const int ry = std::max(_resolutionY, 2);
    const size_t nodes = size_t(rx) * size_t(ry);
    // The grid is fixed once made; rebuilt only if the layout fields changed meanwhile.
    if (_meshUvs.size() != nodes) {
        FillTriangles(_meshTriangles);
        _meshUvs.resize(nodes);
        for (int iy = 0; iy < ry; ++iy)
            for (int ix = 0; ix < rx; ++ix)
                _meshUvs[size_t(iy * rx + ix)] = {float(ix) / float(rx - 1), 1.0f - float(iy) / float(ry - 1)};
        ++_meshChange;
    }
    // Swapping avoids a copy; the old positions become scratch, which the next GetVertices clears.
    if (_meshScratch != _meshPositions) {
        _meshPositions.swap(_meshScratch);
        ++_meshChange;
    }
    return _meshChange;
}

DynamicMeshView Cloth::DynamicMesh() const {
    DynamicMeshView view;
    view.positions = _meshPositions;
    // A world sheet whose node count disagrees with the grid is offered without faces.
    if (_meshPositions.size() == _meshUvs.size()) {
        view.triangles = _meshTriangles;
        view.uvs = _meshUvs;
    }
    return view;
}

}  // namespace Engine
