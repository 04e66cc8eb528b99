#pragma once
// A polyline drawn as a camera-facing ribbon: a count of positions in local
// or world space, one width (world units), the material's colour.

#include "engine/render/RendererComponent.h"

#include <span>
#include <vector>

namespace Engine {

class LineRenderer : public RendererComponent {
    TANGLET_COMPONENT(LineRenderer)
public:
    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        RendererComponent::DeclareFields(f);
        f("positions", &LineRenderer::_positions);
        f("useWorldSpace", &LineRenderer::_useWorldSpace);
        f("width", &LineRenderer::_width);
    }

    int PositionCount() const { return static_cast<int>(_positions.size()); }
    // New positions start at the origin; a shorter count drops the tail.
    void SetPositionCount(int count);
    // Out of range indices are logged and ignored (read as the origin).
    void SetPosition(int index, const Vector3& position);
    Vector3 GetPosition(int index) const;
    // Sets the count too.
    void SetPositions(std::span<const Vector3> positions);
    const std::vector<Vector3>& Positions() const { return _positions; }

    bool UseWorldSpace() const { return _useWorldSpace; }
    void SetUseWorldSpace(bool world) { _useWorldSpace = world; }
    float Width() const { return _width; }
    void SetWidth(float width) { _width = width; }

    // A position in world space (through the transform when local).
    Vector3 WorldPosition(int index) const;
    Bounds GetBounds() const override;
    void Collect(RenderCollector& collector) override;

private:
    std::vector<Vector3> _positions;
    bool _useWorldSpace = true;
    float _width = 0.1f;
    std::vector<Vector3> _scratch;
};

}  // namespace Engine
