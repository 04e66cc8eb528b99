#pragma once
// Whether a new level shows the player something new: its goal pose (where
// the puppet's bodies rest once the surplus ropes are cut, as the
// validation measures it) lies at least kMinGoalPoseDistance from every
// shipped level's and every level kept before it, and its start pose (the
// puppet settled on all its ropes) at least kMinStartPoseDistance from
// theirs, so that the first picture of the level differs too.

#include "apps/tanglet-author/GoalPoses.h"

#include <optional>
#include <string>
#include <vector>

namespace Tanglet::Generator {

// m RMS over the puppet's bodies: a start this far from another is a
// different picture at the game camera (about 50 px on a 1080 px wide screen).
constexpr float kMinStartPoseDistance = 0.2f;

// m RMS between a level's own start and goal: a level whose puppet barely
// moves when the surplus ropes are cut shows the player no puzzle.
constexpr float kMinStartToGoalDistance = 0.15f;

struct LevelPoses {
    std::string name;
    Author::GoalPose start, goal;
};

struct Likeness {
    std::string other;      // the level it looks like
    bool goal = false;      // the goal poses (else the starts) are too close
    float distance = 0.0f;  // m
};

// The start-to-goal distance when it is below kMinStartToGoalDistance.
std::optional<float> BarelyMoves(const LevelPoses& level);

class DistinctLevels {
public:
    // A level every later one must differ from (shipped, or kept).
    void Add(LevelPoses poses);
    // The closest level the candidate is too like, goal first; none when it
    // differs from every one.
    std::optional<Likeness> Check(const LevelPoses& candidate) const;
    // m: the candidate's closest goal pose among those added (none when none compare).
    std::optional<float> ClosestGoal(const LevelPoses& candidate) const;
    size_t Count() const { return _levels.size(); }

private:
    std::vector<LevelPoses> _levels;
};

}  // namespace Tanglet::Generator
