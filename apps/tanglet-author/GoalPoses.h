#pragma once
// How far apart the goal poses of a table's levels are. A goal pose is where
// every body of the puppet rests once the surplus ropes are cut, in level
// space; two levels whose poses lie closer than kMinGoalPoseDistance show the
// player the same silhouette twice.

#include "engine/core/Math.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Tanglet::Author {

// m: root mean square over the puppet's bodies of their position differences.
constexpr float kMinGoalPoseDistance = 0.25f;

struct GoalPose {
    struct Body {
        std::string name;          // path below the puppet's root ("Chest/Head")
        Engine::Vector3 position;  // level space, m
    };
    std::vector<Body> bodies;
    bool Empty() const { return bodies.empty(); }
};

// RMS of the position differences over the bodies both poses name; none
// when they share no body (different puppets cannot look alike).
std::optional<float> GoalPoseDistance(const GoalPose& a, const GoalPose& b);

struct GoalPosePair {
    size_t first = 0, second = 0;  // indexes into the poses compared, first < second
    float distance = 0.0f;         // m
};

struct GoalPoseComparison {
    std::optional<GoalPosePair> closest;
    std::vector<GoalPosePair> tooClose;  // below kMinGoalPoseDistance, in index order
    size_t compared = 0;                 // poses taking part
};

// Every pair of the poses given; null or empty entries take no part.
GoalPoseComparison CompareGoalPoses(const std::vector<const GoalPose*>& poses);

}  // namespace Tanglet::Author
