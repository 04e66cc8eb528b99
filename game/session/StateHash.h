#pragma once
// A 64-bit fingerprint of the simulation: every active rigid body's pose and
// velocities in hierarchy order over the loaded scenes, the game manager's
// state and level index, and the progress record. Two runs that did the same
// thing frame by frame give the same value, bit for bit.

#include <cstdint>
#include <span>
#include <string>

namespace Tanglet {

class GameManager;

class StateHash {
public:
    // The game manager may be null (a scene without the game).
    static uint64_t Of(const GameManager* gameManager);
    // 16 lower-case hexadecimal digits.
    static std::string Hex(uint64_t hash);

    // FNV-1a over raw bytes, continuing from `hash`.
    static uint64_t Mix(uint64_t hash, std::span<const uint8_t> bytes);
    static constexpr uint64_t kSeed = 0xcbf29ce484222325ull;
};

}  // namespace Tanglet
