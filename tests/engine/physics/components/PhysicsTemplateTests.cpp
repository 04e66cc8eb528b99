// Physics components stored in templates: loading, Instantiate copies with
// references remapped, and saving back.
#include "engine/core/Log.h"
#include "engine/core/ResourceCache.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/SpringJoint.h"
#include "tests/engine/core/TempFolder.h"
#include "tests/engine/physics/components/SceneHelpers.h"

namespace Engine::Testing {
namespace {

// The numeric ids tie the rig together: the limb's joint (8) and the rope (10) both name the
// Rigidbody with id 3. The rope object is at y = 2 and its attachment at 1 + 0.2 = 1.2, so the gap
// of 0.8 equals maxDistance and the rope starts taut.
const char* kRig = R"({"root": {
  "id": 1, "name": "Rig",
  "children": [
    {"id": 2, "name": "Body", "layer": "Puppet", "position": [0, 1, 0],
     "components": [
       {"type": "Rigidbody", "id": 3, "mass": 2.5, "angularDrag": 0.5},
       {"type": "BoxCollider", "id": 4, "size": [0.4, 0.4, 0.4], "sharedMaterial": "Materials/Rubber"}]},
    {"id": 5, "name": "Limb", "position": [0, 0.5, 0],
     "components": [
       {"type": "Rigidbody", "id": 6},
       {"type": "SphereCollider", "id": 7, "radius": 0.1},
       {"type": "ConfigurableJoint", "id": 8, "connectedBody": 3, "anchor": [0, 0.3, 0],
        "xMotion": 0, "yMotion": 0, "zMotion": 0, "angularXMotion": 1,
        "lowAngularXLimit": {"limit": -30}, "highAngularXLimit": {"limit": 45, "bounciness": 0.2},
        "angularXDrive": {"positionSpring": 180, "positionDamper": 2, "useAcceleration": true}}]},
    {"id": 9, "name": "Rope", "position": [0, 2, 0],
     "components": [
       {"type": "SpringJoint", "id": 10, "connectedBody": 3, "autoConfigureConnectedAnchor": false,
        "connectedAnchor": [0, 0.2, 0], "maxDistance": 0.8, "spring": 20000, "damper": 100}]}
  ]}})";

// Adds a temporary asset folder to the physics fixture. As a derived member it is created after
// the runtime and destroyed before it.
struct PhysicsTemplateTest : PhysicsComponentTest {
    EngineTest::TempFolder files;
    PhysicsTemplateTest() {
        // The root has to be set before a test calls Load, since paths such as Templates/Rig are
        // looked up beneath it.
        runtime.Assets().SetRoot(files.Root());
        // The rig refers to this file as Materials/Rubber, without the extension.
        files.Write("Materials/Rubber.json", R"({"type": "PhysicMaterial", "dynamicFriction": 0.9, "bounciness": 0.5})");
        files.Write("Templates/Rig.json", kRig);
    }
};

// Makes two copies of one template and checks that references inside each copy lead to that copy's
// own components, first by pointer and then by how the copies hang.
TEST_F(PhysicsTemplateTest, InstantiatedCopiesAreWiredToTheirOwnBodies) {
    auto rig = Resources::Load<Template>("Templates/Rig");
    ASSERT_TRUE(rig);
    GameObject* first = Instantiate(*rig, Vector3(-2.0f, 0.0f, 0.0f), Math::Identity());
    GameObject* second = Instantiate(*rig, Vector3(2.0f, 0.0f, 0.0f), Math::Identity());
    for (GameObject* copy : {first, second}) {
        auto* body = copy->GetTransform().Find("Body")->GetGameObject().GetComponent<Rigidbody>();
        auto* limb = copy->GetTransform().Find("Limb")->GetGameObject().GetComponent<ConfigurableJoint>();
        auto* rope = copy->GetTransform().Find("Rope")->GetGameObject().GetComponent<SpringJoint>();
        ASSERT_TRUE(body && limb && rope);
        // Compares pointers, so a reference still leading to the template's body or to the other
        // copy's fails even though the settings are equal.
        EXPECT_EQ(limb->ConnectedBody(), body);
        EXPECT_EQ(rope->ConnectedBody(), body);
        EXPECT_EQ(body->Mass(), 2.5f);
        // Asks the world as well as the component. No frame has run yet, so the body must already
        // be there with its mass.
        EXPECT_EQ(World().GetMass(body->Id()), 2.5f);
        EXPECT_EQ(limb->LowAngularXLimit().limit, -30.0f);
        EXPECT_EQ(limb->HighAngularXLimit().bounciness, 0.2f);
        EXPECT_EQ(limb->AngularXDrive().positionSpring, 180.0f);
        EXPECT_TRUE(limb->AngularXDrive().useAcceleration);
        EXPECT_EQ(rope->MaxDistance(), 0.8f);
        auto* box = body->GetComponent<BoxCollider>();
        ASSERT_TRUE(box->SharedMaterial());
        EXPECT_EQ(box->SharedMaterial()->dynamicFriction, 0.9f);
    }
    // 100 steps of 0.02 s give the copies two seconds to hang.
    Frames(100);
    // Each copy hangs from its own rope, below its own anchor.
    for (GameObject* copy : {first, second}) {
        auto* rope = copy->GetTransform().Find("Rope")->GetGameObject().GetComponent<SpringJoint>();
        const Vector3 body = rope->ConnectedBody()->GetTransform().Position();
        // The copies stand 4 m apart, so a rope tied to the wrong body would miss the 0.05
        // tolerance by far.
        EXPECT_NEAR(body.x, copy->GetTransform().Position().x, 0.05f);
        EXPECT_NEAR(glm::distance(rope->AnchorWorld(), rope->ConnectedAnchorWorld()), 0.8f, 0.02f);
        EXPECT_TRUE(World().JointExists(rope->Id()));
    }
    // Follows the material from the collider's shape into the world: dynamicFriction 0.9 in the
    // file must arrive as friction 0.9.
    const ShapeId shape = first->GetTransform().Find("Body")->GetGameObject().GetComponent<BoxCollider>()->Id();
    const MaterialDef material = World().GetMaterial(World().GetShapeDef(shape).material);
    EXPECT_EQ(material.friction, 0.9f);
    EXPECT_EQ(material.bounciness, 0.5f);
}

TEST_F(PhysicsTemplateTest, SavedTemplatesReadBackWithTheSameSettings) {
    auto rig = Resources::Load<Template>("Templates/Rig");
    ASSERT_TRUE(rig);
    // Saved under a second name, so the next Load reads the written file and not the Rig already
    // loaded.
    ASSERT_TRUE(Resources::WriteTemplateFile(*rig, files.Root() / "Templates/Rig2.json"));
    auto again = Resources::Load<Template>("Templates/Rig2");
    ASSERT_TRUE(again);
    auto* rope = again->Root()->GetTransform().Find("Rope")->GetGameObject().GetComponent<SpringJoint>();
    auto* limb = again->Root()->GetTransform().Find("Limb")->GetGameObject().GetComponent<ConfigurableJoint>();
    ASSERT_TRUE(rope && limb);
    // "No limit" survives the trip through JSON.
    EXPECT_EQ(rope->BreakForce(), Joint::kUnbreakable);
    // The rig text sets neither a break force nor this drive, so both checks cover defaults. The
    // comparison is exact, so the largest float must come back from text without rounding.
    EXPECT_EQ(limb->AngularYZDrive().maximumForce, std::numeric_limits<float>::max());
    // The body is looked up in the reloaded template, so the saved reference must resolve within
    // the new file's objects.
    EXPECT_EQ(rope->ConnectedBody(), again->Root()->GetTransform().Find("Body")->GetGameObject().GetComponent<Rigidbody>());
    EXPECT_EQ(limb->HighAngularXLimit().limit, 45.0f);
}

// Loading builds real component objects, yet none of them may register a body. The two frames give
// a delayed registration the chance to show up.
TEST_F(PhysicsTemplateTest, TemplateObjectsStayOutOfTheWorld) {
    auto rig = Resources::Load<Template>("Templates/Rig");
    ASSERT_TRUE(rig);
    Frames(2);
    EXPECT_TRUE(World().Bodies().empty());
}

}  // namespace
}  // namespace Engine::Testing
