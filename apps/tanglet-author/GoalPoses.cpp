/*
 * Measures how alike goal poses are, matching bodies by name and taking the root mean square of
 * their distances. CompareGoalPoses applies this to each pair of usable poses and keeps the
 * closest pair and those under the limit.
 */
#include "apps/tanglet-author/GoalPoses.h"

#include <cmath>
#include <map>

namespace Tanglet::Author {

std::optional<float> GoalPoseDistance(const GoalPose& a, const GoalPose& b) {
    std::map<std::string_view, Engine::Vector3> second;
    // The keys view the names inside b, which outlives the map. If a name occurs twice, emplace
    // keeps the first.
    for (const GoalPose::Body& body : b.bodies) second.emplace(body.name, body.position);
    double sum = 0.0;
    size_t shared = 0;
    for (const GoalPose::Body& body : a.bodies) {
        const auto it = second.find(body.name);
        if (it == second.end()) continue;
        const Engine::Vector3 d = body.position - it->second;
        sum += double(glm::dot(d, d));
        ++shared;
    }
    if (shared == 0) return std::nullopt;
    // Two shared bodies 0.3 m and 0.4 m apart give sqrt((0.09 + 0.16) / 2), about 0.35 m, which is
    // above the 0.25 m limit.
    return float(std::sqrt(sum / double(shared)));
}

GoalPoseComparison CompareGoalPoses(const std::vector<const GoalPose*>& poses) {
    GoalPoseComparison out;
    for (size_t i = 0; i < poses.size(); ++i) {
        if (!poses[i] || poses[i]->Empty()) continue;
        ++out.compared;
        for (size_t j = i + 1; j < poses.size(); ++j) {
            if (!poses[j] || poses[j]->Empty()) continue;
            const std::optional<float> d = GoalPoseDistance(*poses[i], *poses[j]);
            if (!d) continue;
            const GoalPosePair pair{i, j, *d};
            // The strict comparison keeps the earlier pair when two are equally close.
            if (!out.closest || pair.distance < out.closest->distance) out.closest = pair;
            if (pair.distance < kMinGoalPoseDistance) out.tooClose.push_back(pair);
        }
    }
    return out;
}

}  // namespace Tanglet::Author
