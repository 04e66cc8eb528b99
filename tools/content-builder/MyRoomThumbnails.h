#pragma once
// The purchase buttons' pictures: each furniture piece rendered on its own
// (three-quarter view, transparent background) into one atlas,
// "UI/FurnitureAtlas" with its texture "UI/FurnitureAtlasTexture", the
// sprite of a piece named "furniture_" + its object's name. A new piece gets
// its picture by rebuilding the content.

#include "engine/core/GameObject.h"

#include <filesystem>
#include <vector>

namespace Tanglet::Content {

inline constexpr const char* kFurnitureAtlas = "UI/FurnitureAtlas";
inline constexpr const char* kFurnitureAtlasTexture = "UI/FurnitureAtlasTexture";

// Renders the pieces (detached objects, left as they are) offscreen and
// writes both files; false after logging.
bool WriteFurnitureThumbnails(const std::filesystem::path& assetsRoot, const std::vector<Engine::GameObject*>& pieces);

}  // namespace Tanglet::Content
