/*
 * Keeps one process-wide table of layer names and turns names into indices and bit masks, with an
 * empty string marking an unnamed slot.
 */
#include "engine/core/Layers.h"

#include <array>

namespace Engine {

namespace {
std::array<std::string, Layers::kCount>& Names() {
    static std::array<std::string, Layers::kCount> names = [] {
        std::array<std::string, Layers::kCount> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        n[8] = "GoalImage";
        n[9] = "Puppet";
        n[10] = "Rope";
        n[11] = "Stage";
        return n;
    }();
    return names;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
    const auto& n = Names();
    // Unnamed slots are skipped, so an empty name finds nothing instead of matching the first gap.
    for (int i = 0; i < kCount; ++i)
        if (!n[i].empty() && n[i] == name) return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) {
    static const std::string none;
    return layer >= 0 && layer < kCount ? Names()[layer] : none;
}

void Layers::Define(int layer, std::string name) {
    if (layer >= 0 && layer < kCount) Names()[layer] = std::move(name);
}

uint32_t Layers::Mask(std::initializer_list<std::string_view> names) {
    uint32_t m = 0;
    // Unknown names add no bit. "Water" and "UI" give 1 << 4 | 1 << 5 = 0x30.
    for (auto n : names)
        if (int l = NameToLayer(n); l >= 0) m |= 1u << l;
    return m;
}

}  // namespace Engine
