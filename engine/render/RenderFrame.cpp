/*
 * Packs lines and particles of a frame into shared arrays, where each strip or batch is a start
 * index and a count. Adding copies the caller's data, so its buffer can be reused at once.
 */
#include "engine/render/RenderFrame.h"

namespace Engine {

void RenderFrame::Clear() {
    // The light is not reset and keeps its values for the next frame.
    cameras.clear();
    items.clear();
    linePoints.clear();
    lines.clear();
    particles.clear();
    particleBatches.clear();
    ui.clear();
    collectingScene = 0;
}

void RenderFrame::AddLine(std::span<const Vector3> points, float width, const Color& color, int layer,
                          bool transparent) {
    if (points.size() < 2) return;
    LineStrip strip;
    // Taken before the points are appended: with 10 stored, a strip of 4 covers 10 to 13.
    strip.firstPoint = static_cast<uint32_t>(linePoints.size());
    strip.pointCount = static_cast<uint32_t>(points.size());
    strip.width = width;
    strip.color = color;
    strip.layer = layer;
    strip.transparent = transparent;
    linePoints.insert(linePoints.end(), points.begin(), points.end());
    strip.scene = collectingScene;
    lines.push_back(strip);
}

void RenderFrame::AddParticles(std::span<const Particle> batch, TextureHandle texture, bool additive, int layer) {
    // An empty batch would only add a draw with nothing in it.
    if (batch.empty()) return;
    ParticleBatch b;
    b.firstParticle = static_cast<uint32_t>(particles.size());
    b.particleCount = static_cast<uint32_t>(batch.size());
    b.texture = texture;
    b.additive = additive;
    b.layer = layer;
    particles.insert(particles.end(), batch.begin(), batch.end());
    b.scene = collectingScene;
    particleBatches.push_back(b);
}

}  // namespace Engine
