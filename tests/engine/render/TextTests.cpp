/*
 * Checks the path from UTF-8 bytes to glyphs on screen. Decoding and encoding are tested alone,
 * while the font tests either render text and count bright pixels or inspect the vertices that
 * Draw appends to a UiDrawList. The vertex checks need no Render call, because layout is finished
 * once Draw returns. The font is created after the renderer and released before it.
 */
#include "HeadlessContext.h"

#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/Utf8.h"

namespace Engine {
namespace {

TEST(Utf8, DecodesValidTextAndReplacesBrokenBytes) {
    struct Case {
        std::string text;
        std::u32string expected;
    };
    // Each byte of a broken sequence becomes its own U+FFFD, so the surrogate yields three. For a
    // valid case, E3 81 93 carries the bits 0011, 000001 and 010011, which make 0x3053. C0 AF
    // would carry 0x2F, but that value fits in a single byte and is refused.
    const Case cases[] = {
        {"Abc", U"Abc"},
        {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},
        {"\xE3\x81\x93\xE3\x82\x93", U"\u3053\u3093"},  // こん
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"a\xFFz", U"a\uFFFDz"},                  // stray byte
        {"\xE3\x81", U"\uFFFD\uFFFD"},            // cut short
        {"\xC0\xAF", U"\uFFFD\uFFFD"},            // overlong '/'
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utf8::Decode(c.text), c.expected);
    }
    EXPECT_EQ(Utf8::Encode(U"\u00E9\u3053\U0001F600x"), "\xC3\xA9\xE3\x81\x93\xF0\x9F\x98\x80x");
}

class TextTest : public Testing::HeadlessRenderTest {
protected:
    void SetUp() override {
        HeadlessRenderTest::SetUp();
        font = Font::LoadDefault(renderer);
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override {
        font.reset();  // its atlas lives in the renderer
        HeadlessRenderTest::TearDown();
    }
    // Pixels of the box that differ from the black background after drawing the text.
    int Coverage(std::string_view text, const Rect& box) {
        UiDrawList list;
        TextStyle style;
        style.size = 32;
        font->Draw(list, text, box, style);
        RenderFrame frame;
        CameraView clearOnly;
        clearOnly.clearColor = Color::Black();
        frame.cameras.push_back(clearOnly);
        frame.ui.push_back(&list);
        renderer->Render(frame);
        const Bitmap image = renderer->ReadTarget();
        int lit = 0;
        // Only pixels with red above 128 count, so faint glyph edges are left out. The box is used
        // directly as image coordinates, which needs full render scale and a box inside the
        // screen.
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y)
            for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.width); ++x)
                lit += image.GetPixel(x, y).r > 128 ? 1 : 0;
        return lit;
    }
    static Rect VertexBounds(const UiDrawList& list) {
        // The extreme start values let the first vertex set both corners. An empty list would keep
        // them and give a width and height of -2e9.
        Vector2 mn(1e9f), mx(-1e9f);
        for (const UiVertex& v : list.Vertices()) {
            mn = glm::min(mn, v.position);
            mx = glm::max(mx, v.position);
        }
        return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
    }
    std::unique_ptr<Font> font;
};

TEST_F(TextTest, LatinJapaneseAndChineseGlyphsRender) {
    const Rect box{10, 300, 250, 60};
    for (const char* text : {"Tanglet", "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF",  // こんにちは
                             "\xE4\xBD\xA0\xE5\xA5\xBD"}) {                                              // 你好
        SCOPED_TRACE(text);
        // The box holds 250 x 60 = 15000 pixels, so 40 only asks that something visible was drawn,
        // not that the shapes are right.
        EXPECT_GT(Coverage(text, box), 40);
    }
    EXPECT_TRUE(font->HasGlyph(U'A'));
    EXPECT_TRUE(font->HasGlyph(U'\u3042'));  // あ, from the fallback face
    EXPECT_TRUE(font->HasGlyph(U'\u4E2D'));  // 中
    EXPECT_EQ(Coverage("   ", box), 0);
}

TEST_F(TextTest, AlignmentAndWrappingPlaceTheGlyphs) {
    const Rect box{0, 0, 200, 100};
    UiDrawList centred;
    TextStyle style;
    style.size = 24;
    style.alignment = TextAlignment::MiddleCenter;
    font->Draw(centred, "Mid", box, style);
    const Rect c = VertexBounds(centred);
    EXPECT_NEAR(c.x + c.width * 0.5f, 100.0f, 3.0f);
    // The box's middle is (100, 50). The measured bounds are those of the glyph quads and not of
    // the whole line, so the vertical tolerance is wider.
    EXPECT_NEAR(c.y + c.height * 0.5f, 50.0f, 6.0f);

    UiDrawList right;
    style.alignment = TextAlignment::LowerRight;
    font->Draw(right, "End", box, style);
    const Rect r = VertexBounds(right);
    EXPECT_NEAR(r.x + r.width, 200.0f, 3.0f);
    // Y grows upward, so text at the lower edge has a small y.
    EXPECT_LT(r.y, 20.0f);

    // Too wide for one line: breaks at spaces, and CJK anywhere.
    for (const char* text : {"one two three four five six",
                             "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A"
                             "\xE3\x81\x8B\xE3\x81\x8D\xE3\x81\x8F\xE3\x81\x91\xE3\x81\x93"}) {
        SCOPED_TRACE(text);
        UiDrawList wrapped;
        TextStyle narrow;
        narrow.size = 24;
        font->Draw(wrapped, text, {0, 0, 90, 400}, narrow);
        const Rect w = VertexBounds(wrapped);
        EXPECT_LE(w.width, 92.0f);
        // More than one and a half line heights can only be reached with at least two lines. The
        // width may pass the 90 limit by 2 pixels.
        EXPECT_GT(w.height, font->LineHeight(24) * 1.5f);
    }
    EXPECT_NEAR(font->Measure("a\nb\nc", 24).y, font->LineHeight(24) * 3, 1e-3f);
}

// The font lays every text out in buffers it keeps: a text after a longer,
// wrapped one comes out exactly as from a font that never saw the first.
TEST_F(TextTest, ATextLaysOutTheSameWhateverCameBefore) {
    auto fresh = Font::LoadDefault(renderer);
    ASSERT_NE(fresh, nullptr);
    TextStyle style;
    style.size = 24;
    const Rect box{0, 0, 90, 400};
    UiDrawList before, after, alone;
    font->Draw(before, "one two three four five six", box, style);
    // This text is shorter and has its own line break, so leftover glyphs or line ends from the
    // wrapped text would show up as a different vertex count or position.
    font->Draw(after, "Hi\nyou", box, style);
    fresh->Draw(alone, "Hi\nyou", box, style);
    // Equal sizes are asserted first because the loop indexes both lists with one counter.
    ASSERT_EQ(after.Vertices().size(), alone.Vertices().size());
    for (size_t i = 0; i < after.Vertices().size(); ++i)
        EXPECT_EQ(after.Vertices()[i].position, alone.Vertices()[i].position) << "vertex " << i;
    EXPECT_EQ(font->Measure("Hi\nyou", 24), fresh->Measure("Hi\nyou", 24));
}

TEST_F(TextTest, AMissingFontFileIsNamedInTheError) {
    LogCapture log;
    Log::SetEcho(false);
    EXPECT_EQ(Font::Load(renderer, {{"/nonexistent/Nope.ttf", 0}}), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "/nonexistent/Nope.ttf"));
    EXPECT_EQ(Font::Load(renderer, {{TANGLET_TEST_DATA_DIR, 0}}), nullptr);
    Log::SetEcho(true);
}

}  // namespace
}  // namespace Engine
