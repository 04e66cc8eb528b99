#pragma once
// The 32 object layers, looked up by name.

#include <string>
#include <string_view>

namespace Engine {

class Layers {
public:
    static constexpr int kCount = 32;
    // -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    static const std::string& LayerToName(int layer);  // "" when unnamed
    static void Define(int layer, std::string name);
    static uint32_t Mask(std::initializer_list<std::string_view> names);
};

}  // namespace Engine
