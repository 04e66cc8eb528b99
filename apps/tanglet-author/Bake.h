#pragma once
// Records a level's start pose (the puppet settled on all its ropes) and its
// goal (where the goal bodies come to rest once the surplus ropes are cut)
// by simulation, and writes the level template back.

#include <string>

namespace Tanglet::Author {

struct BakeSettings {
    float step = 0.02f;       // s per frame
    float restSpeed = 0.01f;  // m/s: every body slower than this counts as at rest
    float restHold = 1.0f;    // s the bodies must stay at rest
    float maxSettle = 15.0f;  // s before giving up on rest
};

// The level at a resource path ("Levels/Level_001"); false after logging.
bool BakeLevel(const std::string& levelPath, const BakeSettings& settings = {});

}  // namespace Tanglet::Author
