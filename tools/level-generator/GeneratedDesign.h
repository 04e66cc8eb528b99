#pragma once
// A generated level's design file: the design in the hand-written layout
// (FormatLevelDesign), followed by a "generated" record of where it came
// from and how hard it is, which the design reader passes over:
//
//   "generated": {"seed": 7, "candidate": 41, "difficulty": 6.4, "surplus": 2,
//                 "kept": 3, "crossings": 1, "props": 1, "spread": 0.92}

#include "tools/content-builder/LevelDesign.h"

#include <cstdint>
#include <string>

namespace Tanglet::Generator {

struct DifficultyParts {
    int surplus = 0, kept = 0, crossings = 0, props = 0;
    float spread = 0.0f;      // s between the fastest and the slowest completion
    float difficulty = 0.0f;  // surplus + kept / 2 + crossings + props + spread, as the validation prints it
};

struct GeneratedOrigin {
    uint64_t seed = 0;
    uint64_t candidate = 0;
};

std::string FormatGeneratedDesign(const Content::LevelDesign& design, const GeneratedOrigin& origin,
                                  const DifficultyParts& parts);

}  // namespace Tanglet::Generator
