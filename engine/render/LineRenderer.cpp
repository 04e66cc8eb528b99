/*
 * Holds a list of points and hands them to the frame as one line in world space. WorldPosition is
 * the single place that decides whether the transform applies, and both the bounds and Collect go
 * through it, so they agree on where the line is.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderCollector.h"

#include <algorithm>

namespace Engine {

TANGLET_REGISTER_COMPONENT(LineRenderer)

void LineRenderer::SetPositionCount(int count) { _positions.resize(static_cast<size_t>(std::max(count, 0)), Vector3(0.0f)); }

void LineRenderer::SetPosition(int index, const Vector3& position) {
    if (index < 0 || index >= PositionCount()) {
        Log::Error("LineRenderer on \"{}\": position {} is outside 0..{}", GetGameObject().Name(), index, PositionCount() - 1);
        return;
    }
    _positions[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount()) return Vector3(0.0f);
    return _positions[static_cast<size_t>(index)];
}

void LineRenderer::SetPositions(std::span<const Vector3> positions) { _positions.assign(positions.begin(), positions.end()); }

Vector3 LineRenderer::WorldPosition(int index) const {
    const Vector3 p = GetPosition(index);
    return _useWorldSpace ? p : GetTransform().TransformPoint(p);
}

Bounds LineRenderer::GetBounds() const {
    if (_positions.empty()) return {GetTransform().Position(), Vector3(0.0f)};
    Bounds b{WorldPosition(0), Vector3(0.0f)};
    for (int i = 1; i < PositionCount(); ++i) b.Encapsulate(WorldPosition(i));
    // The ribbon turns with the camera, so half the width is added on each axis: a width of 0.1
    // adds 0.05.
    b.extents += Vector3(_width * 0.5f);
    return b;
}

void LineRenderer::Collect(RenderCollector& collector) {
    // A line needs two points to have a segment.
    if (_positions.size() < 2) return;
    // The scratch vector is a member so that its memory is reused from frame to frame.
    _scratch.resize(_positions.size());
    for (int i = 0; i < PositionCount(); ++i) _scratch[static_cast<size_t>(i)] = WorldPosition(i);
    collector.Frame().AddLine(_scratch, _width, ActiveMaterial().GetColor(), GetGameObject().Layer());
}

}  // namespace Engine
