/*
 * Tests a level design, and separately a pose of its puppet, against the limits in a StageFrame
 * and returns a sentence about the first breach found, or an empty string. StageProblem needs only
 * the design, taking body positions from BindPoint, while PoseProblem reads them from the pose it
 * is given. Neither keeps state or calls the other.
 */
#include "tools/level-generator/StageFrame.h"

#include "tools/content-builder/PuppetDesign.h"
#include "tools/content-builder/StageLayout.h"
#include "tools/level-generator/DesignSampler.h"

#include <fmt/format.h>

namespace Tanglet::Generator {

using Content::LevelDesign;
using Content::RopeDesign;
using Engine::Vector3;

std::string StageProblem(const LevelDesign& d, const StageFrame& f) {
    for (size_t i = 0; i < d.ropes.size(); ++i) {
        const RopeDesign& r = d.ropes[i];
        const std::string rope = fmt::format("rope {} ({} {})", i + 1, r.body, fmt::format("{:.2f}, {:.2f}", r.anchor.x, r.anchor.y));
        if (r.anchor.x < f.anchorLeft || r.anchor.x > f.anchorRight || r.anchor.y < f.anchorBottom ||
            r.anchor.y > f.anchorTop)
            return fmt::format("{}: the anchor is off the stage", rope);
        // Straight distance plus slack is the rope's length: 0.2 m with 0.05 m of slack makes 0.25
        // m, under the default minimum of 0.3 m.
        const float distance = glm::length(BindPoint(d, r.body, r.point) - r.anchor);
        if (distance + r.slack < f.minRopeLength) return fmt::format("{}: {:.2f} m is too short to cut", rope, distance + r.slack);
    }
    for (size_t i = 0; i < d.ropes.size(); ++i)
        for (size_t k = i + 1; k < d.ropes.size(); ++k) {
            const float gap = glm::length(d.ropes[i].anchor - d.ropes[k].anchor);
            // One fitting holding two ropes is a designer's choice, not a crowd.
            if (gap > 0.0f && gap < f.minAnchorGap)
                return fmt::format("ropes {} and {}: anchors {:.2f} m apart crowd their ropes", i + 1, k + 1, gap);
        }
    for (const Content::PuppetPart& part : Content::kPuppetParts) {
        const Vector3 c = BindPoint(d, std::string(part.name), Vector3(0.0f));
        // Half the height counts sideways too, whichever way the part points.
        const float reach = part.shape == Content::PuppetShape::Sphere ? part.radius : part.height * 0.5f;
        if (c.x - reach < f.bodyLeft || c.x + reach > f.bodyRight || c.y + reach > f.bodyTop ||
            c.y - reach < Content::kGroundY + 0.05f)
            return fmt::format("{} starts off the stage", part.name);
    }
    return {};
}

std::string PoseProblem(const LevelDesign& d, const Author::GoalPose& pose, const StageFrame& f) {
    for (const Author::GoalPose::Body& b : pose.bodies) {
        const Vector3& p = b.position;
        // Only the sides and the top are tested here; a low body passes.
        if (p.x < f.poseLeft || p.x > f.poseRight || p.y > f.bodyTop)
            return fmt::format("{} at ({:.2f}, {:.2f}) is out of the picture", b.name, p.x, p.y);
    }
    // A balloon floats its string's length above the body it is tied to.
    constexpr float kBalloonRadius = 0.2f;
    for (const Content::PropDesign& prop : d.props) {
        if (prop.kind != "Balloon") continue;
        for (const Author::GoalPose::Body& b : pose.bodies) {
            // Pose names may be paths, so the last segment must match whole: "Hips/Arm" fits
            // "Arm", "Hips/LeftArm" does not.
            const bool tied = b.name == prop.body || b.name.ends_with("/" + prop.body);
            // A body at 2.5 m with a 1.4 m string gives 4.1 m, over the default 4.0 m.
            const float top = b.position.y + prop.length + kBalloonRadius;
            if (tied && top > f.balloonTop)
                return fmt::format("the balloon on {} rises to {:.2f} m, under the goal picture", prop.body, top);
        }
    }
    return {};
}

}  // namespace Tanglet::Generator
