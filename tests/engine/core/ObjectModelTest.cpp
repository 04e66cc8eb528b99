/*
 * Checks the life of objects and components: when callbacks run, what activation and destruction
 * do to a subtree, how searches walk the hierarchy, and when references and tasks end. Recorder
 * components write "tag.Callback" lines to a shared journal. A test acts, runs frames by hand, and
 * compares the lines gathered since it last emptied the journal.
 */
#include "TestComponents.h"

#include "engine/core/Runtime.h"
#include "engine/core/Task.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/Waits.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace EngineTest;

namespace {

struct ObjectModel : ::testing::Test {
    Runtime runtime;
    void SetUp() override { Journal().clear(); }
    // Returns the journal and leaves it empty, so each check sees just the calls made since the
    // previous one.
    static std::vector<std::string> Take() { return std::exchange(Journal(), {}); }
};

Recorder& AddRecorder(GameObject& go, const std::string& tag) {
    // Tag before Awake: add to an inactive object, then switch it on.
    const bool was = go.ActiveSelf();
    go.SetActive(false);
    auto& r = go.AddComponent<Recorder>();
    r.tag = tag;
    // On an object that was active, Awake and OnEnable run inside this call, already under the new
    // tag. On an inactive one nothing runs yet.
    go.SetActive(was);
    return r;
}

TEST_F(ObjectModel, CallbacksFollowTheFrameOrder) {
    auto* go = new GameObject("A");
    AddRecorder(*go, "a");
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    // Start comes once, ahead of the first Update; the second frame below no longer has it.
    runtime.Frame(0.02f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));
    runtime.Frame(0.02f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Update", "a.LateUpdate"}));
}

TEST_F(ObjectModel, DestroyIsDeferredToTheEndOfTheFrameAndTakesChildren) {
    auto* parent = new GameObject("Parent");
    auto* child = new GameObject("Child", &parent->GetTransform());
    AddRecorder(*child, "c");
    Ref<GameObject> parentRef(parent);
    // Watches the child's component, although just the parent is passed to Destroy.
    Ref<Recorder> childRec(child->GetComponent<Recorder>());
    runtime.Frame(0.02f);
    Take();

    Object::Destroy(parent);
    EXPECT_TRUE(parentRef);  // still there until the frame ends
    EXPECT_TRUE(childRec);
    runtime.Frame(0.02f);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRec);
    const auto j = Take();
    // The last frame may also record updates before the objects go, so only the final two lines
    // are compared.
    ASSERT_GE(j.size(), 2u);
    EXPECT_EQ(j[j.size() - 2], "c.OnDisable");
    EXPECT_EQ(j.back(), "c.OnDestroy");
}

TEST_F(ObjectModel, DestroyingAComponentLeavesTheObject) {
    auto* go = new GameObject("A");
    auto& rec = AddRecorder(*go, "a");
    Ref<Recorder> ref(rec);
    Object::Destroy(&rec);
    Object::Destroy(&rec);  // twice is harmless
    runtime.Frame(0.02f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
}

TEST_F(ObjectModel, ActivationDeliversEnableAndDisableOnceAcrossTheSubtree) {
    auto* root = new GameObject("Root");
    auto* mid = new GameObject("Mid", &root->GetTransform());
    auto* leaf = new GameObject("Leaf", &mid->GetTransform());
    // The recorder sits two levels down, so it hears of a change through mid or root and not from
    // its own object's switch.
    AddRecorder(*leaf, "l");
    Take();
    mid->SetActive(false);
    root->SetActive(false);  // already off below mid: nothing more
    EXPECT_EQ(Take(), (std::vector<std::string>{"l.OnDisable"}));
    root->SetActive(true);  // mid still off
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(leaf->ActiveInHierarchy());
    mid->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"l.OnEnable"}));
}

TEST_F(ObjectModel, ComponentSearchesWalkHierarchyOrderAndSkipInactive) {
    auto* root = new GameObject("Root");
    auto* a = new GameObject("A", &root->GetTransform());
    auto* a1 = new GameObject("A1", &a->GetTransform());
    auto* b = new GameObject("B", &root->GetTransform());
    // Recorders are added in the order B, A1, A, so a result of A, A1, B has to come from the
    // hierarchy and not from the order of creation.
    for (GameObject* g : {b, a1, a}) AddRecorder(*g, g->Name());
    b->SetActive(false);

    std::vector<std::string> seen;
    for (Recorder* r : root->GetComponentsInChildren<Recorder>()) seen.push_back(r->tag);
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "A1"}));
    seen.clear();
    // Passing true includes inactive objects, which brings B back.
    for (Recorder* r : root->GetComponentsInChildren<Recorder>(true)) seen.push_back(r->tag);
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "A1", "B"}));
    EXPECT_EQ(root->GetComponentInChildren<Recorder>()->tag, "A");
}

TEST_F(ObjectModel, WeakReferencesNeverReachAReusedSlot) {
    auto* a = new GameObject("A");
    Ref<GameObject> ref(a);
    Object::Destroy(a);
    runtime.Frame(0.02f);
    auto* b = new GameObject("B");  // likely takes a's slot
    EXPECT_FALSE(ref);
    // Holds whether or not B took over the slot, so the test does not depend on how slots are
    // handed out.
    EXPECT_NE(ref.Get(), b);
}

// Never finishes by itself, so it has to be ended from outside. It keeps a reference to the
// caller's counter, which must outlive the task.
Task CountFrames(int& frames) {
    while (true) {
        // Waits before counting, so starting the task adds nothing and three frames give exactly
        // 3.
        co_await NextFrame{};
        ++frames;
    }
}

TEST_F(ObjectModel, DeactivationEndsTasksForGood) {
    auto* go = new GameObject("A");
    auto& rec = AddRecorder(*go, "a");
    int frames = 0;
    const TaskHandle h = rec.StartTask(CountFrames(frames));
    runtime.RunFrames(3, 0.02f);
    EXPECT_EQ(frames, 3);
    // Switching off ends the task, and switching on again does not bring it back: the count stays
    // at 3 through three more frames.
    go->SetActive(false);
    go->SetActive(true);
    runtime.RunFrames(3, 0.02f);
    EXPECT_EQ(frames, 3);
    EXPECT_FALSE(runtime.Tasks().IsRunning(h));
}

TEST_F(ObjectModel, AwakeRunsForDisabledComponentsButEnableWaits) {
    auto* go = new GameObject("A");
    go->SetActive(false);
    // Added without AddRecorder, so the journal shows the tag "r" that the component starts with.
    auto& r = go->AddComponent<Recorder>();
    r.SetEnabled(false);
    go->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.Awake"}));
    runtime.Frame(0.02f);
    EXPECT_TRUE(Take().empty());
    r.SetEnabled(true);
    runtime.Frame(0.02f);
    // Start was held back along with OnEnable, and both arrive once the component is enabled.
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

}  // namespace
