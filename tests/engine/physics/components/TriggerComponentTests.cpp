// Trigger-stay reports delivered to the components of both objects.
#include "tests/engine/physics/components/SceneHelpers.h"

#include "engine/core/FieldTraits.h"
#include <string>
#include <vector>

namespace Engine::Testing {

// Writes down the other collider's object name at every report.
class StayRecorder : public Component {
    TANGLET_COMPONENT(StayRecorder)
public:
    // Reports are kept in the order they arrive, so index i here and in the steps list describe
    // the same report.
    std::vector<std::string> others;
    std::vector<int> steps;  // physics step of each report
    int step = 0;
    void FixedUpdate() override { ++step; }
    // The stored step is the number of FixedUpdate calls this component has had, not a global step
    // number. Recorders added at different times can therefore hold different numbers for the same
    // physics step.
    void OnTriggerStay(Component& otherCollider) override {
        others.push_back(otherCollider.GetGameObject().Name());
        steps.push_back(step);
    }
};
TANGLET_REGISTER_COMPONENT(StayRecorder)

namespace {

struct TriggerComponentTest : PhysicsComponentTest {
    // The member order matters, because initialisers run from top to bottom: each recorder is
    // added to an object that must already be there.
    GameObject& pot = StaticBox("Flowerpot", {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    Rigidbody& water = Ball("WaterArea", {0.0f, 0.2f, 0.0f}, 0.2f, false);
    StayRecorder& potRecorder = pot.AddComponent<StayRecorder>();
    StayRecorder& waterRecorder = water.GetGameObject().AddComponent<StayRecorder>();

    // Runs after the members above are built, so both objects have their recorders before their
    // physics set-up changes. A kinematic body is not pulled by gravity, which keeps the water at
    // its height of 0.2 inside the pot for the whole test.
    TriggerComponentTest() {
        pot.GetComponent<Collider>()->SetIsTrigger(true);
        water.SetIsKinematic(true);
    }
};

TEST_F(TriggerComponentTest, ReportsOncePerStepOnBothObjectsNamingTheOther) {
    auto& second = pot.AddComponent<StayRecorder>();
    auto& disabled = pot.AddComponent<StayRecorder>();
    disabled.SetEnabled(false);
    Frames(10);
    // The sizes are asserted, not just expected, because the loop below reads indices 0 to 9 of
    // both lists.
    ASSERT_EQ(potRecorder.others.size(), 10u);
    ASSERT_EQ(waterRecorder.others.size(), 10u);
    EXPECT_EQ(second.others.size(), 10u);
    EXPECT_TRUE(disabled.others.empty());
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(potRecorder.others[size_t(i)], "WaterArea");
        EXPECT_EQ(waterRecorder.others[size_t(i)], "Flowerpot");
        // If the first report came at step n, the tenth must come at n + 9. Two reports in one
        // step and none in another would still add up to ten, but would fail here.
        EXPECT_EQ(potRecorder.steps[size_t(i)], potRecorder.steps[0] + i);  // one report in each step
    }
}

TEST_F(TriggerComponentTest, StopsWhenEitherSideLeavesOrIsSwitchedOff) {
    // The switches are plain function pointers, which a lambda converts to only without captures.
    // That is why they receive the fixture as an argument.
    struct Case {
        const char* name;
        void (*off)(TriggerComponentTest&);
        void (*on)(TriggerComponentTest&);
    };
    const Case cases[] = {
        {"trigger disabled", [](TriggerComponentTest& t) { t.pot.GetComponent<Collider>()->SetEnabled(false); },
         [](TriggerComponentTest& t) { t.pot.GetComponent<Collider>()->SetEnabled(true); }},
        {"water deactivated", [](TriggerComponentTest& t) { t.water.GetGameObject().SetActive(false); },
         [](TriggerComponentTest& t) { t.water.GetGameObject().SetActive(true); }},
        {"water moved out", [](TriggerComponentTest& t) { t.water.GetTransform().SetPosition({0.0f, 3.0f, 0.0f}); },
         [](TriggerComponentTest& t) { t.water.GetTransform().SetPosition({0.0f, 0.2f, 0.0f}); }},
    };
    // All cases run on the same two objects, so each "on" has to undo its "off" or the next case
    // would start without contact.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frames(3);
        c.off(*this);
        Frames(1);  // the step that notices
        potRecorder.others.clear();
        Frames(5);
        EXPECT_TRUE(potRecorder.others.empty());
        c.on(*this);
        Frames(5);
        // Four of the five steps are enough, which leaves one step for the contact to be noticed
        // again.
        EXPECT_GE(potRecorder.others.size(), 4u);
    }
}

}  // namespace
}  // namespace Engine::Testing
