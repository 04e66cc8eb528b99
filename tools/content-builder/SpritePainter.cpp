/*
 * Rasterises shapes given as distance functions into a buffer of premultiplied colour, one Vector4
 * per pixel, with row 0 at the bottom. Each paint call samples its shape at the pixel centres,
 * turns the distance into coverage and blends over what is already there, so calls must run back
 * to front. Result divides the alpha out again and rounds to bytes, leaving the buffer as it was.
 */
#include "tools/content-builder/SpritePainter.h"

#include <algorithm>
#include <cmath>

namespace Tanglet::Content {

using Engine::Color;
using Engine::Vector2;
using Engine::Vector4;

namespace Shapes {

float Circle(Vector2 p, Vector2 centre, float radius) { return glm::length(p - centre) - radius; }

float RoundedBox(Vector2 p, Vector2 centre, Vector2 half, float radius) {
    // half is the outer half size, corners included: q is measured from the smaller box left once
    // radius is taken off, so radius should not exceed the smaller half.
    const Vector2 q = glm::abs(p - centre) - half + Vector2(radius);
    return glm::length(glm::max(q, Vector2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float Capsule(Vector2 p, Vector2 a, Vector2 b, float radius) {
    const Vector2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - radius;
}

float Polygon(Vector2 p, const std::vector<Vector2>& v) {
    // Distances stay squared until the return; v must hold at least one point.
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vector2 e = v[j] - v[i];
        const Vector2 w = p - v[i];
        const Vector2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        // s flips for each edge that a horizontal ray from p crosses, so an odd count ends
        // negative, inside. The half-open y test keeps a shared vertex from counting twice.
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

float Ring(Vector2 p, Vector2 centre, float radius, float thickness) {
    return std::fabs(glm::length(p - centre) - radius) - thickness * 0.5f;
}

std::vector<Vector2> StarPoints(Vector2 centre, float outer, float inner) {
    std::vector<Vector2> points;
    for (int i = 0; i < 10; ++i) {
        const float angle = glm::radians(90.0f + 36.0f * static_cast<float>(i));
        const float r = i % 2 == 0 ? outer : inner;
        points.push_back(centre + r * Vector2(std::cos(angle), std::sin(angle)));
    }
    return points;
}

}  // namespace Shapes

namespace {
// An edge through the pixel's centre gives 0.5; a distance of -0.5 or less gives full cover.
float Coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }
}  // namespace

SpritePainter::SpritePainter(int width, int height)
    : _width(width), _height(height), _premultiplied(static_cast<size_t>(width * height), Vector4(0.0f)) {}

void SpritePainter::Over(int index, const Color& color, float coverage) {
    const float a = color.a * coverage;
    if (a <= 0.0f) return;
    Vector4& dst = _premultiplied[static_cast<size_t>(index)];
    // Half cover of opaque white over an empty pixel stores 0.5 in all four channels, which Result
    // turns back into white at half alpha.
    dst = Vector4(color.r * a, color.g * a, color.b * a, a) + dst * (1.0f - a);
}

void SpritePainter::Fill(const Sdf& shape, const Color& color) { FillGradient(shape, color, color); }

void SpritePainter::FillGradient(const Sdf& shape, const Color& bottom, const Color& top) {
    for (int y = 0; y < _height; ++y) {
        const float t = (static_cast<float>(y) + 0.5f) / static_cast<float>(_height);
        const Color c{bottom.r + (top.r - bottom.r) * t, bottom.g + (top.g - bottom.g) * t,
                      bottom.b + (top.b - bottom.b) * t, bottom.a + (top.a - bottom.a) * t};
        for (int x = 0; x < _width; ++x) {
            const float d = shape({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
            Over(y * _width + x, c, Coverage(d));
        }
    }
}

void SpritePainter::Soft(const Sdf& shape, const Color& color, float blur) {
    for (int y = 0; y < _height; ++y)
        for (int x = 0; x < _width; ++x) {
            const float d = shape({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
            // The ramp is blur pixels wide, centred on the edge: with blur 10 it runs from full at
            // -5 through half at 0 to nothing at +5. blur must not be zero.
            const float t = std::clamp(0.5f - d / blur, 0.0f, 1.0f);
            Over(y * _width + x, color, t * t * (3.0f - 2.0f * t));
        }
}

void SpritePainter::Stroke(const Sdf& shape, const Color& color, float width) {
    Fill([&](Vector2 p) { return std::fabs(shape(p)) - width * 0.5f; }, color);
}

void SpritePainter::Erase(const Sdf& shape) {
    for (int y = 0; y < _height; ++y)
        for (int x = 0; x < _width; ++x) {
            const float keep = 1.0f - Coverage(shape({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}));
            // Scaling all four channels lowers the alpha without shifting the colour.
            _premultiplied[static_cast<size_t>(y * _width + x)] *= keep;
        }
}

Engine::Bitmap SpritePainter::Result(const Color& edgeColor) const {
    Engine::Bitmap image(_width, _height);
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (int y = 0; y < _height; ++y)
        for (int x = 0; x < _width; ++x) {
            const Vector4 p = _premultiplied[static_cast<size_t>(y * _width + x)];
            const uint8_t a = byte(p.a);
            // Testing the rounded byte also keeps the divisions below away from a zero alpha.
            if (a == 0) {
                image.SetPixel(x, y, {byte(edgeColor.r), byte(edgeColor.g), byte(edgeColor.b), 0});
                continue;
            }
            image.SetPixel(x, y, {byte(p.r / p.a), byte(p.g / p.a), byte(p.b / p.a), a});
        }
    return image;
}

}  // namespace Tanglet::Content
