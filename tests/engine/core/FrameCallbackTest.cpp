// The runtime's per-frame passes call only what a component type overrides:
// every way of overriding must still be called, and a component switched off
// by an earlier one in the same pass must not be.
#include "engine/core/FieldTraits.h"
#include "engine/core/Registration.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace FrameCallbackTest {

using namespace Engine;

std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Overrides that the registration cannot see from outside the class.
class ProtectedUpdate : public Component {
    TANGLET_COMPONENT(ProtectedUpdate)
protected:
    void Update() override { Calls().push_back("ProtectedUpdate.Update"); }
};

class PrivateFixedUpdate : public Component {
    TANGLET_COMPONENT(PrivateFixedUpdate)
private:
    void FixedUpdate() override { Calls().push_back("PrivateFixedUpdate.FixedUpdate"); }
};

// The override sits in an unregistered base between Component and the type.
class LateBase : public Component {
public:
    void LateUpdate() override { Calls().push_back(std::string(Type().name) + ".LateUpdate"); }
};

class InheritedLateUpdate : public LateBase {
    TANGLET_COMPONENT(InheritedLateUpdate)
};

class AllPublic : public Component {
    TANGLET_COMPONENT(AllPublic)
public:
    void FixedUpdate() override { Calls().push_back("AllPublic.FixedUpdate"); }
    void Update() override { Calls().push_back("AllPublic.Update"); }
    void LateUpdate() override { Calls().push_back("AllPublic.LateUpdate"); }
};

// Switches its target off (or destroys it at once) from its own Update.
class Stopper : public Component {
    TANGLET_COMPONENT(Stopper)
public:
    Component* target = nullptr;
    bool destroy = false;
    void Update() override {
        if (!target) return;
        if (destroy) Object::DestroyImmediate(target);
        else target->SetEnabled(false);
        target = nullptr;
    }
};

TANGLET_REGISTER_COMPONENT(ProtectedUpdate)
TANGLET_REGISTER_COMPONENT(PrivateFixedUpdate)
TANGLET_REGISTER_COMPONENT(InheritedLateUpdate)
TANGLET_REGISTER_COMPONENT(AllPublic)
TANGLET_REGISTER_COMPONENT(Stopper)

struct FrameCallbacks : ::testing::Test {
    Runtime runtime;
    void SetUp() override { Calls().clear(); }
};

TEST_F(FrameCallbacks, EveryKindOfOverrideIsCalled) {
    auto* go = new GameObject("Callbacks");
    go->AddComponent<ProtectedUpdate>();
    go->AddComponent<PrivateFixedUpdate>();
    go->AddComponent<InheritedLateUpdate>();
    go->AddComponent<AllPublic>();
    runtime.Frame(0.02f);  // Start; the fixed step came before it
    Calls().clear();
    runtime.Frame(0.02f);  // one fixed step
    EXPECT_EQ(Calls(), (std::vector<std::string>{"PrivateFixedUpdate.FixedUpdate", "AllPublic.FixedUpdate",
                                                 "ProtectedUpdate.Update", "AllPublic.Update",
                                                 "InheritedLateUpdate.LateUpdate", "AllPublic.LateUpdate"}));
}

TEST_F(FrameCallbacks, AComponentSwitchedOffEarlierInThePassIsNotCalled) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed at once" : "disabled");
        Calls().clear();
        auto* go = new GameObject("Pass");
        auto& stopper = go->AddComponent<Stopper>();
        auto& victim = go->AddComponent<AllPublic>();
        runtime.Frame(0.02f);  // both started
        Calls().clear();
        stopper.target = &victim;
        stopper.destroy = destroy;
        runtime.Frame(0.02f);
        EXPECT_EQ(Calls(), std::vector<std::string>{"AllPublic.FixedUpdate"});
        // One added afterwards joins the passes once started.
        go->AddComponent<AllPublic>();
        Calls().clear();
        runtime.Frame(0.02f);
        EXPECT_EQ(Calls(), (std::vector<std::string>{"AllPublic.Update", "AllPublic.LateUpdate"}));
        Calls().clear();
        runtime.Frame(0.02f);
        EXPECT_EQ(Calls(), (std::vector<std::string>{"AllPublic.FixedUpdate", "AllPublic.Update",
                                                     "AllPublic.LateUpdate"}));
        Object::DestroyImmediate(go);
    }
}

}  // namespace FrameCallbackTest
