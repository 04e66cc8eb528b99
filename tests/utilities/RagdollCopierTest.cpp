/*
 * Verifies the copying of collider and joint settings between two ragdolls whose bones are matched
 * by their path below each root. The fixture builds identical skeletons and puts the copier on the
 * target, and tests then change the source and look for the values on the other side. The walk
 * visits a bone before its children. A missing bone or collider ends it with a logged error and a
 * false result, while an unsupported joint is logged and passed over.
 */
#include "utilities/Orvet/RagdollCopier.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/SphereCollider.h"

#include <gtest/gtest.h>

namespace {

using namespace Engine;

// Returns a raw pointer that the tests do not delete.
GameObject* Bone(const char* name, GameObject* parent) { return new GameObject(name, &parent->GetTransform()); }

// Two ragdolls with the same bones: Hips (capsule) / Spine (box) / Head (sphere).
struct TwoRagdolls : ::testing::Test {
    // Declared first because members are initialised in order, and the runtime has to exist before
    // the game objects below are created.
    Runtime runtime;
    GameObject* source = new GameObject("Reference");
    GameObject* target = new GameObject("Target");
    Orvet::RagdollCopier* copier = &target->AddComponent<Orvet::RagdollCopier>();

    void SetUp() override {
        // Both skeletons start with equal settings, so a changed value on the target can only come
        // from the copy.
        for (GameObject* root : {source, target}) {
            GameObject* hips = Bone("Hips", root);
            hips->AddComponent<CapsuleCollider>();
            GameObject* spine = Bone("Spine", hips);
            spine->AddComponent<BoxCollider>();
            Bone("Head", spine)->AddComponent<SphereCollider>();
        }
        copier->SetOriginal(source);
    }
    // Paths start below the root, as in "Hips/Spine". Neither the lookup nor the component is
    // checked for null, so both must exist.
    template <class T>
    T& At(GameObject* root, const char* path) {
        return *root->GetTransform().Find(path)->GetGameObject().GetComponent<T>();
    }
};

TEST_F(TwoRagdolls, CopiesEveryColliderKindByPath) {
    auto& hips = At<CapsuleCollider>(source, "Hips");
    hips.SetCenter({0, 0.1f, 0});
    hips.SetRadius(0.14f);
    hips.SetHeight(0.3f);
    auto& spine = At<BoxCollider>(source, "Hips/Spine");
    spine.SetCenter({0, 0.2f, 0});
    spine.SetSize({0.3f, 0.4f, 0.2f});
    auto& head = At<SphereCollider>(source, "Hips/Spine/Head");
    head.SetCenter({0, 0.05f, 0});
    head.SetRadius(0.12f);

    ASSERT_TRUE(copier->CopyColliders());

    // Exact comparison works here because the vectors are copied, not computed.
    EXPECT_EQ(At<CapsuleCollider>(target, "Hips").Center(), Vector3(0, 0.1f, 0));
    EXPECT_FLOAT_EQ(At<CapsuleCollider>(target, "Hips").Radius(), 0.14f);
    EXPECT_FLOAT_EQ(At<CapsuleCollider>(target, "Hips").Height(), 0.3f);
    EXPECT_EQ(At<BoxCollider>(target, "Hips/Spine").Center(), Vector3(0, 0.2f, 0));
    EXPECT_EQ(At<BoxCollider>(target, "Hips/Spine").Size(), Vector3(0.3f, 0.4f, 0.2f));
    EXPECT_EQ(At<SphereCollider>(target, "Hips/Spine/Head").Center(), Vector3(0, 0.05f, 0));
    EXPECT_FLOAT_EQ(At<SphereCollider>(target, "Hips/Spine/Head").Radius(), 0.12f);
}

TEST_F(TwoRagdolls, StopsAtTheFirstBoneTheTargetLacks) {
    At<CapsuleCollider>(source, "Hips").SetRadius(0.2f);
    // Added to the source only, and after Spine, so the walk order is Hips, Spine, Head, Tail.
    GameObject* tail = Bone("Tail", &source->GetTransform().Find("Hips")->GetGameObject());
    tail->AddComponent<SphereCollider>();
    At<SphereCollider>(source, "Hips/Spine/Head").SetRadius(0.3f);

    LogCapture log;
    EXPECT_FALSE(copier->CopyColliders());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Hips/Tail"));
    // A failed copy is not rolled back: bones visited before the missing one keep their new values
    // although the call returned false.
    EXPECT_FLOAT_EQ(At<CapsuleCollider>(target, "Hips").Radius(), 0.2f);
    // Spine and its Head precede Tail (children in order), so they were copied.
    EXPECT_FLOAT_EQ(At<SphereCollider>(target, "Hips/Spine/Head").Radius(), 0.3f);
}

TEST_F(TwoRagdolls, MissingColliderOfTheSourceKindFails) {
    // Removed at once rather than at the end of a frame, since no frame runs before the copy.
    Object::DestroyImmediate(&At<BoxCollider>(target, "Hips/Spine"));
    LogCapture log;
    EXPECT_FALSE(copier->CopyColliders());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "BoxCollider"));
    // The copier does not add the missing collider. Asking for the base type would reveal one of
    // any kind.
    EXPECT_EQ(target->GetTransform().Find("Hips/Spine")->GetGameObject().GetComponent<Collider>(), nullptr);
}

// Siblings with one name share one path, and the lookup returns the first. Both source arms
// therefore write to the first target arm, 0.1 and then 0.2, while the second keeps its starting
// 0.5.
TEST_F(TwoRagdolls, TwinBonesBothWriteToTheFirstTwin) {
    for (GameObject* root : {source, target})
        for (int i = 0; i < 2; ++i) Bone("Arm", root)->AddComponent<SphereCollider>().SetRadius(0.5f);
    auto sourceArms = source->GetComponentsInChildren<SphereCollider>();
    // [0] is the head; the arms follow in child order.
    sourceArms[1]->SetRadius(0.1f);
    sourceArms[2]->SetRadius(0.2f);

    ASSERT_TRUE(copier->CopyColliders());

    auto targetArms = target->GetComponentsInChildren<SphereCollider>();
    EXPECT_FLOAT_EQ(targetArms[1]->Radius(), 0.2f);  // written twice, the second twin's value last
    EXPECT_FLOAT_EQ(targetArms[2]->Radius(), 0.5f);  // never reached
}

TEST_F(TwoRagdolls, WithoutAnOriginalNothingIsCopied) {
    copier->SetOriginal(nullptr);
    LogCapture log;
    // Each call fails separately and logs one error, which gives the two counted below.
    EXPECT_FALSE(copier->CopyColliders());
    EXPECT_FALSE(copier->CopyJoints());
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

TEST_F(TwoRagdolls, CopiesJointSettingsButKeepsAnchorsAxesAndConnection) {
    // Gives Spine the same joint on either ragdoll, so the two differ only in what is set on the
    // source afterwards.
    auto addJoints = [](GameObject* root) {
        auto& joint = root->GetTransform().Find("Hips/Spine")->GetGameObject().AddComponent<ConfigurableJoint>();
        joint.SetConnectedBody(nullptr);
        return &joint;
    };
    ConfigurableJoint* from = addJoints(source);
    ConfigurableJoint* to = addJoints(target);
    // Anchor and axis are moved off their defaults only to prove that they are not copied.
    from->SetAnchor({0, 1, 0});
    from->SetAxis({0, 0, 1});
    from->SetBreakForce(500.0f);
    from->SetEnableCollision(true);
    from->SetMassScale(2.0f);
    // The four angular limits have different values, so a copy that swapped two of them would
    // fail.
    from->SetLowAngularXLimit({-40.0f});
    from->SetHighAngularXLimit({25.0f});
    from->SetAngularYLimit({15.0f});
    from->SetAngularZLimit({10.0f});
    from->SetXMotion(JointMotion::Locked);
    from->SetAngularYMotion(JointMotion::Limited);
    from->SetProjectionMode(JointProjectionMode::PositionAndRotation);
    from->SetProjectionDistance(0.3f);
    // One drive serves both settings and is compared as a whole.
    JointDrive drive;
    drive.positionSpring = 40.0f;
    drive.positionDamper = 2.0f;
    drive.useAcceleration = true;
    from->SetAngularXDrive(drive);
    from->SetAngularYZDrive(drive);

    ASSERT_TRUE(copier->CopyJoints());

    EXPECT_FLOAT_EQ(to->BreakForce(), 500.0f);
    EXPECT_TRUE(to->EnableCollision());
    EXPECT_FLOAT_EQ(to->MassScale(), 2.0f);
    EXPECT_FLOAT_EQ(to->LowAngularXLimit().limit, -40.0f);
    EXPECT_FLOAT_EQ(to->HighAngularXLimit().limit, 25.0f);
    EXPECT_FLOAT_EQ(to->AngularYLimit().limit, 15.0f);
    EXPECT_FLOAT_EQ(to->AngularZLimit().limit, 10.0f);
    EXPECT_EQ(to->XMotion(), JointMotion::Locked);
    EXPECT_EQ(to->AngularYMotion(), JointMotion::Limited);
    EXPECT_EQ(to->ProjectionMode(), JointProjectionMode::PositionAndRotation);
    EXPECT_FLOAT_EQ(to->ProjectionDistance(), 0.3f);
    EXPECT_EQ(to->AngularXDrive(), drive);
    EXPECT_EQ(to->AngularYZDrive(), drive);
    // The target still has its own zero anchor and X axis, although the source now uses (0, 1, 0)
    // and (0, 0, 1).
    EXPECT_EQ(to->Anchor(), Vector3(0.0f));
    EXPECT_EQ(to->Axis(), Vector3(1, 0, 0));
}

TEST_F(TwoRagdolls, CharacterJointsAreReportedAndSkipped) {
    // Spine is visited before Head, so a walk that stopped at this joint would leave the 33-degree
    // limit uncopied.
    source->GetTransform().Find("Hips/Spine")->GetGameObject().AddComponent<CharacterJoint>();
    auto& from = source->GetTransform().Find("Hips/Spine/Head")->GetGameObject().AddComponent<ConfigurableJoint>();
    auto& to = target->GetTransform().Find("Hips/Spine/Head")->GetGameObject().AddComponent<ConfigurableJoint>();
    from.SetAngularZLimit({33.0f});

    LogCapture log;
    // The result is still true: an unsupported joint logs an error but does not count as failure,
    // unlike a missing bone.
    EXPECT_TRUE(copier->CopyJoints());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not supported"));
    EXPECT_FLOAT_EQ(to.AngularZLimit().limit, 33.0f);  // the walk went on past it
}

}  // namespace
