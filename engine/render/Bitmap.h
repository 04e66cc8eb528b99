#pragma once
// An RGBA8 pixel block with the engine's bottom-left origin: row 0 is the
// bottom row. Used for texture data, read-backs and screenshots.

#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(Rgba8, Rgba8) = default;
};

class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height, Rgba8 fill = {});
    // Takes width x height pixels, bottom row first (fewer: the rest transparent).
    Bitmap(int width, int height, std::vector<Rgba8> pixels);

    int Width() const { return _width; }
    int Height() const { return _height; }
    bool Empty() const { return _width == 0 || _height == 0; }
    // x from the left, y from the bottom; outside reads transparent black.
    Rgba8 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Rgba8 c);
    Color GetColor(int x, int y) const;
    // Copies src's (sx, sy, w, h) to (dx, dy), clipped to both images.
    void Blit(const Bitmap& src, int sx, int sy, int w, int h, int dx, int dy);
    std::vector<Rgba8>& Pixels() { return _pixels; }
    const std::vector<Rgba8>& Pixels() const { return _pixels; }

    // PNG, top row first as viewers expect. False (and a logged error naming
    // the file) when it cannot be written.
    bool WritePng(const std::string& path) const;

private:
    int _width = 0, _height = 0;
    std::vector<Rgba8> _pixels;
};

Rgba8 ToRgba8(const Color& c);

}  // namespace Engine
