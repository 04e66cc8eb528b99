#pragma once
// Whether a finger can play a table on every device the game ships: the
// game itself runs headless at each device profile's screen, put into the
// table's level-table A/B group (TestGroupAssignment.h), its interface
// on top as in play, and the player bot plays the table through the input
// queue with the shared stroke planner (a press over the interface goes to
// the interface, a stroke must cut its rope and miss every other). A level
// where the bot finds no such stroke, or cuts a needed rope, or does not
// clear, fails on that device, named with its rope.

#include "apps/tanglet-author/Validate.h"

#include <optional>
#include <string>
#include <vector>

namespace Tanglet::Author {

struct DeviceVerdict {
    std::string device;
    std::string table;
    int width = 0, height = 0;
    std::vector<std::string> cleared;  // level names, in the order played
    struct Stuck {
        int index = 0;
        std::string level;
        std::string why;  // names the rope
    };
    std::vector<Stuck> stuck;
    double gameSeconds = 0;
    std::string problem;  // the run could not be made at all
    std::string output;   // what a failed worker printed (not encoded)
};

// Plays `levels` levels of the level table `table` on the device, going on
// past a level the bot is stuck on.
DeviceVerdict CheckDevice(const std::string& device, const std::string& table, int levels);

// The table's first `levels` levels played on every device profile, in
// worker processes (`jobs` at a time), a verdict per device in the profiles'
// order; `stopped` is the quit signal that ended the run early, or 0.
std::vector<DeviceVerdict> PlayOnDevices(const std::string& table, int levels, int jobs, int& stopped);

std::string EncodeDeviceVerdict(const DeviceVerdict& verdict);
std::optional<DeviceVerdict> DecodeDeviceVerdict(const std::string& text);

// Every device profile in worker processes (`jobs` at a time); prints one
// line per device and one per level that fails on a device. True when every
// level of `entries` cleared on every device. The levels are played as the
// level table that lists them; levels no table lists are not played (and it
// says so).
bool CheckDevices(const std::vector<ValidationEntry>& entries, int jobs);

}  // namespace Tanglet::Author
