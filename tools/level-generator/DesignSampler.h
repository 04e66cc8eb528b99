#pragma once
// Level designs drawn at random from the vocabulary the hand-made levels
// use: the puppet hung upright, sideways or upside down somewhere on the
// stage; ropes to the named points of its bodies (hands, feet, head,
// shoulders, hips), from anchors overhead or at the sides, with kept ropes
// that decide the goal pose and surplus ropes that hold it away from it;
// the hat, balloons, the watering can with its pot, and the cape. Every
// draw comes from SeededRandom::Stream(seed, index), so a candidate is the
// same whatever else the run does.
//
// A design drawn here is only a proposal: whether it is a level is for the
// bake and the validation to prove.

#include "tools/content-builder/LevelDesign.h"
#include "tools/level-generator/Gimmicks.h"

#include <cstdint>
#include <string>

namespace Tanglet::Generator {

struct SamplerSettings {
    Gimmicks gimmicks;
    int minSurplus = 1, maxSurplus = 5;
    int minKept = 1, maxKept = 3;
};

Content::LevelDesign SampleDesign(const SamplerSettings& settings, uint64_t seed, uint64_t index, const std::string& name);

// Where the named point of a body stands in the design's bind pose, level space.
Engine::Vector3 BindPoint(const Content::LevelDesign& design, const std::string& body, const Engine::Vector3& point);

}  // namespace Tanglet::Generator
