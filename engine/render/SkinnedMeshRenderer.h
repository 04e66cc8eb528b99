#pragma once
// A body drawn as several primitive parts, each following a bone transform
// with a local offset (the puppet's surface, its ball joints). Bounds cover
// every part. A part whose bone is missing follows the renderer's object.

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/render/PrimitiveType.h"
#include "engine/render/RendererComponent.h"

#include <vector>

namespace Engine {

struct SkinnedPart {
    Ref<Transform> bone;
    PrimitiveType primitive = PrimitiveType::Capsule;
    Vector3 localPosition{0.0f};  // in the bone's space
    Vector3 localEuler{0.0f};     // degrees
    Vector3 size{1.0f};           // scale of the primitive mesh

    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        f("bone", &SkinnedPart::bone);
        f("primitive", &SkinnedPart::primitive);
        f("localPosition", &SkinnedPart::localPosition);
        f("localEuler", &SkinnedPart::localEuler);
        f("size", &SkinnedPart::size);
    }
};

class SkinnedMeshRenderer : public RendererComponent {
    TANGLET_COMPONENT(SkinnedMeshRenderer)
public:
    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        RendererComponent::DeclareFields(f);
        f("parts", &SkinnedMeshRenderer::_parts);
    }

    const std::vector<SkinnedPart>& Parts() const { return _parts; }
    std::vector<SkinnedPart>& EditParts() { return _parts; }
    void AddPart(const SkinnedPart& part) { _parts.push_back(part); }

    // World matrix of a part's mesh now.
    Matrix4x4 PartMatrix(const SkinnedPart& part) const;
    Bounds GetBounds() const override;
    void Collect(RenderCollector& collector) override;

private:
    std::vector<SkinnedPart> _parts;
};

}  // namespace Engine
