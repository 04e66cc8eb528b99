#include "tools/level-generator/Ramp.h"

#include <algorithm>
#include <numeric>

namespace Tanglet::Generator {

std::vector<size_t> RampOrder(const std::vector<float>& difficulty) {
    std::vector<size_t> sorted(difficulty.size());
    std::iota(sorted.begin(), sorted.end(), size_t(0));
    std::stable_sort(sorted.begin(), sorted.end(), [&](size_t a, size_t b) { return difficulty[a] < difficulty[b]; });
    const size_t n = sorted.size();
    // No breather in the last place: the table ends on its hardest level.
    const size_t breathers = n > 0 ? (n - 1) / kRampStride : 0;
    // Breathers are every other level of the easier half (ranks 1, 3, 5, ...):
    // the trend left behind climbs faster than they do, so each one dips.
    std::vector<size_t> pool, trend;
    for (size_t rank = 0; rank < n; ++rank)
        (rank % 2 == 1 && rank / 2 < breathers ? pool : trend).push_back(sorted[rank]);
    std::vector<size_t> out;
    out.reserve(n);
    size_t t = 0, b = 0;
    while (out.size() < n) {
        const bool breather = (out.size() + 1) % kRampStride == 0 && b < pool.size();
        if (breather && t < trend.size()) out.push_back(pool[b++]);
        else if (t < trend.size()) out.push_back(trend[t++]);
        else out.push_back(pool[b++]);
    }
    return out;
}

}  // namespace Tanglet::Generator
