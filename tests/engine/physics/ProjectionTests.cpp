// Joint projection and the angular speed bound: a limb held by one rope and
// pulled off by another stays on its joint, and a whirling body is slowed.
#include "tests/engine/physics/PhysicsTestWorld.h"

#include <cmath>

namespace Engine {
namespace {

// A thigh hung from above by a rope at its top and a shin joined below it
// pulled down and sideways by a stretched, stiff rope at its foot: the two
// ropes pull the knee apart with about 3 kN, more than the solver's sweeps
// can hold.
struct TugOfWar {
    std::unique_ptr<PhysicsWorld> world = PhysicsWorld::Create();
    BodyId thigh, shin;
    JointId knee;

    enum class Kind { Configurable,
                      Character };
    // The foot's rope pulls toward `footAnchor` from `footRope` m away.
    TugOfWar(Kind kind, bool projection, const Vector3& footAnchor = {0.6f, 0.2f, 0.0f}, float footRope = 0.6f) {
        const float distance = 0.002f, angle = 1.0f;
        thigh = Limb({0.0f, 2.0f, 0.0f}, 5.0f);
        shin = Limb({0.0f, 1.58f, 0.0f}, 3.0f);
        if (kind == Kind::Configurable) {
            ConfigurableJointDef def;
            Tie(def);
            def.xMotion = def.yMotion = def.zMotion = JointMotion::Locked;
            def.angularXMotion = JointMotion::Limited;
            def.lowAngularXLimit = -140.0f;
            def.highAngularXLimit = 5.0f;
            def.angularYMotion = def.angularZMotion = JointMotion::Locked;
            def.projectionMode = projection ? JointProjectionMode::PositionAndRotation : JointProjectionMode::None;
            def.projectionDistance = distance;
            def.projectionAngle = angle;
            knee = world->CreateConfigurableJoint(def);
        } else {
            CharacterJointDef def;
            Tie(def);
            def.lowTwistLimit = -5.0f;
            def.highTwistLimit = 5.0f;
            def.swing1Limit = 5.0f;
            def.swing2Limit = 5.0f;
            def.enableProjection = projection;
            def.projectionDistance = distance;
            def.projectionAngle = angle;
            knee = world->CreateCharacterJoint(def);
        }
        Rope({0.0f, 2.8f, 0.0f}, thigh, {0.0f, 0.2f, 0.0f}, 0.6f);
        Rope(footAnchor, shin, {0.0f, -0.21f, 0.0f}, footRope);
    }
    BodyId Limb(const Vector3& at, float mass) {
        BodyDef def;
        def.position = at;
        def.mass = mass;
        def.drag = 1.5f;  // the puppet's
        def.angularDrag = 5.0f;
        BodyId body = world->CreateBody(def);
        ShapeDef shape;
        shape.type = ShapeType::Capsule;
        shape.radius = 0.06f;
        shape.height = 0.4f;
        world->CreateShape(body, shape);
        return body;
    }
    void Tie(JointDef& def) {
        def.body = shin;
        def.connectedBody = thigh;
        def.anchor = {0.0f, 0.21f, 0.0f};
    }
    void Rope(const Vector3& from, BodyId body, const Vector3& at, float length) {
        SpringJointDef rope;
        rope.ownerPosition = from;
        rope.connectedBody = body;
        rope.connectedAnchor = at;
        rope.maxDistance = length;
        rope.spring = 8000.0f;
        rope.damper = 80.0f;
        world->CreateSpringJoint(rope);
    }
    float Gap() const { return glm::length(world->GetJointAnchorWorld(knee) - world->GetJointConnectedAnchorWorld(knee)); }
    // Degrees the shin has turned away from the thigh about the locked axes (y and z of the knee).
    float Twist() const {
        const Quaternion relative = glm::inverse(world->GetPose(thigh).rotation) * world->GetPose(shin).rotation;
        const Vector3 shinAxis = relative * Vector3(1.0f, 0.0f, 0.0f);  // the knee's hinge axis
        return std::acos(std::clamp(shinAxis.x, -1.0f, 1.0f)) * Math::Rad2Deg;
    }
};

TEST(JointProjection, ALimbPulledByTwoRopesStaysOnItsJoint) {
    struct Case {
        const char* name;
        TugOfWar::Kind kind;
        bool projection;
    };
    for (const Case& c : {Case{"configurable, off", TugOfWar::Kind::Configurable, false},
                          Case{"configurable, position and rotation", TugOfWar::Kind::Configurable, true},
                          Case{"character, off", TugOfWar::Kind::Character, false},
                          Case{"character, enabled", TugOfWar::Kind::Character, true}}) {
        SCOPED_TRACE(c.name);
        TugOfWar scene(c.kind, c.projection);
        float widest = 0.0f, turned = 0.0f;
        for (int i = 0; i < 150; ++i) {
            scene.world->Step();
            widest = std::max(widest, scene.Gap());
            turned = std::max(turned, scene.Twist());
        }
        if (c.projection) {
            EXPECT_LE(widest, 0.002f + 1e-4f);
            EXPECT_LE(turned, 1.0f + 6.0f) << "past the limits by more than the projection angle";
        } else {
            EXPECT_GT(widest, 0.01f) << "the scene no longer pulls the joint apart";
        }
        EXPECT_EQ(scene.world->WatchdogTrips(), 0u);
    }
}

TEST(JointProjection, RunsTheSameEveryTime) {
    TugOfWar first(TugOfWar::Kind::Configurable, true), second(TugOfWar::Kind::Configurable, true);
    for (int i = 0; i < 100; ++i) {
        first.world->Step();
        second.world->Step();
    }
    EXPECT_EQ(first.world->StateHash(), second.world->StateHash());
}

TEST(AngularSpeed, IsHeldBelowEachBodysBound) {
    struct Case {
        const char* name;
        float bound;     // rad/s; < 0: the default
        float expected;  // rad/s after one step from 120 rad/s
    };
    for (const Case& c : {Case{"default", -1.0f, DefaultMaxAngularSpeed}, Case{"20 rad/s", 20.0f, 20.0f},
                          Case{"unbounded", 0.0f, 120.0f}}) {
        SCOPED_TRACE(c.name);
        auto world = PhysicsWorld::Create();
        BodyDef def;
        def.useGravity = false;
        def.angularDrag = 0.0f;
        if (c.bound >= 0.0f) def.maxAngularSpeed = c.bound;
        def.angularVelocity = {0.0f, 0.0f, 120.0f};
        BodyId body = world->CreateBody(def);
        world->CreateShape(body, ShapeDef{.size = Vector3(0.2f), .material = {}});
        world->Step();
        EXPECT_NEAR(glm::length(world->GetAngularVelocity(body)), c.expected, c.expected * 1e-3f);
    }
}

}  // namespace
}  // namespace Engine
