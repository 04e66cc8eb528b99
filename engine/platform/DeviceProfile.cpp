#include "engine/platform/DeviceProfile.h"

#include <array>

namespace Engine::DeviceProfiles {

namespace {

const std::array<DeviceProfile, 5>& Table() {
    static const std::array<DeviceProfile, 5> table = {{
        {"phone", 1080, 1920, 420.0f, {0, 0, 1080, 1920}},
        // A notch of 120 px at the top and a gesture bar of 80 px at the bottom.
        {"phone-notch", 1080, 2400, 400.0f, {0, 80, 1080, 2200}},
        {"phone-tall", 1080, 2340, 420.0f, {0, 0, 1080, 2340}},
        {"phone-small", 720, 1280, 320.0f, {0, 0, 720, 1280}},
        {"tablet", 1536, 2048, 264.0f, {0, 0, 1536, 2048}},
    }};
    return table;
}

}  // namespace

std::span<const DeviceProfile> All() { return Table(); }

const DeviceProfile* Find(std::string_view name) {
    for (const DeviceProfile& p : Table())
        if (p.name == name) return &p;
    return nullptr;
}

std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const DeviceProfile& p : Table()) names.push_back(p.name);
    return names;
}

}  // namespace Engine::DeviceProfiles
