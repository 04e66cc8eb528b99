#pragma once
// A ribbon left behind the moving transform: a point is dropped whenever the
// object has moved minVertexDistance since the last one, and points older
// than `time` seconds of game time fall away. The head always follows the
// object. Clear() drops the ribbon.

#include "engine/render/RendererComponent.h"

#include <vector>

namespace Engine {

class TrailRenderer : public RendererComponent {
    TANGLET_COMPONENT(TrailRenderer)
public:
    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        RendererComponent::DeclareFields(f);
        f("time", &TrailRenderer::_time);
        f("width", &TrailRenderer::_width);
        f("minVertexDistance", &TrailRenderer::_minVertexDistance);
        f("emitting", &TrailRenderer::_emitting);
    }

    float Time() const { return _time; }
    void SetTime(float seconds) { _time = seconds; }
    float Width() const { return _width; }
    void SetWidth(float width) { _width = width; }
    float MinVertexDistance() const { return _minVertexDistance; }
    void SetMinVertexDistance(float d) { _minVertexDistance = d; }
    // While false no points are added; the old ones still age out.
    bool Emitting() const { return _emitting; }
    void SetEmitting(bool emitting) { _emitting = emitting; }

    void Clear();
    // Points of the ribbon now, oldest first, the head included.
    int PositionCount() const;
    Vector3 GetPosition(int index) const;

    Bounds GetBounds() const override;
    void Collect(RenderCollector& collector) override;

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    struct Point {
        Vector3 position;
        double time;  // game time it was dropped
    };
    void Age(double now);

    float _time = 5.0f;
    float _width = 0.1f;
    float _minVertexDistance = 0.1f;
    bool _emitting = true;
    // Oldest first. A vector keeps its storage as points come and go (a
    // deque takes a new block from the heap every so often); trails are short.
    std::vector<Point> _points;
    std::vector<Vector3> _scratch;
};

}  // namespace Engine
