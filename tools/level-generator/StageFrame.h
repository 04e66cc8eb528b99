#pragma once
// The stage a generated level keeps to, in level space (m): the anchors stay
// in the frame the camera shows under the goal thumbnail; the puppet starts
// above the floor and inside the side walls, and its bodies stay in the
// picture at the start and at the goal (a pose half off the screen is no
// pose a player can read).

#include "apps/tanglet-author/GoalPoses.h"
#include "tools/content-builder/LevelDesign.h"

#include <string>

namespace Tanglet::Generator {

struct StageFrame {
    float anchorLeft = -1.75f, anchorRight = 1.75f;
    float anchorBottom = -1.0f, anchorTop = 3.75f;
    float bodyLeft = -1.9f, bodyRight = 1.9f, bodyTop = 3.9f;
    // Body centres at rest: 1.6 m from the middle leaves a limb's width
    // inside the 2.05 m a 9:16 screen shows at the puppet's depth.
    float poseLeft = -1.6f, poseRight = 1.6f;
    float minRopeLength = 0.3f;  // m: shorter ropes are stubs a stroke cannot find
    // m between two anchors: closer ones crowd their ropes together where a
    // finger has to cut one of them alone.
    float minAnchorGap = 0.35f;
    // m: a balloon above this sits under the goal picture at the top.
    float balloonTop = 4.0f;
};

// Where the design leaves the stage or cannot hang (names the rope or
// body); "" when it keeps to it. Cheap: no simulation.
std::string StageProblem(const Content::LevelDesign& design, const StageFrame& frame = {});

// Where a pose of the puppet (its body centres) leaves the picture, or one
// of the design's balloons (tied to a body of the pose) rises under the
// goal picture: the body or balloon and where; "" when all is in it.
std::string PoseProblem(const Content::LevelDesign& design, const Author::GoalPose& pose, const StageFrame& frame = {});

}  // namespace Tanglet::Generator
