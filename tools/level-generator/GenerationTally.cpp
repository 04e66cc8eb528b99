#include "tools/level-generator/GenerationTally.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace Tanglet::Generator {

std::string GenerationTally::Table() const {
    auto share = [&](int n) { return _tried > 0 ? 100.0 * n / _tried : 0.0; };
    std::string out = fmt::format("{:<28} {:>6} {:>7}\n", "candidates", "count", "share");
    out += fmt::format("{:<28} {:>6} {:>6.1f}%\n", "tried", _tried, share(_tried));
    out += fmt::format("{:<28} {:>6} {:>6.1f}%\n", "kept", _kept, share(_kept));
    std::vector<std::pair<std::string, int>> rows(_rejected.begin(), _rejected.end());
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [reason, n] : rows) out += fmt::format("{:<28} {:>6} {:>6.1f}%\n", "rejected: " + reason, n, share(n));
    return out;
}

}  // namespace Tanglet::Generator
