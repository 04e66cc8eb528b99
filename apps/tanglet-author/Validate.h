#pragma once
// Plays every level of a table headless with real physics at fixed 0.02 s
// frames and checks that it is solvable and strict: not complete at the
// first check; complete within 6 s of the last cut for seeded orders and
// timings of its surplus cuts; never complete while any surplus rope is
// intact (each one left alone while the others are cut in the seeded
// orders); OnLevelFail at the first wrong cut; deadlock once every rope is
// cut (when its goal needs a rope).

#include <string>
#include <vector>

namespace Tanglet::Author {

struct ValidateSettings {
    int orders = 20;              // seeded cut orders and timings per level
    float step = 0.02f;           // s per frame
    float completeWithin = 6.0f;  // s after the last cut
};

struct LevelVerdict {
    std::string level;
    int ropes = 0, surplus = 0;
    bool startOk = false;     // not complete at the first check
    int ordersOk = 0;         // orders that completed in time
    float worstSeconds = 0;   // slowest completion after the last cut
    bool failOk = true;       // wrong cut reported once (or nothing to check)
    bool deadlockOk = true;   // all ropes cut: deadlock (or nothing to check)
    bool intactOk = true;     // never complete with a surplus rope intact
    double simulatedSeconds = 0;
    std::string problem;      // the first thing that went wrong
    bool Passed(int orders) const { return startOk && ordersOk == orders && failOk && deadlockOk && intactOk; }
};

LevelVerdict ValidateLevel(const std::string& levelPath, const ValidateSettings& settings = {});

// Prints one row per level, the wall time and the speed-up over real time;
// returns the number of levels that failed (or 1 when the table is empty).
int ValidateTable(const std::string& table, const ValidateSettings& settings = {});

}  // namespace Tanglet::Author
