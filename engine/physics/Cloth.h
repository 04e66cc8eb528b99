#pragma once
// Cloth: a simulated sheet on its object (which carries the renderer that
// draws it). The sheet lies in the object's local x/y plane, x centred, from
// the top edge (y = 0) down to -size.y; its top row follows the transform.
// worldVelocityScale and worldAccelerationScale (0..1) say how much of the
// transform's motion reaches the free nodes: at 0 the whole sheet follows it
// rigidly. ClearTransformMotion makes the next step treat the present pose as
// unmoved (a jump into place is not simulated as a swing).
// As a dynamic mesh source it offers the sheet to a MeshRenderer with the
// Dynamic primitive on the same object (grid UVs: u along x, v = 1 on top).

#include "engine/core/Component.h"
#include "engine/core/Registration.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/core/DynamicMeshSource.h"

#include <vector>

namespace Engine {

class PhysicsSystem;
class PhysicsWorld;

class Cloth : public Component, public IDynamicMeshSource {
    TANGLET_COMPONENT(Cloth)
public:
    // Nodes per side at most: each step costs the square of it, and a sheet
    // on a stage never needs more.
    static constexpr int kMaxResolution = 64;

    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("size", &Cloth::_size, Engine::FieldCheck::NotNegative());
        f("resolutionX", &Cloth::_resolutionX, Engine::FieldCheck::Limit{2, kMaxResolution});
        f("resolutionY", &Cloth::_resolutionY, Engine::FieldCheck::Limit{2, kMaxResolution});
        f("mass", &Cloth::_mass, Engine::FieldCheck::Positive());
        f("pinTopEdge", &Cloth::_pinTopEdge);
        f("pinnedNodes", &Cloth::_pinnedNodes);
        f("worldVelocityScale", &Cloth::_worldVelocityScale);
        f("worldAccelerationScale", &Cloth::_worldAccelerationScale);
        f("stretchingStiffness", &Cloth::_stretchingStiffness);
        f("bendingStiffness", &Cloth::_bendingStiffness);
        f("damping", &Cloth::_damping, Engine::FieldCheck::NotNegative());
        f("useGravity", &Cloth::_useGravity);
    }

    float WorldVelocityScale() const { return _worldVelocityScale; }
    void SetWorldVelocityScale(float scale);
    float WorldAccelerationScale() const { return _worldAccelerationScale; }
    void SetWorldAccelerationScale(float scale);
    void ClearTransformMotion();

    // Sheet layout, read when the cloth enters the world.
    const Vector2& Size() const { return _size; }  // m, before scale
    int ResolutionX() const { return _resolutionX; }
    int ResolutionY() const { return _resolutionY; }
    float Mass() const { return _mass; }  // kg

    // Node positions in the object's local space (index iy * ResolutionX() + ix,
    // iy = 0 the top row): the simulated ones while in the world, else the flat sheet.
    std::vector<Vector3> Vertices() const;
    void GetVertices(std::vector<Vector3>& out) const;
    // Two triangles per grid cell, as node indices, for drawing the sheet.
    std::vector<uint32_t> Triangles() const;

    ClothId Id() const { return _cloth; }

    // IDynamicMeshSource: the counter moves only when some node moved in local space.
    uint64_t RefreshDynamicMesh() override;
    DynamicMeshView DynamicMesh() const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsSystem;
    void PushTransform(PhysicsWorld& world);
    void FillTriangles(std::vector<uint32_t>& out) const;

    Vector2 _size{1.0f, 1.0f};
    int _resolutionX = 8;
    int _resolutionY = 8;
    float _mass = 1.0f;
    bool _pinTopEdge = true;
    std::vector<int> _pinnedNodes;
    float _worldVelocityScale = 0.5f;
    float _worldAccelerationScale = 1.0f;
    float _stretchingStiffness = 1.0f;
    float _bendingStiffness = 0.5f;
    float _damping = 0.05f;
    bool _useGravity = true;

    PhysicsSystem* _system = nullptr;
    ClothId _cloth;
    uint64_t _syncedChange = 0;

    // The drawn mesh, kept between frames so that refreshing reuses the buffers.
    std::vector<Vector3> _meshPositions;
    std::vector<Vector3> _meshScratch;
    std::vector<uint32_t> _meshTriangles;
    std::vector<Vector2> _meshUvs;
    uint64_t _meshChange = 0;
};

}  // namespace Engine
