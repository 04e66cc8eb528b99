#pragma once
// Calls a stand-in has promised for later: each falls due at a time of the
// stand-in's clock (seconds) and runs at the first RunDue at or after it, in
// the order the calls were made. Calls added while running wait for the next
// RunDue. Main thread only.

#include <functional>
#include <vector>

namespace Sdk {

class DueCalls {
public:
    void Add(double due, std::function<void()> call) { _pending.push_back({due, std::move(call)}); }
    bool Empty() const { return _pending.empty(); }

    void RunDue(double now) {
        if (_pending.empty()) return;
        std::vector<Call> due;
        for (auto it = _pending.begin(); it != _pending.end();) {
            if (it->due <= now) {
                due.push_back(std::move(*it));
                it = _pending.erase(it);
            } else {
                ++it;
            }
        }
        for (Call& c : due) c.run();
    }

private:
    struct Call {
        double due;
        std::function<void()> run;
    };
    std::vector<Call> _pending;
};

}  // namespace Sdk
