/*
 * Records where the object has been and submits the path as one line strip. LateUpdate drops
 * expired points and adds new ones; Collect reads them through PositionCount and GetPosition,
 * which add the live head without storing it.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderCollector.h"

namespace Engine {

TANGLET_REGISTER_COMPONENT(TrailRenderer)

void TrailRenderer::Clear() { _points.clear(); }

void TrailRenderer::OnEnable() {
    RendererComponent::OnEnable();
    // A trail picks up where the object is now, not where it was disabled.
    _points.clear();
}

void TrailRenderer::Age(double now) {
    // Points are in time order, so the expired ones form a prefix and one erase removes them
    // together.
    size_t expired = 0;
    while (expired < _points.size() && now - _points[expired].time > static_cast<double>(_time)) ++expired;
    if (expired > 0) _points.erase(_points.begin(), _points.begin() + static_cast<std::ptrdiff_t>(expired));
}

void TrailRenderer::LateUpdate() {
    const double now = Engine::Time::GameTime();
    // Runs before the _emitting check so that a stopped trail still fades.
    Age(now);
    if (!_emitting) return;
    const Vector3 head = GetTransform().Position();
    if (_points.empty() || Math::Distance(_points.back().position, head) >= _minVertexDistance)
        _points.push_back({head, now});
}

int TrailRenderer::PositionCount() const {
    if (_points.empty()) return 0;
    // The head counts when it has left the last stored point, which avoids a zero-length segment:
    // three points and a moved object give 4.
    const bool headApart = _emitting && _points.back().position != GetTransform().Position();
    return static_cast<int>(_points.size()) + (headApart ? 1 : 0);
}

Vector3 TrailRenderer::GetPosition(int index) const {
    if (index >= 0 && index < static_cast<int>(_points.size())) return _points[static_cast<size_t>(index)].position;
    // Collect reaches the head this way, with the index just past the stored points.
    return GetTransform().Position();
}

Bounds TrailRenderer::GetBounds() const {
    Bounds b{GetTransform().Position(), Vector3(0.0f)};
    for (const Point& p : _points) b.Encapsulate(p.position);
    // Extents are half sizes, so a width of 0.1 adds 0.05 on each side.
    b.extents += Vector3(_width * 0.5f);
    return b;
}

void TrailRenderer::Collect(RenderCollector& collector) {
    const int n = PositionCount();
    if (n < 2) return;
    _scratch.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) _scratch[static_cast<size_t>(i)] = GetPosition(i);
    const Material& material = ActiveMaterial();
    collector.Frame().AddLine(_scratch, _width, material.GetColor(), GetGameObject().Layer(),
                              material.Shader() == ShaderKind::UnlitTransparent);
}

}  // namespace Engine
