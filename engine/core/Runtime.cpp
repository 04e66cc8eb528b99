/*
 * Drives the object world one frame at a time and owns its scenes, systems, task scheduler and
 * resource cache. Frame advances the clock, then runs its passes in a fixed order; the system,
 * behaviour, start and destroy lists are walked by index so that callbacks can add to them
 * meanwhile. Activation fills the behaviour list and the start queue, deactivation blanks entries,
 * and Compact closes the gaps near the end of the frame. The start and destroy queues hold handles
 * rather than pointers, so an object deleted before its turn is skipped.
 */
#include "engine/core/Runtime.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ResourceCache.h"
#include "engine/core/Scene.h"
#include "engine/core/TaskScheduler.h"

#include <algorithm>

namespace Engine {

namespace {
Runtime* g_current = nullptr;
// The per-frame passes, as indices of Runtime::_passes.
constexpr int kFixedUpdatePass = 0;
constexpr int kUpdatePass = 1;
constexpr int kLateUpdatePass = 2;
}

Runtime::Runtime() : Runtime(Options{}) {}

// The new runtime becomes current and remembers the one it displaces, so runtimes nest like a
// stack: with A current, making B stores A in _previous, and B's destructor makes A current again.
// The scene added here stays at the front of _scenes, where DefaultScene expects it.
Runtime::Runtime(Options options)
    : _options(std::move(options)),
      _startWall(std::chrono::steady_clock::now()),
      _tasks(std::make_unique<TaskScheduler>()),
      _assets(std::make_unique<ResourceCache>()) {
    _previous = g_current;
    g_current = this;
    TaskScheduler::SetCurrent(_tasks.get());
    _tasks->SetClock(&_clock);
    _assets->SetRoot(_options.assetsRoot.empty() ? std::filesystem::path(TANGLET_DEFAULT_ASSETS_DIR) : _options.assetsRoot);
    _activeScene = &AddScene("Untitled");
}

Runtime::~Runtime() {
    // Objects go first, with their disable and destroy callbacks, while the
    // systems they talk to are still there.
    for (auto& scene : _scenes) {
        // Walks a copy because callbacks may change the scene's root list. This loop only runs
        // callbacks and the next one deletes, so an OnDestroy in one scene can still reach objects
        // in another.
        for (GameObject* root : std::vector<GameObject*>(scene->_roots)) {
            if (root->ActiveInHierarchy()) OnDeactivated(*root);
            TearDownObject(*root);
        }
    }
    for (auto& scene : _scenes) {
        for (GameObject* root : scene->_roots) {
            root->_scene = nullptr;
            delete root;
        }
        scene->_roots.clear();
    }
    _scenes.clear();
    _tasks.reset();  // ends every task still waiting
    TaskScheduler::SetCurrent(_previous ? _previous->_tasks.get() : nullptr);
    _assets->Clear();
    // Newest first, so a system goes before those installed ahead of it. The slot is moved out and
    // its index entry erased before the object dies at the end of the iteration, so a lookup from
    // its destructor never returns the dying object. Popping from the back keeps the remaining
    // indices right.
    while (!_systems.empty()) {
        SystemSlot slot = std::move(_systems.back());
        _systems.pop_back();
        _systemIndex.erase(slot.type);
    }
    // Comes last so that system destructors above still get this runtime from Current.
    g_current = _previous;
}

Runtime& Runtime::Current() {
    if (!g_current)
        Log::Fatal(
            "Runtime::Current: there is no runtime; make an Engine::Runtime before using objects, "
            "systems or resources");
    return *g_current;
}

bool Runtime::HasCurrent() { return g_current != nullptr; }

Scene& Runtime::AddScene(std::string name) {
    _scenes.push_back(std::make_unique<Scene>(std::move(name)));
    return *_scenes.back();
}

Scene& Runtime::DefaultScene() { return *_scenes.front(); }

// A pointer that is not in _scenes, null included, is ignored. The active scene falls back to the
// default one before any callback runs, so callbacks never see the leaving scene as active unless
// they set it again. The loop ends because DestroyNow takes each root out of the scene's list.
void Runtime::RemoveScene(Scene* scene) {
    auto it = std::find_if(_scenes.begin(), _scenes.end(), [&](auto& s) { return s.get() == scene; });
    if (it == _scenes.end() || it == _scenes.begin()) return;  // the default scene stays
    if (_activeScene == scene) _activeScene = _scenes.front().get();
    while (!scene->_roots.empty()) DestroyNow(scene->_roots.back());
    _scenes.erase(it);
}

void Runtime::UnloadAfterDestroy(Scene* scene, std::function<void()> done) {
    _sceneUnloads.emplace_back(scene, std::move(done));
}

// Runs when Frame next reaches step 5: a callback posted from Update still runs in the same frame,
// while one posted by another posted callback waits for the following frame.
void Runtime::Post(std::function<void()> callback) { _posted.push_back(std::move(callback)); }

// ---- frame -----------------------------------------------------------------

// ---- systems ---------------------------------------------------------------

namespace {
// A function-local static is built on first use, so makers can be registered during static
// initialisation of other source files, whatever the order.
std::unordered_map<std::type_index, std::function<bool(Runtime&)>>& DefaultMakers() {
    static std::unordered_map<std::type_index, std::function<bool(Runtime&)>> makers;
    return makers;
}
}  // namespace

// A replacement reuses the slot at the same index, so _systemIndex stays valid and the system
// keeps its place in the frame order; a new type goes to the end.
void Runtime::InstallSlot(std::type_index type, std::shared_ptr<void> object, void* asRequested, EngineSystem* hooks) {
    auto it = _systemIndex.find(type);
    if (it == _systemIndex.end()) {
        _systemIndex.emplace(type, _systems.size());
        _systems.push_back({type, std::move(object), asRequested, hooks});
        return;
    }
    // The old one goes after the slot holds the new one, so that whatever its
    // destructor asks the runtime for finds the replacement.
    [[maybe_unused]] SystemSlot old = std::exchange(_systems[it->second], SystemSlot{type, std::move(object), asRequested, hooks});
}

bool Runtime::MakeByDefault(std::type_index type) {
    auto it = DefaultMakers().find(type);
    if (it == DefaultMakers().end()) return false;
    // Calls a copy, since installing defaults from inside the maker could rehash the map or
    // overwrite this very entry while it runs.
    const DefaultMaker make = it->second;  // a maker may install others
    return make(*this);
}

void Runtime::SetDefaultMakerUntyped(std::type_index type, DefaultMaker make) {
    if (make) DefaultMakers()[type] = std::move(make);
    else DefaultMakers().erase(type);
}

void Runtime::FailNoSystem(const std::type_info& type) {
    Log::Fatal(fmt::format(
        "Runtime::System: nothing implements {} in this runtime; install an implementation first "
        "(Runtime::Install)",
        Log::TypeName(type)));
}

template <class F>
void Runtime::ForEachSystem(F&& f) {
    // By index: a hook may make the first system of another kind, which
    // grows the list under us.
    for (size_t i = 0; i < _systems.size(); ++i)
        if (EngineSystem* s = _systems[i].hooks) f(*s);
}

void Runtime::Frame(float unscaledDelta) {
    Clock& c = _clock;
    c.unscaledDeltaTime = unscaledDelta;
    // The cap applies before the scale, and only to game time; unscaledTime takes the full delta.
    // Below the cap, a 0.02 s frame at timeScale 0.5 gives 0.01 s, so a physics step falls due
    // about every second frame. At timeScale 0 no new step falls due, yet Update still runs.
    c.deltaTime = std::min(unscaledDelta, static_cast<float>(Clock::kMaximumDeltaTime)) * c.timeScale;
    c.time += c.deltaTime;
    c.unscaledTime += unscaledDelta;
    if (_options.simulatedRealTime) {
        c.realtimeSinceStartup += unscaledDelta;
    } else {
        c.realtimeSinceStartup = std::chrono::duration<double>(std::chrono::steady_clock::now() - _startWall).count();
    }
    ++c.frameCount;

    ForEachSystem([&](EngineSystem& s) { s.PollEvents(); });  // 1
    RunFixedSteps();                                          // 2
    RunStarts();                                              // 3
    ForEachBehaviour(&Component::Update, kUpdatePass);        // 4
    _assets->DeliverCompletions();                            // 5
    // The list is swapped out first, so callbacks that post more neither disturb this loop nor run
    // in it.
    for (auto& p : std::exchange(_posted, {})) p();
    _tasks->ResumeFrame(c.frameCount, c.time, c.realtimeSinceStartup);
    ForEachSystem([&](EngineSystem& s) { s.AdvanceTweens(c.deltaTime, c.unscaledDeltaTime); });  // 6
    ForEachBehaviour(&Component::LateUpdate, kLateUpdatePass);                                   // 7
    ForEachSystem([&](EngineSystem& s) { s.Render(); });                                         // 8
    _tasks->ResumeEndOfFrame();                                                                  // 9
    ProcessDestroyQueue();                                                                       // 10
    // Runs after the destroy queue, so objects already marked are gone before the scene is. An
    // unload requested from done lands in the fresh list and waits for the next frame. done is
    // called even when RemoveScene refuses, as it does for the default scene.
    for (auto& [scene, done] : std::exchange(_sceneUnloads, {})) {
        RemoveScene(scene);
        done();
    }
    Compact();
    ForEachSystem([&](EngineSystem& s) { s.EndFrame(); });
}

void Runtime::RunFrames(int count, float delta) {
    for (int i = 0; i < count; ++i) Frame(delta);
}

// The condition is first tested after one frame, so a condition that already holds still costs a
// frame, and maxFrames of 0 returns false without running any.
bool Runtime::RunUntil(const std::function<bool()>& condition, float delta, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        Frame(delta);
        if (condition()) return true;
    }
    return false;
}

// Runs as many fixed steps as fit into game time and leaves the remainder for later frames. With
// fixedTime at 0 and time at 0.05, steps run for 0.02 and 0.04; a third would need 0.06. During a
// step deltaTime reads as the fixed delta, and it is restored afterwards because Update and the
// tweens need the frame's own value.
void Runtime::RunFixedSteps() {
    Clock& c = _clock;
    const float scaledDelta = c.deltaTime;
    // A small tolerance keeps 50 frames of 0.02 s at exactly 50 steps despite
    // the rounding of the running sums.
    while (c.fixedTime + Clock::kFixedDeltaTime <= c.time + 1e-7) {
        c.inFixedStep = true;
        c.deltaTime = static_cast<float>(Clock::kFixedDeltaTime);
        ForEachBehaviour(&Component::FixedUpdate, kFixedUpdatePass);
        ForEachSystem([&](EngineSystem& s) { s.SimulatePhysics(static_cast<float>(Clock::kFixedDeltaTime)); });
        ForEachSystem([&](EngineSystem& s) { s.AfterPhysicsStep(); });
        c.fixedTime += Clock::kFixedDeltaTime;
        c.inFixedStep = false;
        c.deltaTime = scaledDelta;
    }
}

void Runtime::RunStarts() {
    // Starts may activate more components; those start in this same pass.
    for (size_t i = 0; i < _pendingStart.size(); ++i) {
        auto* c = static_cast<Component*>(ObjectRegistry::Resolve(_pendingStart[i]));
        // Skipping a component that is switched off loses nothing: ActivateComponent queues it
        // again while it is unstarted. One switched off and on before this pass is queued twice,
        // and _started stops the second Start.
        if (!c || c->_started || !c->_callbacksOn) continue;
        c->_started = true;
        Log::Guarded("Start", [c] { c->Start(); });
    }
    _pendingStart.clear();
}

void Runtime::ForEachBehaviour(void (Component::*callback)(), int pass) {
    // Indexed by pass, so the order must match the pass constants at the top.
    static constexpr uint8_t bits[] = {kFixedUpdateCallback, kUpdateCallback, kLateUpdateCallback};
    BehaviourPass& p = _passes[pass];
    // The slot list is rebuilt only when _behaviourChanges has moved since the last build, so a
    // steady scene does not scan every component in each pass.
    if (p.builtAt != _behaviourChanges) {
        p.slots.clear();
        for (size_t i = 0; i < _behaviours.size(); ++i)
            if (_behaviours[i] && (_behaviours[i]->_frameCallbacks & bits[pass])) p.slots.push_back(uint32_t(i));
        p.builtAt = _behaviourChanges;
    }
    // Components added during the pass are not started yet and are skipped;
    // removed ones leave an empty slot, and slots only move in Compact.
    const size_t n = p.slots.size();
    for (size_t i = 0; i < n && i < p.slots.size(); ++i) {
        const uint32_t slot = p.slots[i];
        // A component switched off earlier in this pass reads as null here. If it is switched on
        // again meanwhile, it gets a new slot at the end of _behaviours and waits for the next run
        // of the pass.
        Component* c = slot < _behaviours.size() ? _behaviours[slot] : nullptr;
        if (c && c->_started) Log::Guarded("A component callback", [c, callback] { (c->*callback)(); });
    }
}

// Closes gaps in place and keeps the order: [A, null, B] becomes [A, B], and B's _listIndex goes
// from 2 to 1. The counter must grow because the cached pass slots still hold the old positions.
// Frame calls this after its passes, when no slot list is being walked.
void Runtime::Compact() {
    if (!_behavioursDirty) return;
    size_t j = 0;
    for (size_t i = 0; i < _behaviours.size(); ++i) {
        if (Component* c = _behaviours[i]) {
            c->_listIndex = static_cast<int>(j);
            _behaviours[j++] = c;
        }
    }
    _behaviours.resize(j);
    _behavioursDirty = false;
    ++_behaviourChanges;
}

// ---- activation ------------------------------------------------------------

void Runtime::ActivateComponent(Component& c) {
    // Awake runs once, even for a disabled component, since _enabled is only checked further down.
    // The flag is set before the call so that a nested activation does not run Awake again.
    if (!c._awoken) {
        c._awoken = true;
        Log::Guarded("Awake", [&c] { c.Awake(); });
        // Awake may have switched the object off again.
        if (!c._gameObject->ActiveInHierarchy()) return;
    }
    if (!c._enabled || c._callbacksOn) return;
    // Set before OnEnable, so a component that switches itself off there goes through
    // DeactivateComponent and gets its OnDisable.
    c._callbacksOn = true;
    // Transforms are kept out of the frame passes and the start queue; they get only Awake and
    // OnEnable here.
    if (&c != &c._gameObject->GetTransform()) {
        c._listIndex = static_cast<int>(_behaviours.size());
        c._frameCallbacks = c.Type().frameCallbacks;
        _behaviours.push_back(&c);
        ++_behaviourChanges;
        if (!c._started) _pendingStart.push_back(c.Handle());
    }
    Log::Guarded("OnEnable", [&c] { c.OnEnable(); });
}

void Runtime::DeactivateComponent(Component& c) {
    if (!c._callbacksOn) return;
    c._callbacksOn = false;
    if (c._listIndex >= 0) {
        // Blanks the slot instead of erasing it, so the _listIndex of other components and a pass
        // in progress stay valid. _behaviourChanges need not grow, as cached passes skip null
        // slots.
        _behaviours[c._listIndex] = nullptr;
        c._listIndex = -1;
        _behavioursDirty = true;
    }
    Log::Guarded("OnDisable", [&c] { c.OnDisable(); });
}

namespace {
// The root whatever its own flag (it is the one that just changed), then the
// descendants that are switched on themselves.
template <class F>
void WalkChangedSubtree(GameObject& root, F&& visit) {
    visit(root);
    for (Transform* child : root.GetTransform().Children())
        child->GetGameObject().Walk(false, [&](const GameObject& g) {
            visit(const_cast<GameObject&>(g));
            return true;
        });
}
}  // namespace

void Runtime::OnActivated(GameObject& root) {
    WalkChangedSubtree(root, [&](GameObject& g) {
        // Copy: Awake and OnEnable may add components.
        const std::vector<Component*> comps = g._components;
        for (Component* c : comps) {
            // A callback may switch the object off again, in which case its remaining components
            // must not be activated.
            if (!g.ActiveInHierarchy()) break;
            ActivateComponent(*c);
        }
    });
}

void Runtime::OnDeactivated(GameObject& root) {
    // Every object of the subtree that was active (inactive children were
    // already off) loses its callbacks and its frame tasks, for good.
    WalkChangedSubtree(root, [&](GameObject& go) {
        const std::vector<Component*> comps = go._components;
        for (Component* c : comps) {
            _tasks->StopOwnedBy(c->Handle());
            DeactivateComponent(*c);
        }
    });
}

// ---- destruction -------------------------------------------------------------

void Object::Destroy(Object* object) {
    if (object && Runtime::HasCurrent()) Runtime::Current().Destroy(object);
}

void Object::DestroyImmediate(Object* object) {
    if (object && Runtime::HasCurrent()) Runtime::Current().DestroyImmediate(object);
}

// Only marks and queues, so the object stays usable until step 10. The mark makes a second request
// do nothing.
void Runtime::Destroy(Object* object) {
    if (object->IsDestroyRequested()) return;
    object->MarkDestroyRequested();
    _destroyQueue.push_back(object->Handle());
}

void Runtime::DestroyImmediate(Object* object) { DestroyNow(object); }

void Runtime::ProcessDestroyQueue() {
    // Destroy callbacks may ask for more destruction; those go in this same step.
    for (size_t i = 0; i < _destroyQueue.size(); ++i)
        if (Object* o = ObjectRegistry::Resolve(_destroyQueue[i])) DestroyNow(o);
    _destroyQueue.clear();
}

// Covers the whole subtree, inactive objects included, but calls OnDestroy only on components that
// had their Awake. Clearing _awoken keeps OnDestroy from running twice. Nothing is freed here;
// callers delete afterwards.
void Runtime::TearDownObject(GameObject& go) {
    go.Walk(true, [&](const GameObject& g) {
        for (Component* c : g._components) {
            _tasks->StopOwnedBy(c->Handle());
            if (c->_awoken) {
                c->_awoken = false;
                Log::Guarded("OnDestroy", [c] { c->OnDestroy(); });
            }
        }
        _tasks->StopOwnedBy(g.Handle());
        return true;
    });
}

void Runtime::DestroyNow(Object* object) {
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        // OnDisable comes before OnDestroy, and both run while the object still hangs in its
        // hierarchy. It is then unlinked from its parent or scene before the delete, so neither
        // keeps a dangling pointer.
        if (go->ActiveInHierarchy()) OnDeactivated(*go);
        TearDownObject(*go);
        if (Transform* parent = go->_transform.Parent()) {
            parent->RemoveChild(&go->_transform);
            go->_transform._parent = nullptr;
        } else if (go->_scene) {
            go->_scene->RemoveRoot(go);
        }
        delete go;
        return;
    }
    if (auto* c = dynamic_cast<Component*>(object)) {
        if (c == &c->GetTransform()) {
            Log::Error("Destroying a transform is not allowed; destroy its game object instead");
            return;
        }
        _tasks->StopOwnedBy(c->Handle());
        DeactivateComponent(*c);
        if (c->_awoken) {
            c->_awoken = false;
            Log::Guarded("OnDestroy", [c] { c->OnDestroy(); });
        }
        c->_gameObject->Detach(c);
        delete c;
        return;
    }
    // Assets and other objects are owned by shared pointers; nothing to free here.
}

}  // namespace Engine
