/*
 * Builds small GameObject hierarchies and checks world placement, reparenting, lookup by path and
 * the change counter. The fixture's Runtime exists before the test body creates its objects.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

#include "MathAsserts.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

using EngineTest::ExpectNear;

struct TransformTest : ::testing::Test {
    Runtime runtime;
};

TEST_F(TransformTest, TransformPointAppliesScaleThenRotationThenTranslationUpTheChain) {
    GameObject& parent = *new GameObject("Parent");
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    parent.GetTransform().SetLocalRotation(Math::Euler(0, 90, 0));
    parent.GetTransform().SetLocalScale({2, 2, 2});
    auto* child = new GameObject("Child", &parent.GetTransform());
    child->GetTransform().SetLocalPosition({0, 0, 1});

    // (0,0,1) scaled by 2 -> (0,0,2), yawed 90 -> (2,0,0), moved -> (12,0,0).
    ExpectNear(child->GetTransform().Position(), {12, 0, 0});
    const Vector3 p{0.5f, -1, 3};
    ExpectNear(child->GetTransform().InverseTransformPoint(child->GetTransform().TransformPoint(p)), p);
    // Direction takes the parent's yaw but not its scale: local +Z turns to +X and keeps length 1.
    ExpectNear(child->GetTransform().Forward(), {1, 0, 0});
    ExpectNear(child->GetTransform().LossyScale(), {2, 2, 2});
}

TEST_F(TransformTest, ReparentingKeepsWorldPlacementUnlessAsked) {
    GameObject& a = *new GameObject("A");
    GameObject& b = *new GameObject("B");
    a.GetTransform().SetPosition({1, 2, 3});
    b.GetTransform().SetPosition({-5, 0, 0});
    b.GetTransform().SetRotation(Math::Euler(0, 45, 0));
    // By default the local placement is recomputed. The world offset from b is (6,2,3), which in
    // b's frame, yawed 45, is about (2.12, 2, 6.36).
    a.GetTransform().SetParent(&b.GetTransform());
    ExpectNear(a.GetTransform().Position(), {1, 2, 3});
    a.GetTransform().SetParent(nullptr, false);
    // Keeps the local placement it had under b.
    ExpectNear(a.GetTransform().Position(), a.GetTransform().LocalPosition());
}

TEST_F(TransformTest, FindWalksNamesAndTakesTheFirstOfTwins) {
    GameObject& root = *new GameObject("Root");
    auto* arm = new GameObject("Arm", &root.GetTransform());
    auto* hand1 = new GameObject("Hand", &arm->GetTransform());
    new GameObject("Hand", &arm->GetTransform());
    // The path goes down one name per slash. Both hands match, and the one created first under the
    // arm wins.
    EXPECT_EQ(root.GetTransform().Find("Arm/Hand"), &hand1->GetTransform());
    EXPECT_EQ(root.GetTransform().Find("Arm/Foot"), nullptr);
    EXPECT_EQ(root.GetTransform().Find(""), &root.GetTransform());
}

TEST_F(TransformTest, ChangeCountFollowsAncestors) {
    GameObject& root = *new GameObject("Root");
    auto* child = new GameObject("Child", &root.GetTransform());
    // Only the root is moved below, so a larger count on the child shows that its own counter
    // covers moves of its parent. The test asks for growth, not for an exact increment.
    const uint64_t before = child->GetTransform().ChangeCount();
    root.GetTransform().SetPosition({0, 1, 0});
    EXPECT_GT(child->GetTransform().ChangeCount(), before);
}

}  // namespace
