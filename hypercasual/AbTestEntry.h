#pragma once
// One A/B test the game declares: its position in the stored group list, its
// name (stored values begin with it) and its candidate values, each equally
// likely. The definition only; what the game does with the value drawn is
// its own (the game's ABTestParameters).

#include <string>
#include <vector>

namespace Brindle::HyperCasual {

struct AbTestEntry {
    int index = 0;
    std::string prefix;
    std::vector<std::string> values;

    AbTestEntry() = default;
    AbTestEntry(int testIndex, std::string testPrefix, std::vector<std::string> testValues)
        : index(testIndex), prefix(std::move(testPrefix)), values(std::move(testValues)) {}
    // The two values "on" and "off", in that order.
    static AbTestEntry CreateBool(int testIndex, std::string testPrefix) {
        return AbTestEntry(testIndex, std::move(testPrefix), {"on", "off"});
    }
};

}  // namespace Brindle::HyperCasual
