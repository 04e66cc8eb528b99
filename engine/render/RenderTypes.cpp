/*
 * Names shader kinds and settles MSAA sample counts.
 */
#include "engine/render/RenderTypes.h"

namespace Engine {

const char* ToString(ShaderKind kind) {
    switch (kind) {
        case ShaderKind::ToonLit: return "ToonLit";
        case ShaderKind::UnlitColor: return "UnlitColor";
        case ShaderKind::UnlitTransparent: return "UnlitTransparent";
    }
    return "Unknown";
}

// Falls back to 1 rather than the nearest count: 3 and 8 both give 1.
int ValidMsaaSamples(int requested) { return requested == 2 || requested == 4 ? requested : 1; }

}  // namespace Engine
