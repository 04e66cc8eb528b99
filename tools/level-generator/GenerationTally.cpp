#include "tools/level-generator/GenerationTally.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace Tanglet::Generator {

std::string GenerationTally::Table() const {
    auto share = [&](int n) { return _tried > 0 ? 100.0 * n / _tried : 0.0; };
    std::vector<std::pair<std::string, int>> rows = {{"tried", _tried}, {"kept", _kept}};
    if (_spare > 0) rows.emplace_back("spare (kept, not needed)", _spare);
    std::vector<std::pair<std::string, int>> rejected(_rejected.begin(), _rejected.end());
    std::stable_sort(rejected.begin(), rejected.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [reason, n] : rejected) rows.emplace_back("rejected: " + reason, n);
    // The label column is as wide as its longest label: a reason is a
    // sentence of the validation, and cut short it says nothing.
    size_t width = 28;
    for (const auto& row : rows) width = std::max(width, row.first.size());
    std::string out = fmt::format("{:<{}} {:>6} {:>7}\n", "candidates", width, "count", "share");
    for (const auto& [label, n] : rows) out += fmt::format("{:<{}} {:>6} {:>6.1f}%\n", label, width, n, share(n));
    return out;
}

}  // namespace Tanglet::Generator
