#include "engine/platform/DeviceProfile.h"

#include <array>
#include <deque>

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

// Profiles defined at run time; a deque keeps them where Find found them.
std::deque<DeviceProfile>& Defined() {
    static std::deque<DeviceProfile> defined;
    return defined;
}

}  // namespace

std::span<const DeviceProfile> All() { return Table(); }

const DeviceProfile* Find(std::string_view name) {
    for (const DeviceProfile& p : Table())
        if (p.name == name) return &p;
    for (const DeviceProfile& p : Defined())
        if (p.name == name) return &p;
    return nullptr;
}

void Define(const DeviceProfile& profile) {
    for (const DeviceProfile& p : Table())
        if (p.name == profile.name) return;
    for (DeviceProfile& p : Defined())
        if (p.name == profile.name) {
            p = profile;
            return;
        }
    Defined().push_back(profile);
}

std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const DeviceProfile& p : Table()) names.push_back(p.name);
    for (const DeviceProfile& p : Defined()) names.push_back(p.name);
    return names;
}

}  // namespace Engine::DeviceProfiles
