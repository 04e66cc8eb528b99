/*
 * Shader text for drawing meshes lit or flat, their outlines, the shadow map and coloured
 * triangles. The shadow pair stores depth as the light sees it; MeshVertex projects each vertex
 * with a light matrix, which must be the same one, and ToonFragment compares the result with the
 * stored depth, so the map has to be drawn first. Attribute locations and uniform names are fixed
 * in the strings, so C++ vertex layouts and uniform lookups must change together with them.
 */
#include "engine/render/gl/GlShaders.h"

namespace Engine::GlShaders {

// The normal is made unit length before the offset, so uNormalOffset is a world distance whatever
// the model's scale.
const char* const MeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform float uNormalOffset;
out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLightPosition;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec3 n = normalize(uNormalMatrix * aNormal);
    vWorldPosition = world.xyz;
    vNormal = n;
    vUv = aUv;
    // Sampling a little off the surface keeps lit faces free of acne.
    vLightPosition = uLightViewProjection * vec4(world.xyz + n * uNormalOffset, 1.0);
    gl_Position = uViewProjection * world;
}
)";

const char* const ToonFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLightPosition;
uniform vec4 uColor;
uniform sampler2D uMainTexture;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform float uShadowStrength;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
out vec4 fragColor;

float ShadowFactor() {
    vec3 p = vLightPosition.xyz / vLightPosition.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel, p.z));
    return sum / 9.0;
}

void main() {
    vec4 base = uColor * texture(uMainTexture, vUv);
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float ndl = dot(n, -uLightDirection);
    // Two soft bands read as toon shading without hard aliasing at phone size.
    float band = 0.55 * smoothstep(-0.05, 0.08, ndl) + 0.45 * smoothstep(0.45, 0.6, ndl);
    float shadow = 1.0 - uShadowStrength * (1.0 - ShadowFactor());
    float lit = band * shadow;
    vec3 shade = mix(uAmbient, uLightColor, lit);
    vec3 toView = normalize(uCameraPosition - vWorldPosition);
    float rim = pow(1.0 - clamp(dot(n, toView), 0.0, 1.0), 3.0) * 0.18 * lit;
    fragColor = vec4(base.rgb * shade + rim, base.a);
}
)";

const char* const UnlitFragment = R"(#version 300 es
precision highp float;
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLightPosition;
uniform vec4 uColor;
uniform sampler2D uMainTexture;
out vec4 fragColor;
void main() {
    fragColor = uColor * texture(uMainTexture, vUv);
}
)";

// Along x, 3 pixels in a 600-pixel viewport move clip x by 3 * 2 / 600 * w = 0.01w; after the
// divide that is 0.01 of a range 2 wide, or 3 pixels. A normal with no screen direction leaves its
// vertex in place instead of dividing by zero.
const char* const OutlineVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec3 aSmoothNormal;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec2 uViewportSize;
uniform float uOutlineWidth;
void main() {
    vec4 clip = uViewProjection * uModel * vec4(aPosition, 1.0);
    vec3 worldNormal = normalize(uNormalMatrix * aSmoothNormal);
    vec2 dir = (uViewProjection * vec4(worldNormal, 0.0)).xy;
    float len = length(dir);
    dir = len > 1e-6 ? dir / len : vec2(0.0);
    // Width in pixels whatever the distance: scale by w after the divide.
    clip.xy += dir * uOutlineWidth * 2.0 / uViewportSize * clip.w;
    gl_Position = clip;
}
)";

const char* const FlatFragment = R"(#version 300 es
precision highp float;
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

const char* const ShadowVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * uModel * vec4(aPosition, 1.0); }
)";

// The empty body is enough, since depth is written without a colour output.
const char* const ShadowFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// There is no model matrix, so vertices must already be placed, which lets one draw mix many
// separate shapes.
const char* const ColoredVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// A plain white texture leaves the vertex colour unchanged.
const char* const ColoredFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uMainTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uMainTexture, vUv); }
)";

}  // namespace Engine::GlShaders
