// Trigger-stay reports: one per pair per step, with a body on at least one side.
#include "tests/engine/physics/PhysicsTestWorld.h"

#include <vector>

namespace Engine {
namespace {

// Gathers trigger reports by step. The callback set in SetUp appends to the newest entry of
// perStep, so a test has to step through Record, which opens an entry first; a report during a
// bare Step before that would call back() on an empty vector.
class TriggerTest : public Testing::PhysicsTest {
protected:
    std::vector<std::vector<TriggerContact>> perStep;

    void SetUp() override {
        world->SetTriggerCallback([this](const TriggerContact& c) { perStep.back().push_back(c); });
    }
    void Record(int steps) {
        for (int i = 0; i < steps; ++i) {
            perStep.emplace_back();
            world->Step();
        }
    }
};

TEST_F(TriggerTest, BodyInsideIsReportedOncePerStep) {
    ShapeId zone = StaticBox({0, 0, 0}, Vector3(2.0f), true, 7);
    BodyId body = Body({0, 0, 0}, 1.0f, 0.0f, false);
    world->SetLinearVelocity(body, {0.05f, 0, 0});  // keep it awake
    Record(10);
    // Body returns no shape handle, so the value is spelled out: the zone's shape is made first
    // and the body's second. Making another shape before it would break the comparison.
    const ShapeId bodyShape{2};
    for (const auto& step : perStep) {
        ASSERT_EQ(step.size(), 1u);
        EXPECT_EQ(step[0].trigger, zone);
        EXPECT_EQ(step[0].other, bodyShape);
        EXPECT_EQ(step[0].triggerUserData, 7u);
    }
    // Holds the pairs of the latest step, not the ten reports gathered so far.
    EXPECT_EQ(world->TriggerContacts().size(), 1u);
}

TEST_F(TriggerTest, LeavingOrDisablingEndsTheReports) {
    ShapeId zone = StaticBox({0, 0, 0}, Vector3(1.0f), true);
    BodyId body = Body({0, 0, 0}, 1.0f, 0.0f, false);
    world->SetLinearVelocity(body, {0.01f, 0, 0});
    // After each change two steps run and only the second is judged, so the test does not demand
    // that reports start or stop in the very next step.
    Record(2);
    EXPECT_EQ(perStep.back().size(), 1u);
    world->SetShapeEnabled(zone, false);
    Record(2);
    EXPECT_TRUE(perStep.back().empty());
    world->SetShapeEnabled(zone, true);
    Record(2);
    EXPECT_EQ(perStep.back().size(), 1u);
    world->SetPose(body, {5, 0, 0}, Math::Identity());
    Record(2);
    EXPECT_TRUE(perStep.back().empty());
}

TEST_F(TriggerTest, TriggerRidingOnABodyMeetsStaticShapesAndOtherTriggers) {
    ShapeId wall = StaticBox({3, 0, 0}, Vector3(1.0f));
    ShapeId pot = StaticBox({3, 2, 0}, Vector3(1.0f), true);
    BodyDef def;
    def.isKinematic = true;
    BodyId can = world->CreateBody(def);
    ShapeDef stream;
    stream.isTrigger = true;
    stream.size = Vector3(0.5f);
    ShapeId water = world->CreateShape(can, stream);
    Record(1);
    EXPECT_TRUE(perStep.back().empty());
    world->MoveKinematic(can, {3, 0, 0}, Math::Identity());
    // Water spans y from -0.25 to 0.25 here and the pot begins at 1.5, which leaves the wall as
    // the only partner.
    Record(2);
    ASSERT_EQ(perStep.back().size(), 1u);
    EXPECT_EQ(perStep.back()[0].trigger, water);
    EXPECT_EQ(perStep.back()[0].other, wall);
    world->MoveKinematic(can, {3, 2, 0}, Math::Identity());
    Record(2);
    ASSERT_EQ(perStep.back().size(), 1u);
    // Both are triggers: the smaller handle is named the trigger.
    EXPECT_EQ(perStep.back()[0].trigger, pot);
    EXPECT_EQ(perStep.back()[0].other, water);
}

TEST_F(TriggerTest, NothingIsReportedWithoutABodyOrForSleepers) {
    StaticBox({0, 0, 0}, Vector3(2.0f), true);
    StaticBox({0, 0, 0}, Vector3(1.0f));  // static inside static trigger: no body, no report
    BodyId body = Body({0, 0, 0}, 1.0f, 0.0f, false);
    Record(1);
    EXPECT_EQ(perStep.back().size(), 1u);  // the body, not the static box
    // The body still lies in the zone, so it is sleep alone that has to end the reports.
    world->Sleep(body);
    Record(3);
    EXPECT_TRUE(perStep.back().empty());
}

TEST_F(TriggerTest, TriggersDoNotPushBodies) {
    StaticBox({0, -0.5f, 0}, {10, 1, 10}, true);
    BodyId body = Body({0, 1, 0});
    Record(50);
    // Index 30 is the 31st step: the body has fallen about 1.9 m from y = 1 and is inside the
    // slab, which spans -1 to 0. After 50 steps it is near y = -4.
    EXPECT_FALSE(perStep[30].empty());                  // passing through at 0.6 s
    EXPECT_LT(world->GetPose(body).position.y, -1.0f);  // fell through
}

// The count of unsleeping dynamic bodies a step leaves (the physics system
// skips writing poses back when it is 0) holds what the trigger callbacks
// did to the bodies in that step.
TEST(TriggerCallbackTest, UnsleepingCountIncludesWhatTheCallbacksDid) {
    enum class Action { None,
                        SleepOther,
                        WakeOther,
                        MakeOtherKinematic,
                        DisableOther };
    struct Case {
        const char* name;
        Action action;
        bool otherAsleepBefore;
        // Of the two dynamic bodies, inside keeps moving and counts in each case; other adds 1 if
        // it is still dynamic and not asleep once the callback is done.
        size_t expected;
    };
    const Case cases[] = {
        {"nothing done, other awake", Action::None, false, 2},
        {"nothing done, other asleep", Action::None, true, 1},
        {"other put to sleep", Action::SleepOther, false, 1},
        {"other woken", Action::WakeOther, true, 2},
        {"other made kinematic", Action::MakeOtherKinematic, false, 1},
        // A body out of the world is not asleep: it counts.
        {"other disabled while asleep", Action::DisableOther, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto world = PhysicsWorld::Create();
        ShapeDef zone;
        zone.size = Vector3(2.0f);
        zone.isTrigger = true;
        world->CreateShape({}, zone);
        BodyDef def;
        def.useGravity = false;
        ShapeDef box;
        box.size = Vector3(0.2f);
        const BodyId inside = world->CreateBody(def);
        world->CreateShape(inside, box);
        // Well outside the zone, whose half size is 1, so that inside alone makes reports and
        // other is changed only by the callback.
        def.position = {5.0f, 0.0f, 0.0f};
        const BodyId other = world->CreateBody(def);
        world->CreateShape(other, box);
        world->SetLinearVelocity(inside, {0.05f, 0.0f, 0.0f});  // keeps the zone reporting
        // Comes before the callback is set, so that calls counts the second step alone.
        world->Step();
        if (c.otherAsleepBefore) world->Sleep(other);
        int calls = 0;
        // Called within Step and alters other there, so a count taken before the callbacks would
        // be out of date: after SleepOther it would still say 2.
        world->SetTriggerCallback([&](const TriggerContact&) {
            ++calls;
            switch (c.action) {
                case Action::None: break;
                case Action::SleepOther: world->Sleep(other); break;
                case Action::WakeOther: world->WakeUp(other); break;
                case Action::MakeOtherKinematic: world->SetKinematic(other, true); break;
                case Action::DisableOther: world->SetBodyEnabled(other, false); break;
            }
        });
        world->Step();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(world->UnsleepingDynamicBodies(), c.expected);
    }
}

}  // namespace
}  // namespace Engine
