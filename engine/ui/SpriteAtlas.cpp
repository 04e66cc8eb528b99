/*
 * Loads sprite atlases from JSON, checks them, and answers lookups by sprite name, texture
 * coordinates and renderer texture. The loader registered here reads a file, confirms its type and
 * runs Validate before handing the asset out; any failure gives null. The atlas keeps only the
 * texture's path, so the handle is asked of the UI system at each call.
 */
#include "engine/ui/SpriteAtlas.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/ui/UiSystem.h"

#include <fmt/format.h>

#include <set>

namespace Engine::UI {

TANGLET_REGISTER_DATA_ASSET(SpriteAtlas)

namespace {

// Atlases load as plain data assets, then their sprites are checked, so a
// broken atlas never reaches a running scene.
[[maybe_unused]] const bool atlasLoaderRegistered = [] {
    Resources::RegisterLoader(typeid(SpriteAtlas), {".json"},
                              [](const std::filesystem::path& file, const std::string&) -> std::shared_ptr<Object> {
                                  auto loaded = Resources::ReadDataAssetFile(file);
                                  if (!loaded) return nullptr;  // the reader has said why
                                  auto asset = std::dynamic_pointer_cast<SpriteAtlas>(loaded);
                                  // The file's own type entry decides what was read, so a
                                  // well-formed asset of another type gets this far and is refused
                                  // by the cast.
                                  if (!asset) {
                                      Log::Error("{}: /type: expected a SpriteAtlas, found a {}", file.string(),
                                                 loaded->Type().name);
                                      return nullptr;
                                  }
                                  if (std::string problem = asset->Validate(); !problem.empty()) {
                                      Log::Error("{}: {}", file.string(), problem);
                                      return nullptr;
                                  }
                                  return asset;
                              });
    return true;
}();

}  // namespace

// Stores the values unchecked: the loader runs Validate itself, but code building an atlas this
// way has to call it.
void SpriteAtlas::Set(std::string texturePath, int width, int height, std::vector<Sprite> sprites) {
    _texture = std::move(texturePath);
    _width = width;
    _height = height;
    _sprites = std::move(sprites);
}

std::string SpriteAtlas::Validate() const {
    if (_width <= 0 || _height <= 0)
        return fmt::format("/width: the texture size must be positive, found {} x {}", _width, _height);
    // Views into the sprites' own names, with no copies; they stay valid because nothing changes
    // _sprites during the check.
    std::set<std::string_view> names;
    for (size_t i = 0; i < _sprites.size(); ++i) {
        const Sprite& s = _sprites[i];
        if (s.name.empty()) return fmt::format("/sprites/{}/name: a sprite needs a name", i);
        if (!names.insert(s.name).second) return fmt::format("/sprites/{}/name: \"{}\" appears twice", i, s.name);
        const Rect& r = s.rect;
        // Touching the far edge is allowed. In a texture 512 wide, a sprite 64 wide fits at x =
        // 448 (448 + 64 = 512) but not at x = 449.
        if (r.width <= 0 || r.height <= 0 || r.x < 0 || r.y < 0 || r.x + r.width > static_cast<float>(_width) ||
            r.y + r.height > static_cast<float>(_height))
            return fmt::format("/sprites/{}/rect: \"{}\" [{}, {}, {}, {}] is not inside the {} x {} texture", i,
                               s.name, r.x, r.y, r.width, r.height, _width, _height);
    }
    return {};
}

// Returns a pointer into _sprites, which a later Set invalidates. Names are unique in a validated
// atlas, so the first match is the only one.
const Sprite* SpriteAtlas::FindSprite(std::string_view name) const {
    for (const Sprite& s : _sprites)
        if (s.name == name) return &s;
    return nullptr;
}

void SpriteAtlas::GetUv(const Sprite& sprite, Vector2& uv0, Vector2& uv1) const {
    // An atlas that was never filled has size 0 x 0; the floor of 1 keeps the division below
    // defined.
    const Vector2 size{static_cast<float>(std::max(_width, 1)), static_cast<float>(std::max(_height, 1))};
    uv0 = sprite.rect.Min() / size;
    // For the rectangle [0, 0, 64, 64] in a 512 x 256 texture, uv0 is (0, 0) and uv1 is (0.125,
    // 0.25).
    uv1 = sprite.rect.Max() / size;
}

TextureHandle SpriteAtlas::Texture() const {
    // Find, not Current: asking for a texture must not create a UI system.
    UiSystem* ui = UiSystem::Find();
    return ui ? ui->ResolveTexture(_texture) : TextureHandle{};
}

}  // namespace Engine::UI
