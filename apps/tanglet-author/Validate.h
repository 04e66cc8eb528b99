#pragma once
// Plays levels headless with real physics at fixed 0.02 s frames and checks
// that each is solvable and strict: not complete at the first check;
// complete within 6 s of the last cut for seeded orders and timings of its
// surplus cuts, quick, slow and with long waits between them; never complete while any surplus rope is intact (each one
// left alone while the others are cut in the seeded orders); OnLevelFail at
// the first wrong cut and not again at the second; deadlock once every rope
// is cut (when its goal needs a rope). A whole table also must not show the
// same goal pose twice (GoalPoses.h).
//
// Every trial instantiates the level in a fresh world; the template is read
// once per level. Levels run one after another in this process, or in forked
// worker processes (WorkerPool.h) with the rows still printed in table order.

#include "apps/tanglet-author/GoalPoses.h"

#include <optional>
#include <string>
#include <vector>

namespace Tanglet {
class Level;
}

namespace Tanglet::Author {

struct ValidateSettings {
    int orders = 30;              // seeded cut orders and timings per level
    float step = 0.02f;           // s per frame
    float completeWithin = 6.0f;  // s after the last cut
};

// The widest distance between the two anchors of any of a level's rigid
// joints (the puppet's and the welds', not the ropes'), after every physics
// step of every trial: a joint open by a pixel on the phone is a puppet that
// visibly comes apart.
struct JointGaps {
    // 1 px at the game camera, at the puppet's depth on a 1080x1920 screen.
    static constexpr float kPixel = 0.0038f;              // m
    static constexpr float kAtRestLimit = 1.0f * kPixel;  // while every body is still
    static constexpr float kAnyLimit = 2.0f * kPixel;     // at any moment
    float widest = 0;                                     // m, at any step
    float widestAtRest = 0;                               // m, at steps where every body of the level is still
    std::string joint;                                    // the object carrying the widest joint, and when
    std::string jointAtRest;
    bool Ok() const { return widestAtRest <= kAtRestLimit && widest <= kAnyLimit; }
    // Why the level fails the check ("" when it passes).
    std::string Problem() const;
};

struct LevelVerdict {
    std::string level;
    int ropes = 0, surplus = 0, kept = 0;
    int props = 0;                               // balloons, welds, watering cans, flower pots and cloths in the level
    int crossings = 0;                           // surplus ropes whose curve crosses another rope's on screen at the start
    bool startOk = false;                        // not complete at the first check
    int ordersOk = 0;                            // orders that completed in time
    float fastestSeconds = 0, worstSeconds = 0;  // completion after the last cut, over those orders
    bool failOk = true;                          // wrong cut reported once (or nothing to check)
    bool deadlockOk = true;                      // all ropes cut: deadlock (or nothing to check)
    bool intactOk = true;                        // never complete with a surplus rope intact
    GoalPose goalPose;                           // the first order's pose at rest; empty when it did not complete
    JointGaps joints;                            // over every trial
    // The goal picture against the puppet at completion, intersection over
    // union of the two silhouettes: the lowest over the orders (-1: none drawn).
    float silhouette = -1.0f;
    double simulatedSeconds = 0;
    std::string problem;  // the first thing that went wrong

    bool SilhouetteOk() const;
    bool Passed(int orders) const {
        return startOk && ordersOk == orders && failOk && deadlockOk && intactOk && joints.Ok() && SilhouetteOk();
    }
    // s: how much the completion time depends on the order and timing of the cuts.
    float OrderSpread() const { return ordersOk > 0 ? worstSeconds - fastestSeconds : 0.0f; }
    // surplus + kept / 2 + crossings + props + order spread in seconds (README).
    float Difficulty() const;
};

LevelVerdict ValidateLevel(const std::string& levelPath, const ValidateSettings& settings = {});

// Where every body of the level's puppet is now, in level space: the pose
// the goal-pose check compares (the generator compares starts by it too).
GoalPose PuppetPose(Level& level);

// The verdict as text for a worker's pipe, and back; every figure survives.
std::string EncodeVerdict(const LevelVerdict& verdict);
std::optional<LevelVerdict> DecodeVerdict(const std::string& text);

struct ValidationEntry {
    std::string level;  // resource path of the level template
    int number = 0;     // its place in the table as players count it (from 1); 0: a level on its own
};

struct ValidationRun {
    int jobs = 1;             // worker processes; 1: in this process, one level after another
    bool wholeTable = false;  // a whole table: its goal poses are compared after the rows
    std::string jsonFile;     // when set, the verdicts are also written there as one JSON document
};

// Prints one row per level in their order, the table's goal-pose line, and a
// summary with the wall time; 0 when everything passed, 1 otherwise (or when
// stopped by a quit signal).
int ValidateLevels(const std::vector<ValidationEntry>& entries, const ValidateSettings& settings,
                   const ValidationRun& run);

}  // namespace Tanglet::Author
