#pragma once
// The order a table's levels are played in, from their difficulty figures:
// a ramp that rises from the easiest level to the hardest, with a breather
// (an easier level drawn from the lower half) after every three, the way
// the hand-made table lets the player catch breath.

#include <cstddef>
#include <vector>

namespace Tanglet::Generator {

inline constexpr size_t kRampStride = 4;  // every fourth level is a breather

// Indexes into `difficulty` in play order. Ties keep their given order, so
// the ramp of the same figures is always the same.
std::vector<size_t> RampOrder(const std::vector<float>& difficulty);

}  // namespace Tanglet::Generator
