// Programming errors stop with a message that names what went wrong, and an
// exception from a component callback is logged without breaking the frame.

#include "TestComponents.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using namespace Engine;
using namespace EngineTest;

namespace EngineTest::First {
// Shares its registered name, "FaultsMarker", with the Marker in the namespace Second. Its
// StaticType is written out by hand, so the name is claimed when that function is called, which
// the death test does inside its own statement.
class Marker : public Component {
    TANGLET_COMPONENT(Marker)
public:
    int a = 0;
    template <class Self> static void DeclareFields(FieldList<Self>& f) { f("a", &Marker::a); }
};
const TypeInfo& Marker::StaticType() { return Detail::RegisterComponentType<Marker>("FaultsMarker"); }
}  // namespace EngineTest::First

namespace EngineTest::Second {
// The other half of the clash: a different C++ type whose StaticType asks for the same registered
// name.
class Marker : public Component {
    TANGLET_COMPONENT(Marker)
public:
    int b = 0;
    template <class Self> static void DeclareFields(FieldList<Self>& f) { f("b", &Marker::b); }
};
const TypeInfo& Marker::StaticType() { return Detail::RegisterComponentType<Marker>("FaultsMarker"); }
}  // namespace EngineTest::Second

namespace {

// EXPECT_DEATH runs its statement in a child process and matches the text against what the child
// wrote to stderr, so the test process itself carries on. The arrow and star operators are both
// tried, since each is its own way into the reference.
TEST(FaultsDeathTest, DereferencingAnEmptyRefNamesItsType) {
    Ref<Recorder> none;
    EXPECT_DEATH((void)none->tag, "Ref<EngineTest::Recorder>: dereferenced an empty reference");
    EXPECT_DEATH((void)(*none).tag, "Ref<EngineTest::Recorder>: dereferenced an empty reference");
}

TEST(FaultsDeathTest, DereferencingARefToADestroyedObjectSaysSo) {
    Runtime runtime;
    auto* go = new GameObject("Gone");
    Ref<Recorder> ref(&go->AddComponent<Recorder>());
    // Destroy only marks the object; the frame below carries it out. Without that frame the
    // reference would still be alive and the death check would fail.
    Object::Destroy(go);
    runtime.Frame(0.02f);
    // Shows that the reference already reads as false before the dereference, so the message below
    // is the one for a dead object. It differs from the message for a reference that was never
    // set.
    ASSERT_FALSE(ref);
    EXPECT_DEATH((void)ref->tag, "Ref<EngineTest::Recorder>: dereferenced a reference whose object no longer exists");
}

TEST(FaultsDeathTest, ResourcesWithoutARuntimeStopWithAMessage) {
    // The test needs a process with no runtime alive. The runtimes in this file are locals or
    // fixture members and end with their test, so none should remain here.
    ASSERT_FALSE(Runtime::HasCurrent());
    EXPECT_DEATH(Resources::Load<TextAsset>("Anything"), "there is no runtime");
}

TEST(FaultsDeathTest, TwoTypesUnderOneNameStopAtRegistration) {
    // Both registrations happen in the child process, so neither entry stays in the registry of
    // the test process. The order matters for the text: First registers without trouble, Second
    // hits the clash, and the message names them in that order.
    EXPECT_DEATH(
        {
            First::Marker::StaticType();
            Second::Marker::StaticType();
        },
        "\"FaultsMarker\" is registered for both EngineTest::First::Marker and EngineTest::Second::Marker");
}

TEST(Faults, RegisteringTheSameTypeAgainFindsTheSameEntry) {
    // The same name with the same typeid is a repeat, not a clash. The addresses are compared
    // because the second call has to return the existing entry and not an equal copy.
    const TypeInfo& a = TypeRegistry::Add("FaultsSameType", typeid(int));
    const TypeInfo& b = TypeRegistry::Add("FaultsSameType", typeid(int));
    EXPECT_EQ(&a, &b);
}

class Thrower : public Component {
    TANGLET_COMPONENT(Thrower)
public:
    // Picks what Update throws. False gives a plain int, which a handler for std::exception does
    // not catch.
    bool throwStd = true;
    int updates = 0;
    void Update() override {
        // Counted before the throw, so the number shows how often Update was entered even though
        // no call returns normally.
        ++updates;
        if (throwStd) throw std::runtime_error("update failed");
        throw 42;
    }
    template <class Self> static void DeclareFields(FieldList<Self>&) {}
};
TANGLET_REGISTER_COMPONENT(Thrower)

class StartThrower : public Component {
    TANGLET_COMPONENT(StartThrower)
public:
    // Each callback throws its own text, so the log can show which of them was caught.
    void Awake() override { throw std::logic_error("awake failed"); }
    void Start() override { throw std::logic_error("start failed"); }
    void LateUpdate() override { throw std::logic_error("late failed"); }
    template <class Self> static void DeclareFields(FieldList<Self>&) {}
};
TANGLET_REGISTER_COMPONENT(StartThrower)

struct BehaviourExceptions : ::testing::Test {
    Runtime runtime;
    LogCapture log;
    // The echo switch and the journal are shared by the whole process. The journal is emptied here
    // and the echo is put back in TearDown, so one test does not colour the next.
    void SetUp() override {
        Log::SetEcho(false);
        Journal().clear();
    }
    void TearDown() override { Log::SetEcho(true); }
};

TEST_F(BehaviourExceptions, AreLoggedAsExceptionsAndTheFrameGoesOn) {
    auto* go = new GameObject("Mixed");
    // One recorder goes before the thrower and one after it, so the checks cover components on
    // both sides of the exception.
    auto& before = go->AddComponent<Recorder>();
    before.tag = "before";
    auto& thrower = go->AddComponent<Thrower>();
    auto& after = go->AddComponent<Recorder>();
    after.tag = "after";
    int tasksResumed = 0;
    runtime.Post([&] { ++tasksResumed; });

    runtime.Frame(0.02f);
    runtime.Frame(0.02f);

    // Two frames give two calls: a component that threw in one frame is still called in the next.
    EXPECT_EQ(thrower.updates, 2);
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "std::runtime_error: update failed"));
    // One exception per frame, and nothing else in this test throws.
    EXPECT_EQ(log.Count(LogLevel::Exception), 2u);
    // The components after the thrower still ran every step of both frames.
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "after.Update"), 2);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "after.LateUpdate"), 2);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "before.LateUpdate"), 2);
    // Posted once and run once, so the exceptions neither lost the posted work nor made it run
    // again.
    EXPECT_EQ(tasksResumed, 1);
    EXPECT_EQ(runtime.GetClock().frameCount, 2);
}

TEST_F(BehaviourExceptions, OfAnyKindAndInAnyCallbackAreCaught) {
    auto* go = new GameObject("Throwers");
    // Update first reads the flag in the frame below, so setting it after AddComponent is early
    // enough.
    go->AddComponent<Thrower>().throwStd = false;
    // The object is active, so Awake runs and throws during this call. If the exception were let
    // through, the test would end here.
    go->AddComponent<StartThrower>();
    auto& after = go->AddComponent<Recorder>();
    after.tag = "after";
    runtime.Frame(0.02f);
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "std::logic_error: awake failed"));
    // Start is still called after Awake has thrown, and LateUpdate after both.
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "std::logic_error: start failed"));
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "std::logic_error: late failed"));
    // This entry comes from the int 42, which has no what() text to log.
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "not a std::exception"));
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "after.LateUpdate"), 1);
}

// Objects belong to the main thread: one made by a worker would take a slot
// in the lock-free registry while the main thread hands out others. A debug
// build stops there; any other build refuses the registration, so no handle
// ever reaches the worker's object.
TEST(FaultsDeathTest, AnObjectMadeOnAWorkerThreadIsRefused) {
    ASSERT_TRUE(ObjectRegistry::OnOwnerThread());
    const auto makeOnWorker = [] {
        // Begins with a value of its own, so a none handle at the end must have been written by
        // the worker.
        ObjectHandle handle{7, 7};
        std::thread([&handle] {
            TextAsset made;
            handle = made.Handle();
        }).join();
        // The thread was joined above, so reading the handle here cannot race with the worker's
        // write.
        return handle;
    };
#ifndef NDEBUG
    EXPECT_DEATH(makeOnWorker(), "ObjectRegistry: an object was made from a thread other than the main thread");
#else
    const size_t live = ObjectRegistry::LiveCount();
    EXPECT_TRUE(makeOnWorker().IsNone());
    // The worker's object is already destroyed by now, so an equal count also shows that
    // destroying an unregistered object takes nothing off the total.
    EXPECT_EQ(ObjectRegistry::LiveCount(), live);
#endif
    // The main thread can still register and resolve objects after the refusal.
    TextAsset here;
    EXPECT_EQ(ObjectRegistry::Resolve(here.Handle()), &here);
}

}  // namespace
