#pragma once
// The way back from a level template to its design (tools/levels/<name>.json,
// read by ReadLevelDesign), so that what a designer changed on stage survives
// the next content build. The puppet's placement, the props and the goal
// bodies come from the template; the ropes from the template or from an
// edited instance of it. Every number is written so that it reads back to
// the float the level holds, and rope lengths as the slack the builder adds
// to the bind pose's anchor-to-point distance: a design written from an
// unedited level builds that same level again.

#include "tools/content-builder/LevelDesign.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class Template;
}

namespace Tanglet {
class Level;
}

namespace Tanglet::Content {

// The design of `levelTemplate`; with `edited` (an instance of it on stage)
// its ropes are taken from there, in child order: added ropes, moved
// anchors, and cut ropes as the template holds them. nullopt when something
// in the level has no place in a design; `problems` says what and where.
std::optional<LevelDesign> DesignOfLevel(const Engine::Template& levelTemplate, const Level* edited,
                                         std::vector<std::string>& problems);

// The design's JSON text in the hand-written files' layout: one rope or
// prop a line, named attachment points where a point is one.
std::string FormatLevelDesign(const LevelDesign& design);

// Writes the text to `file` atomically (the folder is made if needed); ""
// on success, else what failed, naming the file.
std::string WriteLevelDesign(const LevelDesign& design, const std::filesystem::path& file);

}  // namespace Tanglet::Content
