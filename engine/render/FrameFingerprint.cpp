/*
 * Reduces a frame to a 64-bit number, so that two frames can be compared without keeping either.
 * Light, cameras, items, lines, particles and interface lists are fed in a fixed order to one
 * running hash, so the same content in another order gives another result. Meshes and textures
 * count by handle id alone: new pixels under an old id leave the number unchanged.
 */
#include "engine/render/FrameFingerprint.h"

#include <type_traits>

namespace Engine {

namespace {

// FNV-1a over the bytes of values without padding.
class Hasher {
public:
    void Bytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            // The byte goes in before the multiplication, which is what makes this FNV-1a and
            // spreads each byte over the higher bits.
            _hash ^= bytes[i];
            _hash *= 1099511628211ull;
        }
    }
    template <class T>
    void Value(const T& value) {
        static_assert(std::has_unique_object_representations_v<T> || std::is_floating_point_v<T> ||
                          std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Color> ||
                          std::is_same_v<T, Quaternion> || std::is_same_v<T, Matrix4x4> || std::is_same_v<T, Rect>,
                      "only values without padding are hashed as bytes");
        // Floats are compared by their bits, so 0.0 and -0.0 hash differently.
        Bytes(&value, sizeof(T));
    }
    template <class T>
    void Span(const std::vector<T>& values) {
        // The length goes first, so elements moving from the end of one array to the start of the
        // next still change the result.
        Value(values.size());
        if (!values.empty()) Bytes(values.data(), values.size() * sizeof(T));
    }
    uint64_t Result() const { return _hash; }

private:
    uint64_t _hash = 1469598103934665603ull;
};

// Field by field, because padding between the members could hold arbitrary bytes and make equal
// materials differ.
void Add(Hasher& h, const DrawMaterial& m) {
    h.Value(m.shader);
    h.Value(m.color);
    h.Value(m.mainTexture.id);
    h.Value(uint8_t(m.shadowCasterPass));
    h.Value(uint8_t(m.outlinePass));
    h.Value(uint8_t(m.receiveShadows));
    h.Value(m.outlineColor);
    h.Value(m.outlineWidth);
}

}  // namespace

uint64_t FrameFingerprint(const RenderFrame& frame) {
    // Span() hashes whole arrays without checking their element type for padding, so the sizes are
    // checked here. Adding a field to one of these types stops the build until the sum, and the
    // hashing where it goes by field, is brought up to date.
    static_assert(sizeof(UiVertex) == 2 * sizeof(Vector2) + sizeof(Rgba8), "UiVertex has no padding");
    static_assert(sizeof(UiDrawCommand) == sizeof(uint32_t) * 3 + sizeof(Rect), "UiDrawCommand has no padding");
    static_assert(sizeof(Particle) == sizeof(Vector3) + 4 + sizeof(Color), "Particle has no padding");
    Hasher h;
    const DirectionalLight& light = frame.light;
    h.Value(light.direction);
    h.Value(light.color);
    h.Value(light.intensity);
    h.Value(light.ambient);
    h.Value(light.shadowStrength);
    h.Value(uint8_t(light.shadows));
    h.Value(frame.cameras.size());
    for (const CameraView& c : frame.cameras) {
        h.Value(c.parameters.position);
        h.Value(c.parameters.rotation);
        h.Value(c.parameters.fieldOfView);
        h.Value(c.parameters.nearClip);
        h.Value(c.parameters.farClip);
        h.Value(c.parameters.pixelRect);
        h.Value(c.clearColor);
        h.Value(c.clear);
        h.Value(c.target.id);
        h.Value(c.cullingMask);
        h.Value(c.scene);
    }
    h.Value(frame.items.size());
    for (const DrawItem& item : frame.items) {
        h.Value(item.mesh.id);
        Add(h, item.material);
        h.Value(item.world);
        h.Value(item.layer);
        h.Value(uint8_t(item.castShadows));
        h.Value(item.scene);
    }
    h.Span(frame.linePoints);
    for (const LineStrip& line : frame.lines) {
        h.Value(line.firstPoint);
        h.Value(line.pointCount);
        h.Value(line.width);
        h.Value(line.color);
        h.Value(line.layer);
        h.Value(uint8_t(line.transparent));
        h.Value(line.scene);
    }
    h.Span(frame.particles);
    h.Value(frame.particleBatches.size());
    for (const ParticleBatch& batch : frame.particleBatches) {
        h.Value(batch.firstParticle);
        h.Value(batch.particleCount);
        h.Value(batch.texture.id);
        h.Value(uint8_t(batch.additive));
        h.Value(batch.layer);
    }
    h.Value(frame.ui.size());
    for (const UiDrawList* list : frame.ui) {
        // A null entry adds no content but is still counted in the size above.
        if (!list) continue;
        h.Span(list->Vertices());
        h.Span(list->Indices());
        // The commands matter as well as the geometry: the same vertices under another texture or
        // clip rectangle draw a different picture.
        for (const UiDrawCommand& command : list->Commands()) {
            h.Value(command.texture.id);
            h.Value(command.clipRect);
            h.Value(command.firstIndex);
            h.Value(command.indexCount);
        }
    }
    return h.Result();
}

}  // namespace Engine
