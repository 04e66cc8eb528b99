#pragma once
// The generated meshes a renderer can draw, sized as in Primitives.h: box 1,
// sphere diameter 1, capsule and cylinder diameter 1 and height 2 along y,
// quad 1 x 1 facing -z, plane 10 x 10 facing +y. Dynamic is not generated:
// the mesh comes at run time from a component on the renderer's object
// (DynamicMeshSource.h); it stays last so that stored values keep their numbers.

#include "engine/core/Math.h"
#include "engine/render/EnumField.h"

#include <cstdint>

namespace Engine {

enum class PrimitiveType : int32_t { Box = 0,
                                     Sphere = 1,
                                     Capsule = 2,
                                     Cylinder = 3,
                                     Quad = 4,
                                     Plane = 5,
                                     Dynamic = 6 };
inline constexpr int kPrimitiveTypeCount = 7;

struct PrimitiveTypeNames {
    static constexpr const char* kNames[] = {"Box", "Sphere", "Capsule", "Cylinder", "Quad", "Plane", "Dynamic"};
};
template <>
struct FieldTraits<PrimitiveType> : NamedEnumTraits<PrimitiveType, PrimitiveTypeNames> {};

const char* ToString(PrimitiveType type);
// Local bounds of the unscaled mesh (zero for Dynamic).
const Bounds& PrimitiveBounds(PrimitiveType type);

}  // namespace Engine
