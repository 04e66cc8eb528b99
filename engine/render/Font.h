#pragma once
// TrueType text through a glyph atlas. A font is a chain of faces: a glyph
// missing from one comes from the next (Latin first, then CJK). Glyphs are
// rasterised on first use at the pixel size asked for and kept.
//
// GPU resources follow one rule across the engine (Texture2D, RenderTexture,
// Font, the developer overlay, the UI's caches): their holder keeps the
// renderer they live on weakly, frees them only while that renderer still
// exists, and makes them anew when handed a different renderer. A renderer
// is replaced when the program opens its window; its resources go with it.

#include "engine/core/StoredEnum.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiDrawList.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct FontFace {
    std::string path;
    int collectionIndex = 0;  // face inside a .ttc collection
};

enum class TextAlignment : int32_t {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
TANGLET_STORED_ENUM(TextAlignment, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                    LowerCenter, LowerRight)

struct TextStyle {
    float size = 40.0f;  // pixel height of a line's em
    Color color = Color::White();
    TextAlignment alignment = TextAlignment::UpperLeft;
    bool wrap = true;  // break lines that would leave the box
};

class Font {
public:
    // Null, with a logged error naming the file, when a face cannot be read.
    // The atlas lives on `renderer`; once that renderer is gone the font
    // draws nothing (its quads name a texture nobody has) and frees nothing.
    static std::unique_ptr<Font> Load(const std::shared_ptr<Renderer>& renderer, const std::vector<FontFace>& faces);
    // DejaVu Sans with Noto Sans CJK behind it.
    static std::unique_ptr<Font> LoadDefault(const std::shared_ptr<Renderer>& renderer);
    ~Font();

    // Lays the text out inside box (screen pixels) and appends its quads.
    void Draw(UiDrawList& list, std::string_view utf8, const Rect& box, const TextStyle& style);
    // Width and height the text takes laid out without a box.
    Vector2 Measure(std::string_view utf8, float size);
    // Whether some face has a glyph for the code point.
    bool HasGlyph(char32_t codePoint) const;
    TextureHandle Atlas() const { return _atlas; }
    // Whether the font's atlas lives on this renderer.
    bool BelongsTo(const Renderer* renderer) const { return renderer && _renderer.lock().get() == renderer; }
    float LineHeight(float size) const;

private:
    struct Face;
    struct Glyph {
        Rect quad;  // relative to the pen on the baseline, y up, pixels
        Vector2 uv0, uv1;
        float advance = 0;
    };
    struct Line {
        std::u32string text;
        float width = 0;
    };
    Font(const std::shared_ptr<Renderer>& renderer, std::vector<std::unique_ptr<Face>> faces);
    const Glyph& GetGlyph(char32_t cp, int pixelSize);
    // Lays text out into the first LineCount() entries of _lines, whose
    // strings keep their storage from one text to the next.
    void Layout(const std::u32string& text, int pixelSize, float maxWidth);
    Line& AddLine();

    std::weak_ptr<Renderer> _renderer;
    std::vector<std::unique_ptr<Face>> _faces;
    TextureHandle _atlas;
    int _atlasSize = 1024;
    int _shelfX = 0, _shelfY = 0, _shelfHeight = 0;
    std::map<std::pair<char32_t, int>, Glyph> _glyphs;
    // Scratch of Draw and Measure: every text of the interface is laid out
    // again each frame, and that must not take from the heap.
    std::u32string _decoded;
    std::vector<Line> _lines;
    size_t _lineCount = 0;
};

}  // namespace Engine
