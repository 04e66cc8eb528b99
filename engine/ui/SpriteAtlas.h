#pragma once
// SpriteAtlas: a data asset naming rectangles of one texture.
//
//   {"type": "SpriteAtlas", "texture": "UI/Atlas", "width": 512, "height": 256,
//    "sprites": [{"name": "Gem", "rect": [0, 0, 64, 64]}, ...]}
//
// "texture" is the texture's resource path; rectangles are pixels of it with
// the origin at its bottom-left. Loading checks every sprite and names the
// file and the sprite when one is wrong.

#include "engine/core/Registration.h"
#include "engine/render/RenderTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine::UI {

struct Sprite {
    std::string name;
    Rect rect;  // texture pixels
    template <class Self> static void DeclareFields(FieldList<Self>& f) {
        f("name", &Sprite::name);
        f("rect", &Sprite::rect);
    }
};

class SpriteAtlas : public DataAsset {
    TANGLET_DATA_ASSET(SpriteAtlas)
public:
    template <class Self> static void DeclareFields(FieldList<Self>& f) {
        f("texture", &SpriteAtlas::_texture);
        f("width", &SpriteAtlas::_width);
        f("height", &SpriteAtlas::_height);
        f("sprites", &SpriteAtlas::_sprites);
    }

    const std::string& TexturePath() const { return _texture; }
    int Width() const { return _width; }
    int Height() const { return _height; }
    const std::vector<Sprite>& Sprites() const { return _sprites; }
    // Null when the atlas has no sprite of that name.
    const Sprite* FindSprite(std::string_view name) const;
    // Texture coordinates (0..1, bottom-left origin) of a sprite's corners.
    void GetUv(const Sprite& sprite, Vector2& uv0, Vector2& uv1) const;
    // The texture on the renderer, through the UI system's texture lookup;
    // none when there is no renderer (the sprite then draws white).
    TextureHandle Texture() const;

    // Building atlases in code (tests, tools); Validate reports the first problem.
    void Set(std::string texturePath, int width, int height, std::vector<Sprite> sprites);
    // Empty when fine, else a message naming the JSON place (e.g. "/sprites/2/rect: ...").
    std::string Validate() const;

private:
    std::string _texture;
    int _width = 0;
    int _height = 0;
    std::vector<Sprite> _sprites;
};

}  // namespace Engine::UI
