/*
 * Builds a small canvas in each test, runs one rebuild through the fixture's Render(), and
 * compares the resulting rectangles with positions worked out by hand in screen pixels. Two
 * parameterised suites cover the canvas scale and the anchor and pivot rules; the single tests
 * cover nesting, positions written straight to the transform, and the way back from a screen point
 * to a local point. World corners come in the order bottom-left, top-left, top-right,
 * bottom-right, so indices 0 and 2 are enough to fix an unrotated box.
 */
#include "UiTestSupport.h"

#include "engine/core/Transform.h"

using namespace UiTest;

namespace {

// In pixels or canvas units, wide enough for float rounding with scales such as 1.1180340.
constexpr float kTol = 1e-3f;

using LayoutTest = UiFixture;

// Depth is left out: only x and y are compared, and the label tells which corner failed.
void ExpectCorner(const Vector3& actual, Vector2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, kTol) << what;
    EXPECT_NEAR(actual.y, expected.y, kTol) << what;
}

// The scale is the expected result; match runs from 0 (width ratio alone) to 1 (height ratio
// alone).
struct ScalerCase {
    float width, height, match, scale;
};

class ScalerLayoutTest : public UiFixture, public ::testing::WithParamInterface<ScalerCase> {};

// A portrait design of 1080 x 1920 on three screens, following the width,
// both, or the height.
TEST_P(ScalerLayoutTest, CanvasScaleAndWorldCornersFollowTheScreen) {
    const ScalerCase c = GetParam();
    SetScreen(c.width, c.height);
    Canvas& canvas = MakeCanvas();
    CanvasScaler& scaler = canvas.GetGameObject().AddComponent<CanvasScaler>();
    scaler.SetUiScaleMode(ScaleMode::ScaleWithScreenSize);
    scaler.SetReferenceResolution({1080, 1920});
    scaler.SetMatchWidthOrHeight(c.match);

    // A full-screen panel and a 200 x 100 box 300 units above the centre.
    RectTransform& panel = MakeRect(canvas.GetTransform(), "Panel", {0, 0});
    panel.SetAnchorMin({0, 0});
    panel.SetAnchorMax({1, 1});
    RectTransform& box = MakeRect(panel.GetTransform(), "Box", {200, 100}, {0, 300});
    // The corners and the scale factor below are read after this rebuild, which brings in the
    // scaler settings made above.
    Render();

    EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-4f);
    const auto full = panel.GetWorldCorners();
    ExpectCorner(full[0], {0, 0}, "panel bottom-left");
    ExpectCorner(full[2], {c.width, c.height}, "panel top-right");
    // GetRect is in canvas units, not pixels: 1536 pixels at scale 1.4222222 are the 1080 units of
    // the design.
    EXPECT_NEAR(panel.GetRect().width, c.width / c.scale, kTol);

    const auto corners = box.GetWorldCorners();
    // The panel fills the screen, so the box's anchor is the screen centre, and its 300 units grow
    // with the scale. On 1080 x 2400 at scale 1.25 the centre's y is 1200 + 375 = 1575.
    const Vector2 centre{c.width / 2, c.height / 2 + 300 * c.scale};
    ExpectCorner(corners[0], centre + Vector2{-100, -50} * c.scale, "box bottom-left");
    ExpectCorner(corners[1], centre + Vector2{-100, 50} * c.scale, "box top-left");
    ExpectCorner(corners[2], centre + Vector2{100, 50} * c.scale, "box top-right");
    ExpectCorner(corners[3], centre + Vector2{100, -50} * c.scale, "box bottom-right");
}

// Between the two ends the ratios blend as a geometric mean. For 1080 x 2400 they are 1 and 1.25,
// and a match of 0.5 gives sqrt(1 * 1.25) = 1.1180340, where a plain average would give 1.125.
INSTANTIATE_TEST_SUITE_P(Screens, ScalerLayoutTest,
                         ::testing::Values(ScalerCase{1080, 1920, 0.0f, 1.0f}, ScalerCase{1080, 1920, 0.5f, 1.0f},
                                           ScalerCase{1080, 1920, 1.0f, 1.0f}, ScalerCase{1080, 2400, 0.0f, 1.0f},
                                           ScalerCase{1080, 2400, 0.5f, 1.1180340f},
                                           ScalerCase{1080, 2400, 1.0f, 1.25f},
                                           ScalerCase{1536, 2048, 0.0f, 1.4222222f},
                                           ScalerCase{1536, 2048, 0.5f, 1.2316806f},
                                           ScalerCase{1536, 2048, 1.0f, 1.0666667f}));

TEST_F(LayoutTest, ConstantPixelSizeUsesTheScaleFactorAndUnusableSizesFallBackToOne) {
    SetScreen(1000, 500);
    Canvas& canvas = MakeCanvas();
    CanvasScaler& scaler = canvas.GetGameObject().AddComponent<CanvasScaler>();
    scaler.SetScaleFactor(2);
    // No scale mode is set, so the factor of 2 applies as it is: 100 x 50 units become 200 x 100
    // pixels around the centre (500, 250).
    RectTransform& box = MakeRect(canvas.GetTransform(), "Box", {100, 50});
    Render();
    const auto corners = box.GetWorldCorners();
    ExpectCorner(corners[0], {400, 200}, "bottom-left");
    ExpectCorner(corners[2], {600, 300}, "top-right");

    // A zero in the reference size or in the screen leaves no usable ratio, and the answer is 1
    // rather than zero or infinity.
    EXPECT_FLOAT_EQ(CanvasScaler::ScaleWithScreenSize({1080, 1920}, {0, 1920}, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ(CanvasScaler::ScaleWithScreenSize({0, 1920}, {1080, 1920}, 0.5f), 1.0f);
    scaler.SetScaleFactor(0);
    // ScaleFor is asked directly, so no rebuild is needed to see the fallback for a zero factor.
    EXPECT_FLOAT_EQ(scaler.ScaleFor({1000, 500}), 1.0f);
}

// The size is the span between the anchors plus sizeDelta, and anchoredPosition moves the pivot
// away from its anchor point. The name serves as object name, failure label and test name, so it
// must be unique and made of letters, digits or underscores.
struct AnchorCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Vector2 bottomLeft, topRight;  // expected screen pixels
};

class AnchorLayoutTest : public UiFixture, public ::testing::WithParamInterface<AnchorCase> {};

// Inside a 1000 x 500 screen at scale 1.
TEST_P(AnchorLayoutTest, AnchorsAndPivotPlaceTheRectangle) {
    const AnchorCase c = GetParam();
    SetScreen(1000, 500);
    Canvas& canvas = MakeCanvas();
    RectTransform& r = MakeRect(canvas.GetTransform(), c.name, {0, 0});
    r.SetAnchorMin(c.anchorMin);
    r.SetAnchorMax(c.anchorMax);
    r.SetPivot(c.pivot);
    r.SetSizeDelta(c.sizeDelta);
    r.SetAnchoredPosition(c.anchoredPosition);
    Render();
    const auto corners = r.GetWorldCorners();
    ExpectCorner(corners[0], c.bottomLeft, std::string(c.name) + " bottom-left");
    ExpectCorner(corners[2], c.topRight, std::string(c.name) + " top-right");
}

// StretchWithMargins spans 1000 x 500, less 20 and 40, so 980 x 460 centred gives (10, 20) to
// (990, 480). TopRightCorner puts its pivot at (995, 495) and reaches 100 left and 50 down.
// PivotOffCentre has its bottom-right corner on the centre (500, 250), so it extends left and up.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnchorLayoutTest,
    ::testing::Values(
        AnchorCase{"Centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {450, 225}, {550, 275}},
        AnchorCase{"BottomLeftCorner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20}, {110, 70}},
        AnchorCase{"TopRightCorner", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {100, 50}, {895, 445}, {995, 495}},
        AnchorCase{"StretchWithMargins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20}, {990, 480}},
        AnchorCase{"BottomBand", {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 80}, {0, 30}, {1000, 110}},
        AnchorCase{"PivotOffCentre", {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0}, {0, 0}, {100, 50}, {400, 250}, {500, 300}},
        AnchorCase{"SafeAreaLike", {0, 0.1f}, {1, 0.9f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 50}, {1000, 450}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayoutTest, ChildrenFollowTheirParentsRectangle) {
    SetScreen(1000, 500);
    Canvas& canvas = MakeCanvas();
    RectTransform& parent = MakeRect(canvas.GetTransform(), "Parent", {400, 200});
    // Glued to the parent's top-right corner.
    RectTransform& child = MakeRect(parent.GetTransform(), "Child", {50, 50});
    child.SetAnchorMin({1, 1});
    child.SetAnchorMax({1, 1});
    child.SetPivot({1, 1});
    Render();
    // The centred 400 x 200 parent covers (300, 150) to (700, 350).
    ExpectCorner(child.GetWorldCorners()[2], {700, 350}, "before resize");

    parent.SetSizeDelta({600, 300});
    // Read without another Render(): a parent's new size must show in its child's corners at once.
    ExpectCorner(child.GetWorldCorners()[2], {800, 400}, "after the parent grew");

    // A new screen size reaches nested elements through the canvas.
    parent.SetAnchorMin({0, 0});
    parent.SetAnchorMax({1, 1});
    // With spread anchors the old 600 x 300 would be added to the span, so it has to be cleared
    // for the parent to match the screen.
    parent.SetSizeDelta({0, 0});
    SetScreen(800, 600);
    Render();
    ExpectCorner(child.GetWorldCorners()[2], {800, 600}, "after the screen changed");
}

TEST_F(LayoutTest, MovingTheTransformDirectlyBecomesTheAnchoredPosition) {
    SetScreen(1000, 500);
    Canvas& canvas = MakeCanvas();
    RectTransform& parent = MakeRect(canvas.GetTransform(), "Parent", {400, 200});
    RectTransform& child = MakeRect(parent.GetTransform(), "Child", {10, 10});
    child.SetAnchorMin({0, 0});
    child.SetAnchorMax({0, 0});
    Render();
    // Anchored at the parent's bottom-left, which is (-200, -100) from its pivot.
    EXPECT_EQ(child.GetTransform().LocalPosition(), Vector3(-200, -100, 0));

    // A tween of the local position, as the gem flights do.
    child.GetTransform().SetLocalPosition({30, 40, 0});
    Render();
    // The offset from the anchor at (-200, -100) to (30, 40) is (230, 140).
    EXPECT_EQ(child.AnchoredPosition(), Vector2(230, 140));
    // The rebuild must keep the written position, not put the child back on its old anchored
    // place.
    EXPECT_EQ(child.GetTransform().LocalPosition(), Vector3(30, 40, 0));

    // The adopted position stays relative to the anchor when the parent changes.
    parent.SetSizeDelta({600, 200});
    Render();
    // The wider parent has its left edge at -300, so x becomes -300 + 230 = -70; the height is
    // unchanged and y stays 40.
    EXPECT_EQ(child.GetTransform().LocalPosition(), Vector3(-70, 40, 0));
}

TEST_F(LayoutTest, ScreenPointsConvertToLocalPointsWithoutACamera) {
    SetScreen(1000, 500);
    Canvas& canvas = MakeCanvas();
    canvas.GetGameObject().AddComponent<CanvasScaler>().SetScaleFactor(2);
    RectTransform& box = MakeRect(canvas.GetTransform(), "Box", {100, 50}, {50, 0});
    Render();
    // The box's pivot sits at (500 + 100, 250) pixels.
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(box, {600, 250}, local));
    EXPECT_NEAR(local.x, 0, kTol);
    EXPECT_NEAR(local.y, 0, kTol);
    // 100 pixels right and 50 up from the pivot, halved by the scale factor of 2.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(box, {700, 300}, local));
    EXPECT_NEAR(local.x, 50, kTol);
    EXPECT_NEAR(local.y, 25, kTol);
    // The box covers x from 500 to 700 and y from 200 to 300, so the two points lie 10 pixels
    // either side of its right edge.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(box, {690, 290}));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(box, {710, 290}));

    // Turned a quarter about z: the box's local +x now points down the screen.
    box.GetTransform().SetLocalRotation(Math::Euler(0, 0, 90));
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(box, {600, 250 - 40}, local));
    // 40 pixels are 20 units along the turned x axis; taking the absolute value leaves the sign of
    // the turn untested.
    EXPECT_NEAR(std::abs(local.x), 20, kTol);
    EXPECT_NEAR(local.y, 0, kTol);

    // Edge-on to the screen there is no answer.
    box.GetTransform().SetLocalRotation(Math::Euler(0, 90, 0));
    // The box's plane now runs along the viewing direction, so the point has no single place on
    // it, and local is not read after the failure.
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(box, {600, 250}, local));
}

}  // namespace
