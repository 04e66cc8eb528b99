#pragma once
// The switches of the debug menu's "SDK simulation" section: each a label
// and a getter and setter, asked when the menu opens and set when its toggle
// changes. The menu brings the reachability switch and the ad stand-in's
// fault switches; other stand-ins add theirs at load time:
//
//   static const bool added = DebugSwitches::Add("Review fails", [] { ... }, [](bool on) { ... });

#include <functional>
#include <string>
#include <vector>

namespace Brindle::HyperCasual {

struct DebugSwitch {
    std::string label;
    std::function<bool()> get;
    std::function<void(bool)> set;
};

class DebugSwitches {
public:
    // Returns true, for use in a static initializer.
    static bool Add(std::string label, std::function<bool()> get, std::function<void(bool)> set);
    // Built-in ones first, then the added ones in the order they came.
    static std::vector<DebugSwitch> All();
};

}  // namespace Brindle::HyperCasual
