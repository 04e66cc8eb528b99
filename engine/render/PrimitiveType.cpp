/*
 * Looks up a primitive type's name and unscaled bounds by its enum number. Negative values become
 * huge as size_t, so one comparison catches both ends and gives "?" or the box's bounds.
 */
#include "engine/render/PrimitiveType.h"

#include "engine/render/Primitives.h"

#include <array>

namespace Engine {

const char* ToString(PrimitiveType type) {
    const auto i = static_cast<size_t>(type);
    return i < std::size(PrimitiveTypeNames::kNames) ? PrimitiveTypeNames::kNames[i] : "?";
}

const Bounds& PrimitiveBounds(PrimitiveType type) {
    // Meshes are built and measured once, on the first call; the slots must follow the enum's
    // numbers.
    static const std::array<Bounds, kPrimitiveTypeCount> bounds = [] {
        std::array<Bounds, kPrimitiveTypeCount> b;
        b[0] = Primitives::Box().ComputeBounds();
        b[1] = Primitives::Sphere().ComputeBounds();
        b[2] = Primitives::Capsule().ComputeBounds();
        b[3] = Primitives::Cylinder().ComputeBounds();
        b[4] = Primitives::Quad().ComputeBounds();
        b[5] = Primitives::Plane(1).ComputeBounds();
        b[6] = Bounds{};
        return b;
    }();
    const auto i = static_cast<size_t>(type);
    return bounds[i < bounds.size() ? i : 0];
}

}  // namespace Engine
