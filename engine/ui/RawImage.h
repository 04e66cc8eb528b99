#pragma once
// RawImage: a whole texture (or a part of it, uvRect) in the rectangle,
// tinted by the colour. The texture is given at run time (a render texture,
// a goal image) or stored as a resource path.

#include "engine/ui/Graphic.h"

#include <string>

namespace Engine::UI {

class RawImage : public Graphic {
    TANGLET_COMPONENT(RawImage)
public:
    template <class Self> static void DeclareFields(FieldList<Self>& f) {
        Graphic::DeclareFields(f);
        f("texture", &RawImage::_texturePath);
        f("uvRect", &RawImage::_uvRect);
    }

    // The texture drawn: the one set here, else the stored path's.
    TextureHandle Texture() const;
    void SetTexture(TextureHandle texture) { _texture = texture; }
    const std::string& TexturePath() const { return _texturePath; }
    void SetTexturePath(std::string path) { _texturePath = std::move(path); }
    // Texture coordinates (x, y, width, height; 0..1, bottom-left origin).
    const Rect& UvRect() const { return _uvRect; }
    void SetUvRect(const Rect& r) { _uvRect = r; }

    void Draw(GraphicDrawContext& ctx) override;

private:
    std::string _texturePath;
    Rect _uvRect{0, 0, 1, 1};
    TextureHandle _texture;
};

}  // namespace Engine::UI
