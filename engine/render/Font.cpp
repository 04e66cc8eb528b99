/*
 * Turns UTF-8 text into textured quads, rasterising glyphs with stb_truetype into one shared alpha
 * atlas. Load opens the faces in fallback order; Draw and Measure then decode the text, let Layout
 * split it into _lines, and read glyphs through GetGlyph, which fills the cache and the atlas on a
 * miss. Both use the same scratch members, so each call overwrites the previous layout. Sizes are
 * rounded to whole pixels first, since the pixel size is part of the cache key. The renderer is
 * held weakly; once it is gone, newly met glyphs get an advance but no quad.
 */
#include "engine/render/Font.h"

#include "engine/core/Log.h"
#include "engine/render/Utf8.h"

// Static: libstb (pulled in for ImGui) exports its own, possibly older, copy.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {

// The face's file is mapped, not read: the CJK fallback is some 20 MB, of
// which a game touches a few pages, and reading it all would hold up the
// first frame that draws text.
struct Font::Face {
    // Points into either mapping or data. The stbtt_fontinfo below keeps this pointer too, so the
    // bytes must live as long as the face.
    const unsigned char* bytes = nullptr;
    size_t size = 0;
    void* mapping = nullptr;          // the mapped file, or
    std::vector<unsigned char> data;  // its bytes where it cannot be mapped
    stbtt_fontinfo info{};
    std::string path;

    Face() = default;
    // A copy would unmap the same file twice.
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    ~Face() {
        if (mapping) ::munmap(mapping, size);
    }

    bool Open(const std::string& file) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st {};
        // Opening a directory read-only succeeds, so the file type has to be checked separately.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return false;
        }
        size = static_cast<size_t>(st.st_size);
        // mmap refuses a length of zero. An empty file takes the read path instead, opens with
        // size 0 and is turned away by Load's length check.
        if (size > 0) {
            void* m = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (m != MAP_FAILED) {
                mapping = m;
                bytes = static_cast<const unsigned char*>(m);
            }
        }
        if (!mapping) {
            data.resize(size);
            size_t got = 0;
            while (got < size) {
                const ssize_t n = ::read(fd, data.data() + got, size - got);
                if (n <= 0) break;
                got += static_cast<size_t>(n);
            }
            // A read that ends early leaves fewer bytes than fstat promised; size shrinks to what
            // arrived.
            data.resize(got);
            size = got;
            bytes = data.data();
        }
        ::close(fd);
        return true;
    }
};

namespace {

// Pixel sizes are whole numbers so that glyphs can be shared between texts.
int PixelSize(float size) { return std::clamp(static_cast<int>(std::lround(size)), 4, 256); }

}  // namespace

// One bad face fails the whole load. The order of faces is the order in which glyphs are searched,
// and the first face also sets the line metrics.
std::unique_ptr<Font> Font::Load(const std::shared_ptr<Renderer>& renderer, const std::vector<FontFace>& faces) {
    if (!renderer) {
        Log::Error("Font: no renderer to keep the glyph atlas on");
        return nullptr;
    }
    std::vector<std::unique_ptr<Face>> loaded;
    for (const FontFace& f : faces) {
        auto face = std::make_unique<Face>();
        face->path = f.path;
        if (!face->Open(f.path)) {
            Log::Error("Font: cannot open \"{}\"", f.path);
            return nullptr;
        }
        // stb_truetype gets a bare pointer without a length, so very short files are rejected
        // before it parses anything.
        if (face->size < 12) {
            Log::Error("Font: \"{}\" is too short to be a font ({} bytes)", f.path, face->size);
            return nullptr;
        }
        // A negative offset means the index does not exist; a plain font file outside a collection
        // accepts index 0 only.
        const int offset = stbtt_GetFontOffsetForIndex(face->bytes, f.collectionIndex);
        if (offset < 0 || !stbtt_InitFont(&face->info, face->bytes, offset)) {
            Log::Error("Font: \"{}\" is not a TrueType font (face {})", f.path, f.collectionIndex);
            return nullptr;
        }
        loaded.push_back(std::move(face));
    }
    if (loaded.empty()) {
        Log::Error("Font: no faces given");
        return nullptr;
    }
    return std::unique_ptr<Font>(new Font(renderer, std::move(loaded)));
}

std::unique_ptr<Font> Font::LoadDefault(const std::shared_ptr<Renderer>& renderer) {
    return Load(renderer, {{TANGLET_DEFAULT_FONT, 0}, {TANGLET_FALLBACK_FONT, 0}});
}

Font::Font(const std::shared_ptr<Renderer>& renderer, std::vector<std::unique_ptr<Face>> faces)
    : _renderer(renderer), _faces(std::move(faces)) {
    _atlas = renderer->CreateAlphaTexture("FontAtlas", _atlasSize, _atlasSize, true);
}

Font::~Font() {
    if (auto renderer = _renderer.lock()) renderer->DestroyTexture(_atlas);
}

// Glyph index 0 is TrueType's "missing glyph", hence the comparison with zero.
bool Font::HasGlyph(char32_t cp) const {
    for (const auto& f : _faces)
        if (stbtt_FindGlyphIndex(&f->info, static_cast<int>(cp)) != 0) return true;
    return false;
}

// Descent is negative, and the scale makes ascent - descent equal the pixel size, so the result is
// that size plus the scaled gap: with ascent 1900, descent -500, gap 100 and size 24 the scale is
// 0.01 and the height 25. The first face decides alone, so fallback glyphs do not change the line
// spacing.
float Font::LineHeight(float size) const {
    const Face& primary = *_faces.front();
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&primary.info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&primary.info, static_cast<float>(PixelSize(size)));
    return static_cast<float>(ascent - descent + gap) * scale;
}

// The reference points into _glyphs and dies when a later miss clears the full atlas, so callers
// use it before asking for another glyph.
const Font::Glyph& Font::GetGlyph(char32_t cp, int pixelSize) {
    auto key = std::make_pair(cp, pixelSize);
    if (auto it = _glyphs.find(key); it != _glyphs.end()) return it->second;

    // If no face has the code point, index ends as 0 and the first face supplies its missing-glyph
    // shape.
    const Face* face = _faces.front().get();
    int index = 0;
    for (const auto& f : _faces) {
        index = stbtt_FindGlyphIndex(&f->info, static_cast<int>(cp));
        if (index != 0) {
            face = f.get();
            break;
        }
    }
    const float scale = stbtt_ScaleForPixelHeight(&face->info, static_cast<float>(pixelSize));
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&face->info, index, &advance, &bearing);
    Glyph glyph;
    glyph.advance = static_cast<float>(advance) * scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&face->info, index, scale, scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    const std::shared_ptr<Renderer> renderer = _renderer.lock();
    // Blank glyphs such as the space have no box; they are cached with an advance and an empty
    // quad.
    if (w > 0 && h > 0 && renderer) {
        // Glyphs are packed left to right on shelves with a one-pixel gap. At _shelfX = 1000 a
        // glyph 30 wide needs 1031 of 1024, so a new shelf starts above the tallest glyph of the
        // old one.
        if (_shelfX + w + 1 > _atlasSize) {
            _shelfX = 0;
            _shelfY += _shelfHeight + 1;
            _shelfHeight = 0;
        }
        if (_shelfY + h + 1 > _atlasSize) {
            // Full: start over. Quads already handed out this frame go stale,
            // which shows for one frame at most.
            Log::Warning("Font: glyph atlas full at {} glyphs; cleared", _glyphs.size());
            _glyphs.clear();
            _shelfX = _shelfY = _shelfHeight = 0;
            // Uploads cover just the glyph's own rectangle, so without zeroing, old pixels would
            // remain in the gaps between new glyphs.
            const std::vector<uint8_t> clear(static_cast<size_t>(_atlasSize) * static_cast<size_t>(_atlasSize), 0);
            renderer->UpdateAlphaTexture(_atlas, clear.data(), _atlasSize, _atlasSize, 0, 0);
        }
        const size_t width = static_cast<size_t>(w);
        std::vector<unsigned char> bitmap(width * static_cast<size_t>(h));
        stbtt_MakeGlyphBitmap(&face->info, bitmap.data(), w, h, w, scale, scale, index);
        // stb's rows run top-down; the atlas keeps the engine's bottom-up
        // rows. Only the glyph goes up: the GPU holds the atlas, no CPU copy.
        std::vector<unsigned char> rows(bitmap.size());
        for (int r = 0; r < h; ++r)
            std::copy_n(bitmap.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(r) * width), w,
                        rows.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(h - 1 - r) * width));
        renderer->UpdateAlphaTexture(_atlas, rows.data(), w, h, _shelfX, _shelfY);
        const float inv = 1.0f / static_cast<float>(_atlasSize);
        glyph.uv0 = {static_cast<float>(_shelfX) * inv, static_cast<float>(_shelfY) * inv};
        glyph.uv1 = {static_cast<float>(_shelfX + w) * inv, static_cast<float>(_shelfY + h) * inv};
        // stb's box has y pointing down from the baseline: y0 = -20, y1 = 5 becomes a quad
        // starting at -5 with height 25, reaching 20 above the baseline.
        glyph.quad = {static_cast<float>(x0), static_cast<float>(-y1), static_cast<float>(w), static_cast<float>(h)};
        _shelfX += w + 1;
        _shelfHeight = std::max(_shelfHeight, h);
    }
    return _glyphs.emplace(key, glyph).first->second;
}

// Entries past _lineCount are leftovers kept for their string storage, so a reused line must be
// reset here.
Font::Line& Font::AddLine() {
    if (_lineCount == _lines.size()) _lines.emplace_back();
    Line& line = _lines[_lineCount++];
    line.text.clear();
    line.width = 0;
    return line;
}

// A maxWidth of 0 or less turns wrapping off. There is at least one line even for empty text, and
// a trailing newline adds an empty one.
void Font::Layout(const std::u32string& text, int pixelSize, float maxWidth) {
    _lineCount = 0;
    AddLine();
    size_t lastSpace = std::u32string::npos;  // in the current line's text
    for (char32_t cp : text) {
        if (cp == U'\n') {
            AddLine();
            lastSpace = std::u32string::npos;
            continue;
        }
        if (cp == U'\r') continue;
        const float advance = GetGlyph(cp, pixelSize).advance;
        const size_t current = _lineCount - 1;
        // Spaces may hang over the edge instead of starting a line, and a line takes at least one
        // character however narrow the box is. With advances of 10 and maxWidth 50, "ab cdef"
        // overflows at "e": the line keeps "ab", "cd" moves down, and "e" follows it.
        if (maxWidth > 0 && _lines[current].width + advance > maxWidth && !_lines[current].text.empty() && cp != U' ') {
            // Break at the last space when there is one (Latin), else here (CJK).
            Line& next = AddLine();  // may move _lines: index from here on
            Line& line = _lines[current];
            if (lastSpace != std::u32string::npos) {
                next.text.assign(line.text, lastSpace + 1);
                line.text.resize(lastSpace);
            }
            // The space at the break belongs to neither line, so both widths are summed afresh;
            // otherwise it would shift centred and right-aligned text.
            line.width = 0;
            for (char32_t c : line.text) line.width += GetGlyph(c, pixelSize).advance;
            for (char32_t c : next.text) next.width += GetGlyph(c, pixelSize).advance;
            // The old index referred to the previous line, and the moved tail contains no space.
            lastSpace = std::u32string::npos;
        }
        Line& line = _lines[_lineCount - 1];
        if (cp == U' ') lastSpace = line.text.size();
        line.text.push_back(cp);
        line.width += advance;
    }
}

Vector2 Font::Measure(std::string_view utf8, float size) {
    const int px = PixelSize(size);
    Utf8::DecodeInto(utf8, _decoded);
    Layout(_decoded, px, 0.0f);
    float width = 0;
    for (size_t i = 0; i < _lineCount; ++i) width = std::max(width, _lines[i].width);
    return {width, LineHeight(size) * static_cast<float>(_lineCount)};
}

void Font::Draw(UiDrawList& list, std::string_view utf8, const Rect& box, const TextStyle& style) {
    const int px = PixelSize(style.size);
    Utf8::DecodeInto(utf8, _decoded);
    Layout(_decoded, px, style.wrap ? box.width : 0.0f);
    const Face& primary = *_faces.front();
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&primary.info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&primary.info, static_cast<float>(px));
    const float lineHeight = static_cast<float>(ascent - descent + gap) * scale;
    const float blockHeight = lineHeight * static_cast<float>(_lineCount);
    const int a = static_cast<int>(style.alignment);
    // The enum runs row by row in threes: MiddleRight is 5, giving column 2 and row 1.
    const int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    float top = box.y + box.height;
    // y points up, so top is the block's upper edge: a block of 40 in a box of 100 at y = 0 starts
    // at 70 and ends at 30.
    if (row == 1) top = box.y + (box.height + blockHeight) * 0.5f;
    if (row == 2) top = box.y + blockHeight;

    list.SetState(_atlas);
    for (size_t i = 0; i < _lineCount; ++i) {
        const Line& line = _lines[i];
        float x = box.x;
        if (column == 1) x = box.x + (box.width - line.width) * 0.5f;
        if (column == 2) x = box.x + box.width - line.width;
        // Baseline and line start snap to whole pixels to keep the glyph bitmaps on the pixel
        // grid; advances within the line stay fractional.
        const float baseline = std::round(top - static_cast<float>(ascent) * scale - lineHeight * static_cast<float>(i));
        x = std::round(x);
        for (char32_t cp : line.text) {
            const Glyph& g = GetGlyph(cp, px);
            if (g.quad.width > 0)
                list.AddQuad({x + g.quad.x, baseline + g.quad.y, g.quad.width, g.quad.height}, g.uv0, g.uv1, style.color);
            x += g.advance;
        }
    }
}

}  // namespace Engine
