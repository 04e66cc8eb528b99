#pragma once
// What a generation run did with its candidates: how many it tried and
// kept, and why it turned the others down, as the table printed at the end.

#include <map>
#include <string>

namespace Tanglet::Generator {

class GenerationTally {
public:
    void Kept() { ++_tried, ++_kept; }
    // `reason` is a short column-like word ("intact", "orders", "goal alike").
    void Rejected(const std::string& reason) { ++_tried, ++_rejected[reason]; }

    int Tried() const { return _tried; }
    int KeptCount() const { return _kept; }
    const std::map<std::string, int>& Rejections() const { return _rejected; }

    // "candidates tried 40, kept 10 (25.0 %)" and one row per reason, most first.
    std::string Table() const;

private:
    int _tried = 0, _kept = 0;
    std::map<std::string, int> _rejected;
};

}  // namespace Tanglet::Generator
