#pragma once
// Whether a finger can play the table on every device the game ships: the
// game itself runs headless at each device profile's screen, its interface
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
};

// Plays `levels` levels of the game's table on the device, going on past a
// level the bot is stuck on.
DeviceVerdict CheckDevice(const std::string& device, int levels);

std::string EncodeDeviceVerdict(const DeviceVerdict& verdict);
std::optional<DeviceVerdict> DecodeDeviceVerdict(const std::string& text);

// Every device profile in worker processes (`jobs` at a time); prints one
// line per device and one per level that fails on a device. True when every
// level of `entries` cleared on every device; a table other than the one the
// game starts with is not played (and says so).
bool CheckDevices(const std::vector<ValidationEntry>& entries, int jobs);

}  // namespace Tanglet::Author
