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
    // A kept level turned down later, when the table it was in was played.
    void Dropped(const std::string& reason) { --_kept, ++_rejected[reason]; }
    // A kept level the table did not need.
    void Spare() { --_kept, ++_spare; }

    int Tried() const { return _tried; }
    int KeptCount() const { return _kept; }
    int SpareCount() const { return _spare; }
    const std::map<std::string, int>& Rejections() const { return _rejected; }

    // "candidates tried 40, kept 10 (25.0 %)", the spares and one row per
    // reason, most first.
    std::string Table() const;

private:
    int _tried = 0, _kept = 0, _spare = 0;
    std::map<std::string, int> _rejected;
};

}  // namespace Tanglet::Generator
