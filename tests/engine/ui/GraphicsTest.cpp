/*
 * Checks what UI graphics put into a canvas's draw list: vertices, texture coordinates, colours
 * and textures. The fill tests call the polygon builder directly and measure its result as a
 * triangle fan. The others build objects under one canvas, run a frame through Render or the
 * runtime, and read the list afterwards, so a changed property shows there only after another
 * frame. With one quad per image or glyph, a vertex count tells how many were drawn, and list
 * order tells which lies on top.
 */
#include "UiTestSupport.h"

#include "engine/render/Font.h"
#include "engine/render/RenderFrame.h"
#include "engine/tween/TweenManager.h"
#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"

#include <filesystem>

using namespace UiTest;

namespace {

// Area of a triangle fan.
float FanArea(const std::vector<Vector2>& fan) {
    float area = 0;
    // Writing the bound as i + 1 < size keeps an empty fan from wrapping the unsigned count, so
    // fewer than three points give an area of 0.
    for (size_t i = 1; i + 1 < fan.size(); ++i) {
        const Vector2 a = fan[i] - fan[0], b = fan[i + 1] - fan[0];
        // Half the cross product of two edges is the triangle's area; the absolute value makes the
        // winding irrelevant. The sum is right for shapes whose outline is fully visible from the
        // first point.
        area += std::abs(a.x * b.y - a.y * b.x) * 0.5f;
    }
    return area;
}

Vector2 FanCentroid(const std::vector<Vector2>& fan) {
    Vector2 sum{0.0f};
    float total = 0;
    for (size_t i = 1; i + 1 < fan.size(); ++i) {
        const Vector2 a = fan[i] - fan[0], b = fan[i + 1] - fan[0];
        const float area = std::abs(a.x * b.y - a.y * b.x) * 0.5f;
        // A triangle's centroid is the mean of its corners. Weighting by area keeps the result
        // independent of how the shape is cut into triangles.
        sum += (fan[0] + fan[i] + fan[i + 1]) / 3.0f * area;
        total += area;
    }
    // An empty fan has no area to divide by.
    return total > 0 ? sum / total : Vector2{0.0f};
}

// One fill setting and the shape it should leave. Area and centroid together tell apart fills of
// equal size on different sides, without fixing the number or order of points.
struct FillCase {
    const char* name;
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float areaFraction;  // of a 100 x 100 square centred on the origin
    Vector2 centroid;    // where the filled part's middle lies
};

class FillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillTest, FilledPartHasTheExpectedAreaAndPlace) {
    const FillCase c = GetParam();
    std::vector<Vector2> fan;
    BuildFillPolygon({-50, -50, 100, 100}, c.method, c.origin, c.amount, c.clockwise, fan);
    EXPECT_NEAR(FanArea(fan), c.areaFraction * 10000.0f, 1.0f);
    // An empty fill has no middle to compare.
    if (c.areaFraction > 0) {
        const Vector2 centroid = FanCentroid(fan);
        EXPECT_NEAR(centroid.x, c.centroid.x, 0.5f);
        EXPECT_NEAR(centroid.y, c.centroid.y, 0.5f);
    }
    // Area and centroid could both match while single points stick out, so each point is also held
    // to the square, with a little room for rounding.
    for (const Vector2& p : fan) {
        EXPECT_GE(p.x, -50.001f);
        EXPECT_LE(p.x, 50.001f);
        EXPECT_GE(p.y, -50.001f);
        EXPECT_LE(p.y, 50.001f);
    }
}

// Centroids follow from geometry, with y pointing up. A quarter from the left is the strip -50 to
// -25, middle -37.5. The radial eighth is the triangle (0, 0), (0, -50), (-50, -50), whose mean is
// (-50/3, -100/3). Three quarters is the square without its bottom-right quarter: -2500 * (25,
// -25) / 7500 = (-25/3, 25/3). The last argument names each case in the test output; GoogleTest
// needs those names unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Methods, FillTest,
    ::testing::Values(
        FillCase{"HorizontalFromLeft", FillMethod::Horizontal, FillOrigin::Left, true, 0.25f, 0.25f, {-37.5f, 0}},
        FillCase{"HorizontalFromRight", FillMethod::Horizontal, FillOrigin::Right, true, 0.25f, 0.25f, {37.5f, 0}},
        FillCase{"VerticalFromTop", FillMethod::Vertical, FillOrigin::Top, true, 0.5f, 0.5f, {0, 25}},
        FillCase{"Empty", FillMethod::Radial360, FillOrigin::RadialBottom, true, 0.0f, 0.0f, {0, 0}},
        FillCase{"Full", FillMethod::Radial360, FillOrigin::RadialBottom, true, 1.0f, 1.0f, {0, 0}},
        // Clockwise from straight down: first the bottom-left eighth, then the left quarter...
        FillCase{"Radial360Eighth", FillMethod::Radial360, FillOrigin::RadialBottom, true, 0.125f, 0.125f, {-50.0f / 3, -100.0f / 3}},
        FillCase{"Radial360Quarter", FillMethod::Radial360, FillOrigin::RadialBottom, true, 0.25f, 0.25f, {-25, -25}},
        FillCase{"Radial360Half", FillMethod::Radial360, FillOrigin::RadialBottom, true, 0.5f, 0.5f, {-25, 0}},
        FillCase{"Radial360ThreeQuarters", FillMethod::Radial360, FillOrigin::RadialBottom, true, 0.75f, 0.75f, {-25.0f / 3, 25.0f / 3}},
        FillCase{"Radial360Anticlockwise", FillMethod::Radial360, FillOrigin::RadialBottom, false, 0.25f, 0.25f, {25, -25}},
        FillCase{"Radial360FromTop", FillMethod::Radial360, FillOrigin::RadialTop, true, 0.5f, 0.5f, {25, 0}},
        FillCase{"Radial180FromBottom", FillMethod::Radial180, FillOrigin::RadialBottom, true, 0.5f, 0.5f, {-25, 0}},
        FillCase{"Radial90FromBottomLeft", FillMethod::Radial90, FillOrigin::BottomLeft, true, 0.5f, 0.5f, {-50.0f / 3, 50.0f / 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// Gives each test a 1000 x 500 screen and one canvas. The images the tests place by size alone sit
// in its middle, which is where the expected pixel positions come from.
struct GraphicsTest : UiFixture {
    Canvas* canvas = nullptr;
    void SetUp() override {
        SetScreen(1000, 500);
        canvas = &MakeCanvas();
    }
    const UiDrawList& List() { return canvas->DrawList(); }
};

TEST_F(GraphicsTest, FillAmountShapesTheImagesVertices) {
    // 200 wide in the middle of 1000 spans x = 400 to 600, so half filled it ends at 500.
    Engine::UI::Image& image = MakeImage(canvas->GetTransform(), "Gauge", {200, 100});
    image.SetImageType(ImageType::Filled);
    image.SetFillMethod(FillMethod::Horizontal);
    image.SetFillAmount(0.5f);
    Render();
    ASSERT_EQ(List().Vertices().size(), 4u);
    float maxX = 0;
    for (const UiVertex& v : List().Vertices()) maxX = std::max(maxX, v.position.x);
    EXPECT_FLOAT_EQ(maxX, 500.0f);  // from x = 400 to the middle
    // The texture is cut off at half its width, not squeezed into the smaller quad.
    EXPECT_FLOAT_EQ(List().Vertices()[2].uv.x, 0.5f);

    image.SetFillAmount(0);
    Render();
    EXPECT_TRUE(List().Indices().empty());
    image.SetFillAmount(7);  // kept within 0..1
    EXPECT_FLOAT_EQ(image.FillAmount(), 1.0f);
}

TEST_F(GraphicsTest, CanvasGroupAlphaMultipliesEveryGraphicBelow) {
    auto& outer = MakeRect(canvas->GetTransform(), "Outer", {100, 100}).GetGameObject();
    outer.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    auto& inner = MakeRect(outer.GetTransform(), "Inner", {100, 100}).GetGameObject();
    CanvasGroup& innerGroup = inner.AddComponent<CanvasGroup>();
    innerGroup.SetAlpha(0.5f);
    Engine::UI::Image& image = MakeImage(inner.GetTransform(), "Image", {10, 10});
    image.SetColor({1, 1, 1, 0.8f});
    Render();
    ASSERT_EQ(List().Vertices().size(), 4u);
    // 0.5 * 0.5 * 0.8 = 0.2. Sending the expected value through the same 8-bit conversion avoids
    // rounding differences.
    EXPECT_EQ(List().Vertices()[0].color.a, ToRgba8({0, 0, 0, 0.2f}).a);

    // The outer group's 0.5 drops out, which leaves 0.5 * 0.8 = 0.4.
    innerGroup.SetIgnoreParentGroups(true);
    Render();
    EXPECT_EQ(List().Vertices()[0].color.a, ToRgba8({0, 0, 0, 0.4f}).a);

    // A transparent group draws nothing at all.
    innerGroup.SetAlpha(0);
    Render();
    EXPECT_TRUE(List().Vertices().empty());
}

TEST_F(GraphicsTest, HierarchyOrderDrawsLaterSiblingsOnTopAndSkipsHiddenOnes) {
    auto& first = MakeImage(canvas->GetTransform(), "First", {10, 10});
    first.SetColor(Color::Red());
    auto& hidden = MakeImage(canvas->GetTransform(), "Hidden", {10, 10});
    // Two ways of hiding are covered: here the whole object is inactive, below only the image
    // component is disabled.
    hidden.GetGameObject().SetActive(false);
    auto& disabled = MakeImage(canvas->GetTransform(), "Disabled", {10, 10});
    disabled.SetEnabled(false);
    auto& last = MakeImage(canvas->GetTransform(), "Last", {10, 10});
    last.SetColor(Color::Blue());
    Render();
    // Two quads of four vertices, so index 4 is the first vertex of the second image drawn.
    ASSERT_EQ(List().Vertices().size(), 8u);
    EXPECT_EQ(List().Vertices()[0].color, ToRgba8(Color::Red()));
    EXPECT_EQ(List().Vertices()[4].color, ToRgba8(Color::Blue()));
}

TEST_F(GraphicsTest, RootCanvasesDrawInSortingOrder) {
    Canvas& front = MakeCanvas("Front", 10);
    Canvas& back = MakeCanvas("Back", -1);
    MakeImage(front.GetTransform(), "A", {10, 10});
    std::vector<const UiDrawList*> presented;
    // The presenter receives the draw lists of a frame; copying them out lets the test compare
    // order by address.
    UiSystem::Current().SetPresenter([&](const std::vector<const UiDrawList*>& lists) { presented = lists; });
    runtime.Frame(0.02f);
    // Canvases without images are handed over too. The fixture's own canvas sorts between -1 and
    // 10.
    ASSERT_EQ(presented.size(), 3u);
    EXPECT_EQ(presented[0], &back.DrawList());
    EXPECT_EQ(presented[1], &canvas->DrawList());
    EXPECT_EQ(presented[2], &front.DrawList());

    RenderFrame frame;
    UiSystem::Current().AppendTo(frame);
    EXPECT_EQ(frame.ui, presented);

    // A canvas under a canvas is part of its parent's drawing.
    front.GetTransform().SetParent(&canvas->GetTransform());
    // After reparenting, the front canvas no longer has a list of its own in the frame, and its
    // image's four vertices turn up in the parent's list.
    runtime.Frame(0.02f);
    EXPECT_EQ(presented.size(), 2u);
    EXPECT_EQ(canvas->DrawList().Vertices().size(), 4u);
}

TEST_F(GraphicsTest, ImagesDrawTheirAtlasSpriteAndWarnOnceAboutAMissingOne) {
    auto renderer = std::make_shared<MemoryRenderer>();
    UiSystem& ui = UiSystem::Current();
    ui.SetRenderer(renderer);
    const TextureHandle atlasTexture = renderer->CreateTexture("Atlas", Engine::Bitmap(256, 128), true);
    // Gives an empty handle for any other path, so the right texture in the command means the
    // atlas path was the one looked up.
    ui.SetTextureResolver([&](const std::string& path) { return path == "UI/Atlas" ? atlasTexture : TextureHandle{}; });
    auto atlas = std::make_shared<SpriteAtlas>();
    // The sprite's rectangle in texture coordinates: 64 / 256 = 0.25 to 128 / 256 = 0.5 across,
    // and 0 to 32 / 128 = 0.25 down the other axis.
    atlas->Set("UI/Atlas", 256, 128, {{"Gem", {64, 0, 64, 32}}});

    Engine::UI::Image& image = MakeImage(canvas->GetTransform(), "Gem", {10, 10});
    image.SetSprite(atlas, "Gem");
    Render();
    ASSERT_EQ(List().Commands().size(), 1u);
    EXPECT_EQ(List().Commands()[0].texture, atlasTexture);
    EXPECT_EQ(List().Vertices()[0].uv, Vector2(0.25f, 0.0f));
    EXPECT_EQ(List().Vertices()[2].uv, Vector2(0.5f, 0.25f));

    // Starts capturing only now, so the count covers just the missing sprite.
    LogCapture log;
    image.SetSprite("Nope");
    Render();
    // The second frame meets the same missing sprite and must not warn again.
    Render();
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("no sprite \"Nope\""));
    EXPECT_FALSE(List().Commands()[0].texture);  // plain white
}

TEST_F(GraphicsTest, RawImageDrawsItsTextureAndUvRect) {
    RawImage& raw = MakeRect(canvas->GetTransform(), "Goal", {100, 100}).GetGameObject().AddComponent<RawImage>();
    raw.SetTexture(TextureHandle{42});
    // Offset then size: starting at 0.5 with width 0.5 and height 1, the far corner lies at (1,
    // 1).
    raw.SetUvRect({0.5f, 0, 0.5f, 1});
    Render();
    ASSERT_EQ(List().Commands().size(), 1u);
    EXPECT_EQ(List().Commands()[0].texture.id, 42u);
    EXPECT_EQ(List().Vertices()[0].uv, Vector2(0.5f, 0));
    EXPECT_EQ(List().Vertices()[2].uv, Vector2(1, 1));
}

TEST_F(GraphicsTest, TextDrawsLatinAndCjkGlyphsScaledWithTheCanvas) {
    // The text needs a Latin and a CJK font from the system, so the test is skipped where either
    // file is absent.
    if (!std::filesystem::exists(TANGLET_DEFAULT_FONT) || !std::filesystem::exists(TANGLET_FALLBACK_FONT))
        GTEST_SKIP() << "system fonts missing";
    auto renderer = std::make_shared<MemoryRenderer>();
    UiSystem::Current().SetRenderer(renderer);
    canvas->GetGameObject().AddComponent<CanvasScaler>().SetScaleFactor(2);
    Text& text = MakeRect(canvas->GetTransform(), "Label", {400, 100}).GetGameObject().AddComponent<Text>();
    // Five characters, but the space makes no quad, so four glyphs give 16 vertices.
    text.SetText("Ab 接続");
    text.SetFontSize(20);
    text.SetAlignment(TextAlignment::MiddleCenter);
    text.SetColor(Color::Green());
    Render();
    // Four visible glyphs, one quad each, inside the box (100..900, 150..350 pixels).
    ASSERT_EQ(List().Vertices().size(), 16u);
    // Starting far outside any screen position lets the first vertex replace both limits.
    float minY = 1e9f, maxY = -1e9f;
    for (const UiVertex& v : List().Vertices()) {
        EXPECT_EQ(v.color, ToRgba8(Color::Green()));
        EXPECT_GT(v.position.x, 100);
        EXPECT_LT(v.position.x, 900);
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
    }
    // 20 canvas units at scale 2: glyphs about 40 pixels tall.
    EXPECT_GT(maxY - minY, 25.0f);
    // The limits are loose because glyph heights depend on the font. The lower one still lies
    // above the 20 pixels that text without the canvas scale would have.
    EXPECT_LT(maxY - minY, 60.0f);
}

TEST_F(GraphicsTest, TweensMoveFillAndFadeAndDieWithTheirObject) {
    Engine::UI::Image& image = MakeImage(canvas->GetTransform(), "Fill", {10, 10});
    image.SetImageType(ImageType::Filled);
    image.SetFillAmount(0);
    UiTweens::FillAmount(image, 1.0f, 0.1f).SetEase(Ease::Linear);
    auto& group = image.GetGameObject().AddComponent<CanvasGroup>();
    UiTweens::Fade(group, 0.0f, 0.1f);
    // Three frames are 0.06 s of 0.1 s, so the fill should be near 0.6; the wide limits leave room
    // for a frame more or less.
    runtime.RunFrames(3, 0.02f);
    EXPECT_GT(image.FillAmount(), 0.2f);
    EXPECT_LT(image.FillAmount(), 0.8f);
    // Five more frames pass 0.1 s, so both tweens must rest exactly on their end values.
    runtime.RunFrames(5, 0.02f);
    EXPECT_FLOAT_EQ(image.FillAmount(), 1.0f);
    EXPECT_FLOAT_EQ(group.Alpha(), 0.0f);

    Engine::UI::Image& other = MakeImage(canvas->GetTransform(), "Other", {10, 10});
    UiTweens::Color(other, Color::Black(), 1.0f);
    Object::Destroy(&other.GetGameObject());
    runtime.RunFrames(3, 0.02f);  // nothing writes to the gone image
    // The colour tween had played at most 0.06 s of its 1 s, so a count of zero means it went with
    // its object instead of running out.
    EXPECT_EQ(Runtime::Current().System<TweenManager>().PlayingCount(), 0u);
}

}  // namespace
