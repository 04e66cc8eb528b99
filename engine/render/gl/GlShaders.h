#pragma once
// GLSL ES 3.00 sources of the renderer's programs.

namespace Engine::GlShaders {

// Meshes: toon lit and unlit share the vertex stage.
extern const char* const MeshVertex;
extern const char* const ToonFragment;
extern const char* const UnlitFragment;
// Inverted hull pushed out along smoothed normals by a fixed pixel width.
extern const char* const OutlineVertex;
extern const char* const FlatFragment;
// Depth only, for the shadow map.
extern const char* const ShadowVertex;
extern const char* const ShadowFragment;
// Vertex-coloured, textured triangles: lines, particles and the overlay.
extern const char* const ColoredVertex;
extern const char* const ColoredFragment;

}  // namespace Engine::GlShaders
