#pragma once
// Image: a sprite from a SpriteAtlas (or plain white without one), tinted by
// the colour. Simple images fill their rectangle; filled images show the
// fill amount (0..1) of it, cut straight (horizontal, vertical) or as a
// sector turning about a corner (radial 90), an edge's middle (radial 180)
// or the centre (radial 360).

#include "engine/core/StoredEnum.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/SpriteAtlas.h"

#include <string>

namespace Engine::UI {

enum class ImageType : int32_t {
    Simple = 0,
    Filled = 3,
};
TANGLET_STORED_ENUM(ImageType, Simple, Filled)

enum class FillMethod : int32_t {
    Horizontal = 0,
    Vertical = 1,
    Radial90 = 2,
    Radial180 = 3,
    Radial360 = 4,
};
TANGLET_STORED_ENUM(FillMethod, Horizontal, Vertical, Radial90, Radial180, Radial360)

// Where the fill starts, per method.
namespace FillOrigin {
enum Horizontal : int32_t { Left = 0,
                            Right = 1 };
enum Vertical : int32_t { Bottom = 0,
                          Top = 1 };
enum Radial90 : int32_t { BottomLeft = 0,
                          TopLeft = 1,
                          TopRight = 2,
                          BottomRight = 3 };
// Radial 180: the edge whose middle is the centre; radial 360: the side the first edge points to.
enum Radial : int32_t { RadialBottom = 0,
                        RadialLeft = 1,
                        RadialTop = 2,
                        RadialRight = 3 };
}  // namespace FillOrigin

class Image : public Graphic {
    TANGLET_COMPONENT(Image)
public:
    template <class Self> static void DeclareFields(FieldList<Self>& f) {
        Graphic::DeclareFields(f);
        f("atlas", &Image::_atlas);
        f("sprite", &Image::_sprite);
        f("imageType", &Image::_type);
        f("fillMethod", &Image::_fillMethod);
        f("fillOrigin", &Image::_fillOrigin);
        f("fillAmount", &Image::_fillAmount);
        f("fillClockwise", &Image::_fillClockwise);
    }

    const std::string& SpriteName() const { return _sprite; }
    SpriteAtlas* Atlas() const { return _atlas.Get(); }
    // A sprite of the present atlas ("" for plain white).
    void SetSprite(std::string name);
    void SetSprite(std::shared_ptr<SpriteAtlas> atlas, std::string name);

    ImageType GetImageType() const { return _type; }
    void SetImageType(ImageType type) { _type = type; }
    FillMethod GetFillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod method) { _fillMethod = method; }
    int FillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(int origin) { _fillOrigin = origin; }
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount) { _fillAmount = Math::Clamp01(amount); }
    bool FillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool clockwise) { _fillClockwise = clockwise; }

    void Draw(GraphicDrawContext& ctx) override;

private:
    // The sprite's texture and texture coordinates (whole texture or white).
    TextureHandle SpriteTexture(Vector2& uv0, Vector2& uv1);

    AssetRef<SpriteAtlas> _atlas;
    std::string _sprite;
    ImageType _type = ImageType::Simple;
    FillMethod _fillMethod = FillMethod::Radial360;
    int _fillOrigin = 0;
    float _fillAmount = 1.0f;
    bool _fillClockwise = true;
    std::string _warnedSprite;  // the missing sprite already reported
    std::vector<Vector2> _fan, _fanUv;
    std::vector<uint32_t> _fanIndices;
};

// The filled part of a rectangle as a triangle fan (first point the fan's
// centre), in the rectangle's own coordinates. Empty when nothing shows.
// Exposed for the image's tests and benchmarks.
void BuildFillPolygon(const Rect& rect, FillMethod method, int origin, float amount, bool clockwise,
                      std::vector<Vector2>& fan);

}  // namespace Engine::UI
