#pragma once
// The scene "MyRoom" (a cosy corner room with its furniture, the room camera,
// the unlock effect and the room's interface) and the furniture tables
// "FurnitureTables/FurnitureTable_1" and "_2" that sell its pieces.

#include <filesystem>

namespace Tanglet::Content {

// Writes the room's materials, the scene and both tables under assetsRoot;
// the interface atlas must have been written first. False after logging.
bool WriteMyRoom(const std::filesystem::path& assetsRoot);

}  // namespace Tanglet::Content
