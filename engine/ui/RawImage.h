#pragma once
// RawImage: a whole texture (or a part of it, uvRect) in the rectangle,
// tinted by the colour. The texture is given at run time (a render texture,
// a goal image) or stored as a resource path.

#include "engine/render/Texture2D.h"
#include "engine/ui/Graphic.h"

#include <memory>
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

    // The texture drawn: the one set here, else the texture made at run
    // time, else the stored path's.
    TextureHandle Texture() const;
    void SetTexture(TextureHandle texture) { _texture = texture; }
    // A texture made at run time (shared; uploaded when drawn); null clears it.
    void SetTexture2D(std::shared_ptr<Texture2D> texture) { _texture2D = std::move(texture); }
    const std::shared_ptr<Texture2D>& GetTexture2D() const { return _texture2D; }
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
    std::shared_ptr<Texture2D> _texture2D;
};

}  // namespace Engine::UI
