#pragma once
// Plain data shared by the render server and its callers: resource handles,
// materials and pipeline settings. No backend type appears here.

#include "engine/core/Math.h"

#include <cstdint>

namespace Engine {

// A typed id for a resource held by the renderer; 0 means none.
template <class Tag>
struct RenderHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RenderHandle, RenderHandle) = default;
};
using MeshHandle = RenderHandle<struct MeshTag>;
using TextureHandle = RenderHandle<struct TextureTag>;
using RenderTextureHandle = RenderHandle<struct RenderTextureTag>;

enum class ShaderKind : int32_t {
    ToonLit = 0,          // banded diffuse, shadows, optional dark outline
    UnlitColor = 1,       // flat colour (times the main texture when it has one)
    UnlitTransparent = 2  // textured, alpha blended, drawn after the opaque pass
};

const char* ToString(ShaderKind kind);

// How one surface is painted. Copied by value into every draw item.
struct DrawMaterial {
    ShaderKind shader = ShaderKind::ToonLit;
    Color color = Color::White();
    TextureHandle mainTexture;     // none: plain white
    bool shadowCasterPass = true;  // the pass that writes the shadow map
    bool outlinePass = true;       // inverted hull (toon shader only)
    bool receiveShadows = true;    // darkened where the shadow map says (toon shader only)
    Color outlineColor{0.13f, 0.1f, 0.12f, 1.0f};
    float outlineWidth = 3.0f;  // pixels of the screen (before render scale)
};

enum class CameraClear : int32_t { ColorAndDepth = 0,
                                   DepthOnly = 1,
                                   Nothing = 2 };

struct RenderPipelineSettings {
    int shadowMapResolution = 2048;  // pixels per side of the main light's shadow map
    int msaaSamples = 1;             // 1, 2 or 4; anything else reads as 1
    float renderScale = 1.0f;        // fraction of the screen resolution rendered, (0, 1]
};

// The sample count actually used for a requested one.
int ValidMsaaSamples(int requested);

}  // namespace Engine
