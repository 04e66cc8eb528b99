/*
 * Draws a sprite, whole or partly filled, as triangles in the object's local rectangle. Draw
 * resolves the sprite to a texture and uv range, then emits either one quad or the polygon from
 * BuildFillPolygon. For radial fills, RadialSector gives the centre and the edge angles,
 * BoundaryHit finds where the first and last edges meet the rectangle's border, and the corners
 * swept between them are put in order. The fan vectors are members, so their storage is reused
 * from one draw to the next.
 */
#include "engine/ui/Image.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {

TANGLET_REGISTER_COMPONENT(Image)

void Image::SetSprite(std::string name) { _sprite = std::move(name); }

void Image::SetSprite(std::shared_ptr<SpriteAtlas> atlas, std::string name) {
    _atlas = AssetRef<SpriteAtlas>(std::move(atlas));
    _sprite = std::move(name);
}

TextureHandle Image::SpriteTexture(Vector2& uv0, Vector2& uv1) {
    uv0 = {0.0f, 0.0f};
    uv1 = {1.0f, 1.0f};
    if (_sprite.empty() || !_atlas) return {};
    const Sprite* sprite = _atlas->FindSprite(_sprite);
    if (!sprite) {
        // Draw comes here repeatedly, so a missing name is reported once. Only the last one is
        // remembered: a different missing name warns again.
        if (_warnedSprite != _sprite) {
            Log::Warning("Image \"{}\": atlas \"{}\" has no sprite \"{}\"; drawing white", GetGameObject().Name(),
                         _atlas->ResourcePath(), _sprite);
            _warnedSprite = _sprite;
        }
        return {};
    }
    _atlas->GetUv(*sprite, uv0, uv1);
    return _atlas->Texture();
}

void Image::Draw(GraphicDrawContext& ctx) {
    const Color color = FinalColor(ctx.groupAlpha);
    if (color.a <= 0.0f) return;  // invisible; still a raycast target
    const Rect rect = GetRectTransform().GetRect();
    Vector2 uv0, uv1;
    const TextureHandle texture = SpriteTexture(uv0, uv1);
    if (_type != ImageType::Filled) {
        EmitQuad(ctx, texture, rect, uv0, uv1, color);
        return;
    }
    BuildFillPolygon(rect, _fillMethod, _fillOrigin, _fillAmount, _fillClockwise, _fan);
    if (_fan.size() < 3) return;
    _fanUv.resize(_fan.size());
    const Vector2 size{rect.width != 0 ? rect.width : 1.0f, rect.height != 0 ? rect.height : 1.0f};
    // Each point gets the uv of its place in the full rectangle, so the fill cuts the sprite
    // instead of squeezing it. Halfway across a u range of 0.2 to 0.6 gives 0.4.
    for (size_t i = 0; i < _fan.size(); ++i) _fanUv[i] = uv0 + (_fan[i] - rect.Min()) / size * (uv1 - uv0);
    _fanIndices.clear();
    // Every triangle shares point 0: five points give (0,1,2), (0,2,3) and (0,3,4).
    for (uint32_t i = 1; i + 1 < _fan.size(); ++i) _fanIndices.insert(_fanIndices.end(), {0u, i, i + 1});
    Emit(ctx, texture, _fan.data(), _fanUv.data(), _fan.size(), _fanIndices.data(), _fanIndices.size(), color);
}

namespace {

constexpr float kAngleEpsilon = 1e-3f;  // degrees

// Follows the ray to the side it faces on each axis and stops at the nearer one. From the centre
// (50, 25) of a 100 by 50 rectangle at 45 degrees, the top is about 35.4 away and the right side
// 70.7, so the hit is (75, 50).
Vector2 BoundaryHit(const Rect& r, Vector2 from, float degrees) {
    const float rad = degrees * Math::Deg2Rad;
    const Vector2 d{std::cos(rad), std::sin(rad)};
    float t = std::numeric_limits<float>::infinity();
    // A direction component this small is taken as parallel to that pair of sides, which avoids
    // dividing by almost zero.
    constexpr float eps = 1e-6f;
    if (d.x > eps) t = std::min(t, (r.x + r.width - from.x) / d.x);
    if (d.x < -eps) t = std::min(t, (r.x - from.x) / d.x);
    if (d.y > eps) t = std::min(t, (r.y + r.height - from.y) / d.y);
    if (d.y < -eps) t = std::min(t, (r.y - from.y) / d.y);
    if (!std::isfinite(t)) return from;
    const Vector2 p = from + d * std::max(t, 0.0f);
    // Rounding can put the point just past the border; clamping brings it back.
    return {Math::Clamp(p.x, r.x, r.x + r.width), Math::Clamp(p.y, r.y, r.y + r.height)};
}

// Angles in degrees, counter-clockwise from +x (screen y up).
void RadialSector(const Rect& r, FillMethod method, int origin, Vector2& centre, float& lo, float& hi) {
    const Vector2 mn = r.Min(), mx = r.Max(), c = r.Center();
    if (method == FillMethod::Radial90) {
        // The mask keeps any stored origin within 0 to 3; here 3 falls to the default case.
        switch (origin & 3) {
            case FillOrigin::BottomLeft:
                centre = mn;
                lo = 0;
                hi = 90;
                return;
            case FillOrigin::TopLeft:
                centre = {mn.x, mx.y};
                // The angles may be negative or pass 180 so that lo stays below hi and hi - lo is
                // the sector's span.
                lo = -90;
                hi = 0;
                return;
            case FillOrigin::TopRight:
                centre = mx;
                lo = 180;
                hi = 270;
                return;
            default:
                centre = {mx.x, mn.y};
                lo = 90;
                hi = 180;
                return;
        }
    }
    if (method == FillMethod::Radial180) {
        switch (origin & 3) {
            case FillOrigin::RadialBottom:
                centre = {c.x, mn.y};
                lo = 0;
                hi = 180;
                return;
            case FillOrigin::RadialLeft:
                centre = {mn.x, c.y};
                lo = -90;
                hi = 90;
                return;
            case FillOrigin::RadialTop:
                centre = {c.x, mx.y};
                lo = 180;
                hi = 360;
                return;
            default:
                centre = {mx.x, c.y};
                lo = 90;
                hi = 270;
                return;
        }
    }
    // Radial 360: the first edge points from the centre to the origin side.
    static constexpr float kStart[4] = {270, 180, 90, 0};  // bottom, left, top, right
    centre = c;
    // A full turn has a single starting edge, so lo equals hi and the caller uses 360 as the span
    // instead of their difference.
    lo = hi = kStart[origin & 3];
}

}  // namespace

void BuildFillPolygon(const Rect& rect, FillMethod method, int origin, float amount, bool clockwise,
                      std::vector<Vector2>& fan) {
    fan.clear();
    amount = Math::Clamp01(amount);
    if (amount <= 0.0f || rect.width <= 0.0f || rect.height <= 0.0f) return;

    if (method == FillMethod::Horizontal || method == FillMethod::Vertical) {
        Rect part = rect;
        const bool horizontal = method == FillMethod::Horizontal;
        // These references point into part, so changing them reshapes the rectangle along the
        // chosen axis only.
        float& start = horizontal ? part.x : part.y;
        float& length = horizontal ? part.width : part.height;
        const float full = length;
        length = full * amount;
        // Keeps the far side fixed: a width of 100 at amount 0.25 leaves 25, moved right by 75.
        if (origin == 1) start += full - length;  // right or top
        fan = {part.Min(), {part.x, part.y + part.height}, part.Max(), {part.x + part.width, part.y}};
        return;
    }

    Vector2 centre;
    float lo = 0, hi = 0;
    RadialSector(rect, method, origin, centre, lo, hi);
    const float span = method == FillMethod::Radial360 ? 360.0f : hi - lo;
    const float sweep = span * amount;
    // Clockwise runs from the high edge downwards (angles fall); anticlockwise from the low edge up.
    const float first = clockwise ? hi : lo;
    const float turn = clockwise ? -1.0f : 1.0f;

    fan.push_back(centre);
    fan.push_back(BoundaryHit(rect, centre, first));
    // Corners inside the sweep, in sweep order.
    struct Corner {
        float along;
        Vector2 p;
    } inside[4];
    int count = 0;
    const Vector2 corners[4] = {rect.Min(), {rect.x, rect.y + rect.height}, rect.Max(), {rect.x + rect.width, rect.y}};
    for (const Vector2& corner : corners) {
        const Vector2 d = corner - centre;
        if (glm::dot(d, d) < 1e-8f) continue;  // the sector turns about this corner
        // Degrees from the first edge to this corner in the turning direction, brought into 0 to
        // 360 by the next line. In a square turning clockwise from 270, the bottom-left corner
        // lies at -135, so -(-135 - 270) = 405 wraps to 45.
        float along = std::fmod(turn * (std::atan2(d.y, d.x) * Math::Rad2Deg - first), 360.0f);
        if (along < 0) along += 360.0f;
        // A value just under 360 is a corner on the first edge with rounding error; as 0 it is
        // dropped below.
        if (along > 360.0f - kAngleEpsilon) along = 0;
        // Corners on either edge are already added by BoundaryHit, so keeping them would double a
        // point.
        if (along <= kAngleEpsilon || along >= sweep - kAngleEpsilon) continue;
        // Insertion keeps the (at most four) corners in sweep order.
        int at = count++;
        for (; at > 0 && inside[at - 1].along > along; --at) inside[at] = inside[at - 1];
        inside[at] = {along, corner};
    }
    for (int i = 0; i < count; ++i) fan.push_back(inside[i].p);
    // Closes the sweep. A square filled to 0.5 by Radial360 from the bottom has the centre, two
    // hits and the two corners at 45 and 135: five points. At a full turn this hit falls on the
    // first one and closes the outline.
    fan.push_back(BoundaryHit(rect, centre, first + turn * sweep));
}

}  // namespace Engine::UI
