#pragma once
// The service framework's templates under Brindle/Prefabs/: the debug menu,
// the frame-time overlay, the consent dialog and the no-connection overlay. Each root is a rectangle
// that fills the UI root it is made under.

#include <filesystem>

bool WriteFrameworkPrefabs(const std::filesystem::path& assets);
