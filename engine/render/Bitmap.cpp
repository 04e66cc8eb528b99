/*
 * Keeps RGBA8 pixels in one vector, bottom row first, and moves data in and out of it. The
 * constructors set up the rule the rest relies on: the vector holds exactly width times height
 * entries, so a coordinate that passes the bounds check is a valid index y * width + x. Blit works
 * on that layout directly, while WritePng flips it during encoding and hands the finished bytes to
 * AtomicFile.
 */
#include "engine/render/Bitmap.h"

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_STATIC  // libstb exports its own copy
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Engine {

Bitmap::Bitmap(int width, int height, Rgba8 fill)
    : _width(std::max(width, 0)), _height(std::max(height, 0)),
      _pixels(static_cast<size_t>(_width) * static_cast<size_t>(_height), fill) {}

Bitmap::Bitmap(int width, int height, std::vector<Rgba8> pixels)
    : _width(std::max(width, 0)), _height(std::max(height, 0)), _pixels(std::move(pixels)) {
    // Surplus pixels are cut off here; without the resize a short vector would let GetPixel index
    // past its end.
    _pixels.resize(static_cast<size_t>(_width) * static_cast<size_t>(_height));
}

Rgba8 Bitmap::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return {};
    return _pixels[static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)];
}

void Bitmap::SetPixel(int x, int y, Rgba8 c) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    _pixels[static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)] = c;
}

Color Bitmap::GetColor(int x, int y) const {
    const Rgba8 p = GetPixel(x, y);
    return {p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, p.a / 255.0f};
}

void Bitmap::Blit(const Bitmap& src, int sx, int sy, int w, int h, int dx, int dy) {
    // Clip against the source, then against this image.
    if (sx < 0) {
        // A negative source start moves the destination by the same amount: sx = -2, w = 5, dx = 0
        // becomes sx = 0, w = 3, dx = 2, so the remaining pixels land where they would have
        // anyway.
        dx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sy = 0;
    }
    if (dx < 0) {
        sx -= dx;
        w += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        h += dy;
        dy = 0;
    }
    w = std::min({w, src._width - sx, _width - dx});
    h = std::min({h, src._height - sy, _height - dy});
    for (int row = 0; row < h; ++row) {
        const Rgba8* from = &src._pixels[static_cast<size_t>(sy + row) * src._width + sx];
        Rgba8* to = &_pixels[static_cast<size_t>(dy + row) * _width + dx];
        std::copy(from, from + w, to);
    }
}

bool Bitmap::WritePng(const std::string& path) const {
    if (Empty()) {
        Log::Error("Image: cannot write \"{}\": the image is empty", path);
        return false;
    }
    // Encoded in memory and written whole, every byte checked: stb's own file
    // writer would not notice a full disk.
    std::vector<uint8_t> png;
    // The flip flag is a global in stb, so it is cleared again before the error check and neither
    // outcome leaves it on.
    stbi_flip_vertically_on_write(1);
    const int encoded = stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<uint8_t>*>(context);
            const auto* bytes = static_cast<const uint8_t*>(data);
            out->insert(out->end(), bytes, bytes + size);
        },
        &png, _width, _height, 4, _pixels.data(), _width * 4);
    stbi_flip_vertically_on_write(0);
    if (!encoded) {
        Log::Error("Image: cannot write \"{}\": the image could not be encoded", path);
        return false;
    }
    if (const FileResult written = AtomicFile::WriteAllBytes(path, png); !written) {
        Log::Error("Image: cannot write \"{}\": {}", path, written.error);
        return false;
    }
    return true;
}

Rgba8 ToRgba8(const Color& c) {
    // Adding 0.5 before the truncating cast rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. The
    // clamp comes first because converting an out-of-range float to uint8_t is undefined.
    auto q = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

}  // namespace Engine
