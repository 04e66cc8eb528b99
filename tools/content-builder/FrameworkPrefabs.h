#pragma once
// The service framework's templates under Brindle/Prefabs/: the debug menu,
// the frame-time overlay and the consent dialog. Each root is a rectangle
// that fills the UI root it is made under.

#include <filesystem>

bool WriteFrameworkPrefabs(const std::filesystem::path& assets);
