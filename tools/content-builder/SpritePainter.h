#pragma once
// A small vector painter for the interface sprites: shapes given as signed
// distance functions (pixels, negative inside) are filled with analytic
// anti-aliasing and composited front over back. Colours are straight RGBA;
// the result is un-premultiplied, and fully transparent pixels take a chosen
// edge colour so that bilinear sampling leaves no dark fringe.

#include "engine/core/Math.h"
#include "engine/render/Bitmap.h"

#include <functional>
#include <vector>

namespace Tanglet::Content {

using Sdf = std::function<float(Engine::Vector2)>;

namespace Shapes {
float Circle(Engine::Vector2 p, Engine::Vector2 centre, float radius);
// A box with rounded corners: centre, half size, corner radius.
float RoundedBox(Engine::Vector2 p, Engine::Vector2 centre, Engine::Vector2 half, float radius);
// A segment from a to b thickened by radius.
float Capsule(Engine::Vector2 p, Engine::Vector2 a, Engine::Vector2 b, float radius);
// Any simple polygon (either winding).
float Polygon(Engine::Vector2 p, const std::vector<Engine::Vector2>& points);
// A ring of the given thickness around a circle.
float Ring(Engine::Vector2 p, Engine::Vector2 centre, float radius, float thickness);
// A five-pointed star: outer and inner radius, point up.
std::vector<Engine::Vector2> StarPoints(Engine::Vector2 centre, float outer, float inner);
}  // namespace Shapes

class SpritePainter {
public:
    SpritePainter(int width, int height);

    int Width() const { return _width; }
    int Height() const { return _height; }

    void Fill(const Sdf& shape, const Engine::Color& color);
    // A vertical gradient from bottom to top over the sprite's height.
    void FillGradient(const Sdf& shape, const Engine::Color& bottom, const Engine::Color& top);
    // A soft, blurred copy of the shape (blur in pixels) for drop shadows and glows.
    void Soft(const Sdf& shape, const Engine::Color& color, float blur);
    // The shape's outline band of the given width, centred on its edge.
    void Stroke(const Sdf& shape, const Engine::Color& color, float width);
    // Cuts the shape out of everything painted so far.
    void Erase(const Sdf& shape);

    // Straight colours; transparent pixels carry edgeColor's RGB.
    Engine::Bitmap Result(const Engine::Color& edgeColor) const;

private:
    void Over(int index, const Engine::Color& color, float coverage);

    int _width, _height;
    std::vector<Engine::Vector4> _premultiplied;
};

}  // namespace Tanglet::Content
