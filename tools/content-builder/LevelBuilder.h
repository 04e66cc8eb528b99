#pragma once
// A level template from its design: the level root with `Level`, the
// objects root holding the puppet and the props, and one rope per design
// entry directly under the root. Goals name their bodies and carry the bind
// pose until the level is baked.

#include "engine/core/GameObject.h"
#include "tools/content-builder/LevelDesign.h"

namespace Tanglet::Content {

struct LevelParts {
    const Engine::GameObject* marionette = nullptr;  // Templates/Marionette's root
    const Engine::GameObject* rope = nullptr;        // Templates/Rope's root
};

// nullptr after logging what in the design cannot be built.
Engine::GameObject* BuildLevel(const LevelDesign& design, const LevelParts& parts);

}  // namespace Tanglet::Content
