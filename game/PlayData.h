#pragma once
// The player's progress: gems, the highest level cleared, the content
// version of the furniture table and the furniture bought. Kept in
// "<persistent data folder>/tgplaydata" as compact JSON scrambled with a
// per-write random 4-byte prefix and the game's 16-character key:
//
//   offset 0, 4 bytes: prefix P, int32 little-endian, in plain
//   offset 4, rest:    JSON text (UTF-8), byte j XOR K[j mod 16],
//                      where K[i] = key[i] XOR P[i mod 4]
//
// A save replaces the file atomically (temporary file, flush, rename), so a
// crash leaves the old record or the new one. Main thread only.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Tanglet {

class PlayData {
public:
    static constexpr const char* kFileName = "/tgplaydata";

    int32_t gemAmount = 0;
    int32_t completedLevelIndex = -1;  // -1: none cleared yet
    int32_t dataVersion = 1;
    std::vector<int32_t> unlockedFurnitureIds;  // in the order of purchase

    // Gems after earning (change > 0) or spending (change < 0), held within
    // 0 ... 2147483647: a count at the top stays there rather than wrapping.
    static int32_t GemsAfter(int32_t gems, int64_t change);
    void AddGems(int64_t change) { gemAmount = GemsAfter(gemAmount, change); }

    // The stored record, or a new one with initialDataVersion when the file
    // is missing (normal on a first start) or damaged or unreadable: then it
    // is first renamed to "tgplaydata.damaged-<UTC time>" (".unreadable-")
    // and that is logged as an exception. Should the rename fail, the file
    // stays and no Save replaces it.
    static PlayData Load(int32_t initialDataVersion);
    // Writes the whole record with a fresh prefix; a failure is logged as an
    // exception and the record in memory stays as it is. False on failure.
    bool Save() const;

    // The record as the compact JSON text of the file.
    std::string ToJson() const;
    // The file's bytes for this record with the given prefix.
    std::vector<uint8_t> Encode(int32_t prefix) const;
    // The record in a file's bytes; throws std::runtime_error saying what is wrong.
    static PlayData Decode(std::span<const uint8_t> bytes);

    // data[i] XOR key[i mod key length]; key must not be empty.
    static std::vector<uint8_t> XOR(std::span<const uint8_t> data, std::span<const uint8_t> key);
    // The built-in key's bytes (16).
    static std::span<const uint8_t> Key();
    // "<persistent data folder>/tgplaydata", computed at first use and kept.
    static const std::string& FilePath();
    // Forgets the kept path (a program or test that changes the data folder)
    // and whether a damaged file there had to be kept.
    static void ResetFilePath();

    friend bool operator==(const PlayData&, const PlayData&) = default;
};

}  // namespace Tanglet
