// Goal-pose distances: the RMS over the bodies two poses share by name.

#include "apps/tanglet-author/GoalPoses.h"

#include <gtest/gtest.h>

namespace {

using namespace Tanglet::Author;
using Engine::Vector3;

GoalPose Pose(std::vector<GoalPose::Body> bodies) { return GoalPose{std::move(bodies)}; }

// The four bodies sit on the vertical axis, so a case that moves one of them by e along one axis
// expects sqrt(e^2 / 4), which is e / 2.
const GoalPose kStanding = Pose({{"Pelvis", {0, 1, 0}}, {"Chest", {0, 1.4f, 0}}, {"Head", {0, 1.8f, 0}}, {"Foot", {0, 0.1f, 0}}});

struct DistanceCase {
    const char* name;
    GoalPose other;
    // Empty when the poses share no body name; that is a different answer from 0, which means the
    // shared bodies coincide.
    std::optional<float> distance;
};

void PrintTo(const DistanceCase& c, std::ostream* out) { *out << c.name; }

class GoalPoseDistanceOf : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(GoalPoseDistanceOf, Standing) {
    const DistanceCase& c = GetParam();
    const std::optional<float> d = GoalPoseDistance(kStanding, c.other);
    // An assertion and not an expectation: once both sides agree on having a value, testing d
    // alone makes it valid to dereference c.distance too.
    ASSERT_EQ(d.has_value(), c.distance.has_value());
    if (d) {
        EXPECT_NEAR(*d, *c.distance, 1e-5f);
    }
    // Symmetric.
    const std::optional<float> back = GoalPoseDistance(c.other, kStanding);
    ASSERT_EQ(back.has_value(), d.has_value());
    if (back) {
        EXPECT_NEAR(*back, *d, 1e-6f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Poses, GoalPoseDistanceOf,
    ::testing::Values(
        DistanceCase{"Same", kStanding, 0.0f},
        // sqrt(0.6^2 / 4): one body of four 0.6 m off.
        DistanceCase{"OneBodyOff",
                     Pose({{"Pelvis", {0, 1, 0}}, {"Chest", {0, 1.4f, 0}}, {"Head", {0.6f, 1.8f, 0}}, {"Foot", {0, 0.1f, 0}}}),
                     0.3f},
        DistanceCase{"BodiesInAnotherOrder",
                     Pose({{"Foot", {0, 0.1f, 0}}, {"Head", {0, 1.8f, 0}}, {"Chest", {0, 1.4f, 0}}, {"Pelvis", {0, 1, 0}}}),
                     0.0f},
        // Only the shared bodies count: the head is 0.3 m off, the extra prop is not compared.
        DistanceCase{"SharedBodiesOnly", Pose({{"Head", {0, 2.1f, 0}}, {"Hat", {5, 5, 5}}}), 0.3f},
        DistanceCase{"NothingShared", Pose({{"Wheel", {0, 1, 0}}}), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompareGoalPoses, ClosestPairAndEveryPairBelowTheThreshold) {
    // Lifts both bodies by dy, so two such poses differ by the same height at each body and their
    // RMS is just that height: sqrt((0.1^2 + 0.1^2) / 2) = 0.1.
    auto raised = [](float dy) { return Pose({{"Pelvis", {0, 1 + dy, 0}}, {"Head", {0, 1.8f + dy, 0}}}); };
    const GoalPose a = raised(0.0f), b = raised(1.0f), c = raised(0.1f), d = raised(1.2f), empty;
    const GoalPoseComparison r = CompareGoalPoses({&a, nullptr, &b, &empty, &c, &d});
    // Of the six entries the null pointer and the pose without bodies drop out. The reported
    // indices still count them, being positions in the list passed in: c is 4 and not 2.
    EXPECT_EQ(r.compared, 4u);
    ASSERT_TRUE(r.closest);
    EXPECT_EQ(r.closest->first, 0u);
    EXPECT_EQ(r.closest->second, 4u);
    EXPECT_NEAR(r.closest->distance, 0.1f, 1e-5f);
    // The six distances are a-b 1.0, a-c 0.1, a-d 1.2, b-c 0.9, b-d 0.2 and c-d 1.1. Only a-c and
    // b-d may count, so the test holds for a threshold above 0.2 and up to 0.9.
    ASSERT_EQ(r.tooClose.size(), 2u);
    EXPECT_EQ(std::make_pair(r.tooClose[0].first, r.tooClose[0].second), std::make_pair(size_t(0), size_t(4)));
    EXPECT_EQ(std::make_pair(r.tooClose[1].first, r.tooClose[1].second), std::make_pair(size_t(2), size_t(5)));
    // One pose with bodies makes no pair, so there is no closest one.
    EXPECT_FALSE(CompareGoalPoses({&a, &empty}).closest);
}

}  // namespace
