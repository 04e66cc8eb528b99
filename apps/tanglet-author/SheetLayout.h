#pragma once
// Where the contact sheet of a level table puts things, in pixels of the
// sheet with the bottom-left origin of Engine::Bitmap: a title band across the
// top, then the tiles row by row from the top left, at most kMaxColumns to a
// row. A tile is a label band over the start and the goal picture of one
// level, side by side; pictures keep the screen's aspect at kPoseHeight.

#include <algorithm>
#include <cmath>

namespace Tanglet::Author {

struct SheetRect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct SheetLayout {
    static constexpr int kMaxColumns = 5;
    static constexpr int kPoseHeight = 384;
    static constexpr int kMargin = 12;  // around tiles
    static constexpr int kGap = 6;      // between a tile's two pictures
    static constexpr int kLabelHeight = 56;
    static constexpr int kTitleHeight = 44;

    int tiles = 0, columns = 1, rows = 0;
    int poseWidth = 216;

    static SheetLayout For(int tiles, int screenWidth, int screenHeight) {
        SheetLayout l;
        l.tiles = std::max(tiles, 0);
        l.columns = std::clamp(l.tiles, 1, kMaxColumns);
        l.rows = (l.tiles + l.columns - 1) / l.columns;
        if (screenWidth > 0 && screenHeight > 0)
            l.poseWidth = std::max(1, int(std::lround(double(kPoseHeight) * screenWidth / screenHeight)));
        return l;
    }

    int TileWidth() const { return 2 * poseWidth + kGap; }
    int TileHeight() const { return kLabelHeight + kPoseHeight; }
    int Width() const { return kMargin + columns * (TileWidth() + kMargin); }
    int Height() const { return kTitleHeight + kMargin + rows * (TileHeight() + kMargin); }

    SheetRect Title() const { return {0, Height() - kTitleHeight, Width(), kTitleHeight}; }
    SheetRect Tile(int i) const {
        const int top = Height() - kTitleHeight - kMargin - (i / columns) * (TileHeight() + kMargin);
        return {kMargin + (i % columns) * (TileWidth() + kMargin), top - TileHeight(), TileWidth(), TileHeight()};
    }
    SheetRect Label(int i) const {
        const SheetRect t = Tile(i);
        return {t.x, t.y + kPoseHeight, t.width, kLabelHeight};
    }
    SheetRect Start(int i) const {
        const SheetRect t = Tile(i);
        return {t.x, t.y, poseWidth, kPoseHeight};
    }
    SheetRect Goal(int i) const {
        const SheetRect t = Tile(i);
        return {t.x + poseWidth + kGap, t.y, poseWidth, kPoseHeight};
    }
};

}  // namespace Tanglet::Author
