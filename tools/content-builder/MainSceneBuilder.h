#pragma once
// The game's scene "Main" and what it alone uses: the interface atlas, the
// celebration effect template ("Templates/LevelComplete") and the scene file
// ("Scenes/Main"), all rebuilt byte for byte from code.

#include <filesystem>

namespace Tanglet::Content {

// Writes the atlas, the celebration template and the scene under
// assetsRoot; false after logging a failed write.
bool WriteMainScene(const std::filesystem::path& assetsRoot);

}  // namespace Tanglet::Content
