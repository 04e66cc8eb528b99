/*
 * Draws the interface sprites in code and packs them into one texture with a table of their
 * rectangles. A fixed list of recipes gives each sprite its name, pixel size, edge colour and
 * paint function, and both the size lookup and the atlas writer read that list. The writer sorts
 * the recipes by height, places them on shelves, paints each on its own canvas, copies it into the
 * atlas with padding, and then writes the PNG and the JSON table. Painting uses y up while shelves
 * are counted from the top, so the writer flips y once when it copies.
 */
#include "tools/content-builder/UiAtlasBuilder.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Bitmap.h"
#include "engine/ui/SpriteAtlas.h"
#include "tools/content-builder/SpritePainter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace Tanglet::Content {

using Engine::Color;
using Engine::Vector2;
using namespace Shapes;

namespace {

// OutlinePink: a pink puppet with ink outlines on a pale, warm stage.
const Color kPink{0.98f, 0.52f, 0.66f, 1.0f};
const Color kPinkDeep{0.84f, 0.32f, 0.49f, 1.0f};
const Color kPinkLight{1.0f, 0.79f, 0.85f, 1.0f};
const Color kCream{1.0f, 0.975f, 0.955f, 1.0f};
const Color kInk{0.16f, 0.08f, 0.14f, 1.0f};
const Color kGold{1.0f, 0.8f, 0.3f, 1.0f};
const Color kGoldDeep{0.93f, 0.6f, 0.2f, 1.0f};
const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

Color WithAlpha(Color c, float a) {
    c.a = a;
    return c;
}

// paint gets a fresh painter of exactly width by height. The gem and the star scale their
// coordinates by the width, and buttons and panels derive theirs from both sizes, but the hand,
// the icons and the badge use fixed pixel coordinates, so a new size in their recipe needs new
// numbers in their paint function too.
struct SpriteRecipe {
    const char* name;
    int width, height;
    Color edge;  // the colour transparent pixels carry
    std::function<void(SpritePainter&)> paint;
};

// A rounded face over a darker lip, with a soft shadow and a gloss band:
// the pressable look of every button.
void PaintButton(SpritePainter& p, const Color& face, const Color& faceTop, const Color& lip, float radius) {
    // Face and lip are the same box, the lip set 10 px lower, so it shows only as a rim under the
    // face. For a 560x168 button half is (272, 71) and the face centre (280, 89): the face spans y
    // 18 to 160 and the lip 8 to 150.
    const float w = static_cast<float>(p.Width()), h = static_cast<float>(p.Height());
    const float lipDepth = 10.0f, margin = 8.0f;
    const Vector2 half((w - 2 * margin) * 0.5f, (h - 2 * margin - lipDepth) * 0.5f);
    const Vector2 faceCentre(w * 0.5f, margin + lipDepth + half.y);
    const Vector2 lipCentre = faceCentre - Vector2(0.0f, lipDepth);
    // The shadow's edge lies at y = 6 and its ramp reaches 5 px further, to y = 1, so the 8 px
    // margin just holds it. A larger blur or offset would be cut off at the sprite's border.
    p.Soft([&](Vector2 q) { return RoundedBox(q, lipCentre - Vector2(0, 2), half, radius); }, WithAlpha(kInk, 0.22f), 10.0f);
    p.Fill([&](Vector2 q) { return RoundedBox(q, lipCentre, half, radius); }, lip);
    p.FillGradient([&](Vector2 q) { return RoundedBox(q, faceCentre, half, radius); }, face, faceTop);
    // Gloss: a soft band over the upper half of the face.
    const Vector2 glossHalf(half.x - radius * 0.55f, std::max(half.y * 0.22f, 4.0f));
    const Vector2 glossCentre = faceCentre + Vector2(0.0f, half.y * 0.55f);
    // A corner radius equal to the half height makes the ends of the band full semicircles.
    p.Fill([&](Vector2 q) { return RoundedBox(q, glossCentre, glossHalf, glossHalf.y); }, WithAlpha(kWhite, 0.28f));
}

void PaintPanel(SpritePainter& p, float radius, float border, const Color& borderColor) {
    const float w = static_cast<float>(p.Width()), h = static_cast<float>(p.Height());
    const float margin = 24.0f;
    const Vector2 half(w * 0.5f - margin, h * 0.5f - margin);
    // Raised by 4 px to leave more room for the shadow, which hangs 10 px lower: its edge is 18 px
    // above the bottom and its 22 px blur reaches 11 px beyond that, to y = 7.
    const Vector2 centre(w * 0.5f, h * 0.5f + 4.0f);
    p.Soft([&](Vector2 q) { return RoundedBox(q, centre - Vector2(0, 10), half, radius); }, WithAlpha(kInk, 0.2f), 22.0f);
    p.Fill([&](Vector2 q) { return RoundedBox(q, centre, half, radius); }, borderColor);
    // The border is what this smaller box leaves uncovered. Taking border off the corner radius as
    // well (64 - 8 = 56) keeps both corners concentric, so the border has the same width all the
    // way round.
    p.FillGradient([&](Vector2 q) { return RoundedBox(q, centre, half - Vector2(border), radius - border); },
                   Color{1.0f, 0.95f, 0.93f, 1.0f}, kCream);
}

void PaintGem(SpritePainter& p) {
    // Coordinates below are on a 96-unit grid; s scales them, with the line widths and the blur,
    // to the sprite's real width.
    const float s = static_cast<float>(p.Width()) / 96.0f;
    auto v = [s](float x, float y) { return Vector2(x * s, y * s); };
    const std::vector<Vector2> outline = {v(48, 8), v(90, 56), v(74, 80), v(22, 80), v(6, 56)};
    const std::vector<Vector2> table = {v(30, 80), v(66, 80), v(58, 60), v(38, 60)};
    const std::vector<Vector2> left = {v(6, 56), v(38, 60), v(48, 8)};
    const std::vector<Vector2> right = {v(90, 56), v(58, 60), v(48, 8)};
    const std::vector<Vector2> crown = {v(6, 56), v(22, 80), v(30, 80), v(38, 60)};
    const std::vector<Vector2> crownRight = {v(90, 56), v(74, 80), v(66, 80), v(58, 60)};
    p.Soft([&](Vector2 q) { return Polygon(q - v(0, -3), outline); }, WithAlpha(kInk, 0.25f), 4.0f * s);
    // Subtracting from a distance grows the shape: the ink reaches 3 units past the outline, and
    // the pink fill that follows leaves just that rim visible.
    p.Fill([&](Vector2 q) { return Polygon(q, outline) - 3.0f * s; }, kInk);
    // This fill also serves as the middle facet, the triangle (38, 60), (58, 60), (48, 8), which
    // none of the facets below covers.
    p.Fill([&](Vector2 q) { return Polygon(q, outline); }, kPink);
    p.Fill([&](Vector2 q) { return Polygon(q, left); }, Color{1.0f, 0.66f, 0.78f, 1.0f});
    p.Fill([&](Vector2 q) { return Polygon(q, right); }, kPinkDeep);
    p.Fill([&](Vector2 q) { return Polygon(q, crown); }, kPinkLight);
    p.Fill([&](Vector2 q) { return Polygon(q, crownRight); }, kPink);
    p.Fill([&](Vector2 q) { return Polygon(q, table); }, Color{1.0f, 0.88f, 0.92f, 1.0f});
    // Facet edges and a sparkle.
    for (const auto& facet : {table, left, right})
        p.Stroke([&](Vector2 q) { return Polygon(q, facet); }, WithAlpha(kInk, 0.35f), 1.6f * s);
    p.Fill([&](Vector2 q) { return Polygon(q, StarPoints(v(36, 70), 9.0f * s, 2.4f * s)); }, kWhite);
}

void PaintHand(SpritePainter& p) {
    // A pointing hand, index finger up and a little to the left; the
    // fingertip is HandFingertip().
    const float outline = 6.0f;
    // The minimum of several distances is their union, so the ink rim and the shadow follow the
    // hand's silhouette and draw no lines where fingers overlap the palm. That is why the creases
    // are added separately further down.
    auto shapes = [](Vector2 q) {
        float d = RoundedBox(q, {104, 70}, {52, 48}, 30);         // palm
        d = std::min(d, Capsule(q, {78, 110}, {66, 196}, 19));    // index finger
        d = std::min(d, Capsule(q, {106, 112}, {116, 132}, 18));  // folded fingers
        d = std::min(d, Capsule(q, {134, 108}, {144, 124}, 17));
        d = std::min(d, Capsule(q, {156, 96}, {160, 110}, 15));
        d = std::min(d, Capsule(q, {58, 74}, {30, 110}, 17));     // thumb
        d = std::min(d, RoundedBox(q, {110, 24}, {44, 22}, 14));  // wrist
        return d;
    };
    // Adding (-6, 8) to the sample point moves the shadow the opposite way, 6 px right and 8 px
    // down.
    p.Soft([&](Vector2 q) { return shapes(q + Vector2(-6, 8)); }, WithAlpha(kInk, 0.28f), 10.0f);
    p.Fill([&](Vector2 q) { return shapes(q) - outline; }, kInk);
    p.FillGradient(shapes, Color{1.0f, 0.9f, 0.86f, 1.0f}, kWhite);
    // Creases between the folded fingers and a cuff.
    p.Fill([](Vector2 q) { return Capsule(q, {122, 104}, {124, 120}, 1.8f); }, WithAlpha(kInk, 0.55f));
    p.Fill([](Vector2 q) { return Capsule(q, {146, 98}, {148, 112}, 1.8f); }, WithAlpha(kInk, 0.55f));
    // The same box as the wrist in shapes, painted again in pink over the palm; change the two
    // together or the cuff no longer fits its ink outline.
    p.Fill([](Vector2 q) { return RoundedBox(q, {110, 24}, {44, 22}, 14); }, kPink);
    p.Fill([](Vector2 q) { return RoundedBox(q, {110, 34}, {38, 4}, 4); }, WithAlpha(kWhite, 0.35f));
}

void PaintRetry(SpritePainter& p) {
    const Vector2 c(44, 44);
    const float r = 26.0f, thickness = 13.0f;
    // An arc from 60° round to 350°, and its arrow head at the start.
    auto arc = [&](Vector2 q) {
        const Vector2 d = q - c;
        float angle = glm::degrees(std::atan2(d.y, d.x));
        // atan2 gives -180 to 180 degrees; the arc's limits are counted from 0 to 360, so a point
        // at -90 must become 270 to fall inside the arc.
        if (angle < 0) angle += 360.0f;
        const float ring = Ring(q, c, r, thickness);
        if (angle >= 60.0f && angle <= 350.0f) return ring;
        // Round caps at both ends.
        auto end = [&](float deg) {
            const float a = glm::radians(deg);
            return Circle(q, c + r * Vector2(std::cos(a), std::sin(a)), thickness * 0.5f);
        };
        // Only the 70 degree gap from 350 round to 60 gets here. At either limit the cap's
        // distance equals the ring's, so the edge shows no seam.
        return std::min(end(60.0f), end(350.0f));
    };
    p.Fill(arc, kWhite);
    const float a = glm::radians(60.0f);
    // The arc's end point on its centre line, not the arrow's apex: the apex lies 18 px further
    // clockwise, inside the gap, and the base 4 px back over the arc so that the two shapes join.
    const Vector2 tip = c + r * Vector2(std::cos(a), std::sin(a));
    const Vector2 tangent(-std::sin(a), std::cos(a));  // counter-clockwise
    const Vector2 normal(std::cos(a), std::sin(a));
    const std::vector<Vector2> head = {tip + tangent * 4.0f + normal * 17.0f, tip - tangent * 18.0f,
                                       tip + tangent * 4.0f - normal * 17.0f};
    // The arrow points clockwise, the way the arc turns from its end.
    p.Fill([&](Vector2 q) { return Polygon(q, head) - 2.0f; }, kWhite);
}

void PaintNext(SpritePainter& p) {
    const std::vector<Vector2> arrow = {{22, 14}, {72, 44}, {22, 74}};
    // Growing the triangle by 6 px rounds its corners, so it covers x 16 to 78 and y 8 to 80 of
    // the 88 px sprite.
    p.Fill([&](Vector2 q) { return Polygon(q, arrow) - 6.0f; }, kWhite);
}

void PaintRoom(SpritePainter& p) {
    // A little house: roof, body, a door cut out.
    auto house = [](Vector2 q) {
        // The 4 px growth brings the roof's lower edge down to y = 48, well below the body's top
        // at 60, so the parts merge without a gap.
        const float roof = Polygon(q, {{10, 52}, {48, 86}, {86, 52}}) - 4.0f;
        const float body = RoundedBox(q, {48, 34}, {28, 26}, 6);
        const float chimney = RoundedBox(q, {70, 74}, {6, 10}, 2);
        return std::min({roof, body, chimney});
    };
    p.Fill(house, kWhite);
    // Must follow the fill, since it cuts only what is already painted. The door reaches down to y
    // = 7, one pixel below the body's bottom at 8, so it stays open at the foot.
    p.Erase([](Vector2 q) { return RoundedBox(q, {48, 22}, {9, 15}, 6); });
}

void PaintBadge(SpritePainter& p) {
    const Vector2 c(28, 28);
    p.Soft([&](Vector2 q) { return Circle(q, c - Vector2(0, 2), 22); }, WithAlpha(kInk, 0.3f), 4.0f);
    p.Fill([&](Vector2 q) { return Circle(q, c, 24); }, kWhite);
    // A radius of 19.5 inside the white disc of 24 leaves a 4.5 px white rim.
    p.FillGradient([&](Vector2 q) { return Circle(q, c, 19.5f); }, Color{0.9f, 0.18f, 0.34f, 1.0f},
                   Color{1.0f, 0.36f, 0.48f, 1.0f});
    // With its round ends the bar of the exclamation mark starts at y = 20.4; the dot below ends
    // at 18.8, which leaves a gap of 1.6 px.
    p.Fill([&](Vector2 q) { return Capsule(q, {28, 24}, {28, 38}, 3.6f); }, kWhite);
    p.Fill([&](Vector2 q) { return Circle(q, {28, 15}, 3.8f); }, kWhite);
}

void PaintStar(SpritePainter& p) {
    const float s = static_cast<float>(p.Width()) / 120.0f;
    // On a 120-unit grid the top point reaches 58 + 52 = 110 but the two lowest points only about
    // 16, so a centre slightly below the middle still leaves more room underneath, where the
    // shadow falls.
    const Vector2 c(60 * s, 58 * s);
    const auto points = StarPoints(c, 52 * s, 24 * s);
    p.Soft([&](Vector2 q) { return Polygon(q + Vector2(0, 4 * s), points) - 4.0f * s; }, WithAlpha(kInk, 0.25f),
           6.0f * s);
    p.Fill([&](Vector2 q) { return Polygon(q, points) - 5.0f; }, kInk);
    p.FillGradient([&](Vector2 q) { return Polygon(q, points); }, kGoldDeep, kGold);
    p.Fill([&](Vector2 q) { return Polygon(q, StarPoints(c + Vector2(-2 * s, 4 * s), 30 * s, 14 * s)); },
           WithAlpha(kWhite, 0.3f));
}

// Built on the first call and never changed afterwards, so the pointers WriteUiAtlas keeps to its
// elements stay valid. The order matters only between sprites of equal height, which are packed in
// the order given here.
const std::vector<SpriteRecipe>& Recipes() {
    static const std::vector<SpriteRecipe> recipes = {
        {UiSprites::kPanel, 900, 760, kPinkLight, [](SpritePainter& p) { PaintPanel(p, 64.0f, 8.0f, kPinkLight); }},
        {UiSprites::kGoalFrame, 320, 320, kPink, [](SpritePainter& p) { PaintPanel(p, 46.0f, 10.0f, kPink); }},
        {UiSprites::kButtonPink, 560, 168, kPinkDeep,
         [](SpritePainter& p) { PaintButton(p, kPink, Color{1.0f, 0.64f, 0.75f, 1.0f}, kPinkDeep, 64.0f); }},
        {UiSprites::kButtonCream, 560, 168, kPinkLight,
         [](SpritePainter& p) { PaintButton(p, Color{1.0f, 0.93f, 0.9f, 1.0f}, kWhite, kPinkLight, 64.0f); }},
        {UiSprites::kButtonRound, 152, 164, kPinkLight,
         [](SpritePainter& p) { PaintButton(p, Color{1.0f, 0.95f, 0.93f, 1.0f}, kWhite, kPinkLight, 62.0f); }},
        {UiSprites::kPill, 300, 100, kWhite,
         [](SpritePainter& p) {
             const Vector2 c(150, 52), half(138, 38);
             p.Soft([&](Vector2 q) { return RoundedBox(q, c - Vector2(0, 4), half, 38); }, WithAlpha(kInk, 0.18f), 8.0f);
             p.Fill([&](Vector2 q) { return RoundedBox(q, c, half, 38); }, kPinkLight);
             // Inset by 5 px with the radius reduced from 38 to 33, so both ends stay semicircles
             // and the pink rim keeps an even width.
             p.Fill([&](Vector2 q) { return RoundedBox(q, c, half - Vector2(5), 33); }, WithAlpha(kWhite, 0.96f));
         }},
        {UiSprites::kIconRetry, 88, 88, kWhite, PaintRetry},
        {UiSprites::kIconNext, 88, 88, kWhite, PaintNext},
        {UiSprites::kIconRoom, 96, 96, kWhite, PaintRoom},
        {UiSprites::kGem, 96, 96, kPink, PaintGem},
        {UiSprites::kBadge, 56, 56, kWhite, PaintBadge},
        {UiSprites::kHand, 200, 220, kWhite, PaintHand},
        {UiSprites::kGaugeRing, 144, 144, kWhite,
         [](SpritePainter& p) {
             p.Soft([](Vector2 q) { return Circle(q, {72, 70}, 62); }, WithAlpha(kInk, 0.2f), 8.0f);
             p.Fill([](Vector2 q) { return Circle(q, {72, 72}, 64); }, kWhite);
             // Painted over opaque white, the 0.6 alpha only tints: the middle stays opaque and a
             // white ring 10 px wide remains around it.
             p.Fill([](Vector2 q) { return Circle(q, {72, 72}, 54); }, WithAlpha(kPinkLight, 0.6f));
         }},
        {UiSprites::kGaugeDisc, 108, 108, kWhite,
         [](SpritePainter& p) { p.Fill([](Vector2 q) { return Circle(q, {54, 54}, 52); }, kWhite); }},
        {UiSprites::kStar, 220, 220, kGold, PaintStar},
        {UiSprites::kGlow, 256, 256, kWhite,
         [](SpritePainter& p) {
             // A blur far wider than the circle turns it into a glow: it fades to nothing at 40 +
             // 85 = 125 px, just inside the 128 px half width, and since the ramp is not yet full
             // at the centre, the alpha there peaks near 0.74.
             p.Soft([](Vector2 q) { return Circle(q, {128, 128}, 40); }, WithAlpha(kWhite, 0.9f), 170.0f);
         }},
        {UiSprites::kBar, 240, 28, kWhite,
         [](SpritePainter& p) { p.Fill([](Vector2 q) { return RoundedBox(q, {120, 14}, {118, 12}, 12); }, kWhite); }},
        {UiSprites::kWhite, 8, 8, kWhite, [](SpritePainter& p) { p.Fill([](Vector2) { return -8.0f; }, kWhite); }},
    };
    return recipes;
}

constexpr int kAtlasWidth = 2048;
constexpr int kPadding = 4;  // transparent pixels around every sprite

}  // namespace

// Answers from the recipes without painting anything; an unknown name gives a zero size.
Vector2 UiSpriteSize(const std::string& name) {
    for (const SpriteRecipe& r : Recipes())
        if (name == r.name) return {static_cast<float>(r.width), static_cast<float>(r.height)};
    return Vector2(0.0f);
}

// A fraction of the sprite's size from its lower left corner. The index finger's capsule ends at
// (66, 196) with radius 19, so its tip is at y = 215 and this point lies 1 px inside it; move it
// along with that capsule.
Vector2 HandFingertip() { return {66.0f / 200.0f, 214.0f / 220.0f}; }

bool WriteUiAtlas(const std::filesystem::path& assetsRoot) {
    // Shelves from the top down, tallest sprites first.
    std::vector<const SpriteRecipe*> order;
    for (const SpriteRecipe& r : Recipes()) order.push_back(&r);
    // Tallest first, so the first sprite on a shelf sets its height and later ones waste little.
    // The stable sort keeps equal heights in recipe order, which makes the layout repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [](const SpriteRecipe* a, const SpriteRecipe* b) { return a->height > b->height; });
    struct Placed {
        const SpriteRecipe* recipe;
        int x, yFromTop;
    };
    std::vector<Placed> placed;
    // x and y are the next sprite's top left corner without its padding; shelf is the tallest
    // height on the current shelf.
    int x = kPadding, y = kPadding, shelf = 0;
    for (const SpriteRecipe* r : order) {
        // Includes the right-hand padding. The width is not tested again after the wrap, so no
        // recipe may be wider than 2048 - 8 = 2040 px.
        if (x + r->width + kPadding > kAtlasWidth) {
            x = kPadding;
            y += shelf + 2 * kPadding;
            shelf = 0;
        }
        placed.push_back({r, x, y});
        // Twice the padding, because each neighbour writes its own 4 px border and the borders
        // must not overlap.
        x += r->width + 2 * kPadding;
        shelf = std::max(shelf, r->height);
    }
    // Any height will do (OpenGL ES 3 samples any size); a multiple of 64 keeps rows aligned.
    const int height = (y + shelf + kPadding + 63) / 64 * 64;

    // With the present recipes the shelves start at 4, 772 and 948 from the top; the last is 96
    // high, so 948 + 96 + 4 = 1048 rounds up to a height of 1088.
    Engine::Bitmap atlas(kAtlasWidth, height);
    std::vector<Engine::UI::Sprite> sprites;
    for (const Placed& p : placed) {
        SpritePainter painter(p.recipe->width, p.recipe->height);
        p.recipe->paint(painter);
        const Engine::Bitmap image = painter.Result(p.recipe->edge);
        // Turns the distance from the top into the sprite's lowest row, as painted images have y
        // up: the panel, 4 px from the top and 760 high in a 1088 px atlas, starts at row 324.
        const int bottom = height - p.yFromTop - p.recipe->height;
        // The padding carries the edge colour too.
        for (int py = -kPadding; py < p.recipe->height + kPadding; ++py)
            for (int px = -kPadding; px < p.recipe->width + kPadding; ++px) {
                // Padding pixels repeat the nearest sprite pixel with alpha 0. Filtering across
                // the border of an opaque sprite, such as the plain white one, then fades its
                // alpha without pulling in another colour.
                const int sx = std::clamp(px, 0, p.recipe->width - 1), sy = std::clamp(py, 0, p.recipe->height - 1);
                Engine::Rgba8 c = image.GetPixel(sx, sy);
                if (px != sx || py != sy) c.a = 0;
                atlas.SetPixel(p.x + px, bottom + py, c);
            }
        // The rectangle leaves the padding out, so it matches the size UiSpriteSize reports.
        sprites.push_back({p.recipe->name,
                           {static_cast<float>(p.x), static_cast<float>(bottom), static_cast<float>(p.recipe->width),
                            static_cast<float>(p.recipe->height)}});
    }
    // Puts the table in name order, independent of the packing.
    std::sort(sprites.begin(), sprites.end(),
              [](const Engine::UI::Sprite& a, const Engine::UI::Sprite& b) { return a.name < b.name; });

    const std::filesystem::path texture = assetsRoot / (std::string(UiSprites::kTexture) + ".png");
    std::filesystem::create_directories(texture.parent_path());
    // The texture is written before the table is checked, so a failed validation leaves a new PNG
    // without a new table beside it.
    bool ok = atlas.WritePng(texture.string());
    Engine::UI::SpriteAtlas table;
    table.SetName("Atlas");
    table.Set(UiSprites::kTexture, kAtlasWidth, height, sprites);
    if (std::string problem = table.Validate(); !problem.empty()) {
        Engine::Log::Error("content builder: the interface atlas is wrong: {}", problem);
        return false;
    }
    // Runs even if the PNG failed; &= keeps the earlier failure, so the result is true only when
    // both files were written.
    ok &= Engine::Resources::WriteDataAssetFile(table, assetsRoot / (std::string(UiSprites::kAtlas) + ".json"));
    if (!ok) Engine::Log::Error("content builder: the interface atlas could not be written under {}", assetsRoot.string());
    return ok;
}

}  // namespace Tanglet::Content
