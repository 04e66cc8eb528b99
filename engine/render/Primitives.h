#pragma once
// Generated primitive meshes with normals and uvs, sized like the usual
// engine primitives so that a unit scale reads the same everywhere.

#include "engine/render/MeshData.h"

namespace Engine::Primitives {

MeshData Box();                                         // 1 x 1 x 1, centred
MeshData Sphere(int segments = 24, int rings = 16);     // radius 0.5
MeshData Capsule(int segments = 24, int capRings = 8);  // radius 0.5, height 2 along y
MeshData Cylinder(int segments = 24);                   // radius 0.5, height 2 along y
MeshData Quad();                                        // 1 x 1 in the xy plane, facing -z
MeshData Plane(int divisions = 10);                     // 10 x 10 in the xz plane, facing +y
// A grid of (columns + 1) x (rows + 1) vertices in the xy plane facing -z,
// width x height, centred; vertex (c, r) is at r * (columns + 1) + c with
// rows from the bottom. For meshes rewritten every frame (cloth).
MeshData Grid(float width, float height, int columns, int rows);

}  // namespace Engine::Primitives
