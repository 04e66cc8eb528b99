// What every renderer can do through its RGBA textures.

#include "engine/render/Renderer.h"

namespace Engine {

TextureHandle Renderer::CreateAlphaTexture(const std::string& name, int width, int height, bool smooth) {
    // A size of zero or less goes on as an empty bitmap, so CreateTexture decides the result.
    if (width <= 0 || height <= 0) return CreateTexture(name, Bitmap(), smooth);  // logs why
    // White even where transparent, so smooth sampling at a glyph's edge blends alpha alone and
    // does not darken the colour.
    return CreateTexture(name, Bitmap(width, height, {255, 255, 255, 0}), smooth);
}

bool Renderer::UpdateAlphaTexture(TextureHandle texture, const uint8_t* coverage, int width, int height, int x, int y) {
    Bitmap block(width, height);
    // Rows are tightly packed, so coverage must hold width * height bytes: at width 4, row 2,
    // column 1 reads byte 9.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            block.SetPixel(column, row,
                           {255, 255, 255, coverage[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)]});
    return UpdateTexture(texture, block, x, y);
}

}  // namespace Engine
