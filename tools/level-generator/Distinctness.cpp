/*
 * Compares a level's settled poses with its own goal and with those of the levels added so far, by
 * linear search; poses that yield no distance are passed over.
 */
#include "tools/level-generator/Distinctness.h"

namespace Tanglet::Generator {

// The limit itself passes: 0.1 is returned, 0.15 is not. An empty result can also mean that the
// poses did not compare.
std::optional<float> BarelyMoves(const LevelPoses& level) {
    const auto d = Author::GoalPoseDistance(level.start, level.goal);
    if (d && *d < kMinStartToGoalDistance) return d;
    return std::nullopt;
}

void DistinctLevels::Add(LevelPoses poses) { _levels.push_back(std::move(poses)); }

std::optional<Likeness> DistinctLevels::Check(const LevelPoses& candidate) const {
    std::optional<Likeness> closestGoal, closestStart;
    for (const LevelPoses& other : _levels) {
        if (const auto d = Author::GoalPoseDistance(candidate.goal, other.goal);
            d && *d < Author::kMinGoalPoseDistance && (!closestGoal || *d < closestGoal->distance))
            closestGoal = Likeness{other.name, true, *d};
        if (const auto d = Author::GoalPoseDistance(candidate.start, other.start);
            d && *d < kMinStartPoseDistance && (!closestStart || *d < closestStart->distance))
            closestStart = Likeness{other.name, false, *d};
    }
    // A goal match wins even when some start lies closer. Among equal distances the level added
    // first is reported.
    return closestGoal ? closestGoal : closestStart;
}

// Applies no threshold, unlike Check, so it gives a figure for accepted candidates too.
std::optional<float> DistinctLevels::ClosestGoal(const LevelPoses& candidate) const {
    std::optional<float> closest;
    for (const LevelPoses& other : _levels)
        if (const auto d = Author::GoalPoseDistance(candidate.goal, other.goal); d && (!closest || *d < *closest))
            closest = *d;
    return closest;
}

}  // namespace Tanglet::Generator
