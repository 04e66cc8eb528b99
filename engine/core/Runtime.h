#pragma once
// The runtime: one world of scenes, objects, time, frame tasks and engine
// systems, driven frame by frame. Exactly one runtime is current at a time;
// tests make a fresh one per case.
//
// A frame, in order:
//   1. platform events (systems' PollEvents)
//   2. physics steps of 0.02 s until physics time catches up with game time;
//      each: components' FixedUpdate, the simulation, trigger reports
//   3. Start of components that became active since the last frame
//   4. Update
//   5. asynchronous load completions, then frame tasks whose wait is over
//   6. tweens
//   7. LateUpdate
//   8. render
//   9. end-of-frame waits
//  10. objects destroyed during the frame are removed

#include "engine/core/EngineSystem.h"
#include "engine/core/ObjectHandle.h"
#include "engine/core/Time.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Engine {

class Component;
class GameObject;
class Object;
class Scene;
class SceneManager;
class TaskScheduler;
class ResourceCache;

class Runtime {
public:
    struct Options {
        // Resources root; empty: the project's assets folder.
        std::filesystem::path assetsRoot;
        // Real time follows the frame deltas (headless, deterministic) rather
        // than the wall clock.
        bool simulatedRealTime = true;
    };

    Runtime();
    explicit Runtime(Options options);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Whether real time follows the frame deltas: a run that must repeat
    // frame for frame, where nothing may hang on a worker's timing.
    bool SimulatedRealTime() const { return _options.simulatedRealTime; }

    // The current runtime; stops with a message when there is none.
    static Runtime& Current();
    static bool HasCurrent();

    // One frame with the given unscaled delta in seconds.
    void Frame(float unscaledDelta);
    void RunFrames(int count, float delta);
    // Runs frames until the condition holds (checked after each frame);
    // false when maxFrames passed first.
    bool RunUntil(const std::function<bool()>& condition, float delta, int maxFrames);

    // Systems and services by type. T is a concrete system (PhysicsSystem) or
    // an interface that an installed implementation stands behind (an SDK
    // stand-in, a headless surface factory, a null audio backend):
    //
    //   runtime.Install<IAdNetwork>(std::make_unique<SimulatedAdNetwork>());
    //   runtime.System<IAdNetwork>().Load(...);
    //
    // Whatever derives from EngineSystem also gets the frame hooks.

    // The runtime's T, made on first use: the installed implementation, else
    // one from T's default maker, else a default-constructed T. Stops with a
    // message naming T when T is an interface with neither.
    template <class T>
    T& System() {
        if (T* t = TrySystem<T>()) return *t;
        FailNoSystem(typeid(T));
    }
    // Like System<T>(), but null where System<T>() would stop.
    template <class T>
    T* TrySystem() {
        if (T* t = FindSystem<T>()) return t;
        if (MakeByDefault(typeid(T))) return FindSystem<T>();
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            Install<T>(std::make_unique<T>());
            return FindSystem<T>();
        }
        return nullptr;
    }
    // T when this runtime has one already (installed or made); never makes one.
    template <class T>
    T* FindSystem() {
        auto it = _systemIndex.find(typeid(T));
        return it == _systemIndex.end() ? nullptr : static_cast<T*>(_systems[it->second].asRequested);
    }
    // Installs `implementation` as this runtime's T (Impl is T or derives from
    // it): System<T>() returns it from now on. An earlier T is destroyed and
    // replaced in its place in the frame order. The runtime owns it until it
    // ends, after every object. Not from inside a system's own frame hook.
    template <class T, class Impl>
    Impl& Install(std::unique_ptr<Impl> implementation) {
        static_assert(std::is_base_of_v<T, Impl> || std::is_same_v<T, Impl>, "Impl must implement T");
        Impl& ref = *implementation;
        EngineSystem* hooks = nullptr;
        if constexpr (std::is_base_of_v<EngineSystem, Impl>) hooks = &ref;
        else if constexpr (std::is_polymorphic_v<Impl>) hooks = dynamic_cast<EngineSystem*>(&ref);
        void* asRequested = static_cast<T*>(&ref);
        InstallSlot(typeid(T), std::shared_ptr<void>(std::move(implementation)), asRequested, hooks);
        return ref;
    }
    // Process-wide: how a runtime makes its T when asked for one that was
    // never installed, for a layer above T's own (the platform layer's
    // headless surface for the render layer). A maker returning null leaves
    // T missing. Makers hold no state; what they make belongs to the runtime.
    template <class T>
    static void SetDefaultMaker(std::function<std::unique_ptr<T>()> make) {
        SetDefaultMakerUntyped(typeid(T), make ? DefaultMaker([make = std::move(make)](Runtime& r) {
                                   std::unique_ptr<T> made = make();
                                   if (!made) return false;
                                   r.Install<T>(std::move(made));
                                   return true;
                               })
                                               : DefaultMaker());
    }

    Clock& GetClock() { return _clock; }
    TaskScheduler& Tasks() { return *_tasks; }
    ResourceCache& Assets() { return *_assets; }

    // Runs a callback on the main thread at step 5 of the next frame.
    void Post(std::function<void()> callback);

    // Object lifecycle, used by GameObject, Component and the loaders.
    void Destroy(Object* object);
    void DestroyImmediate(Object* object);
    void OnActivated(GameObject& root);    // root and its active subtree became active
    void OnDeactivated(GameObject& root);  // root and its subtree stopped being active
    void ActivateComponent(Component& c);
    void DeactivateComponent(Component& c);

    // Scenes (see SceneManager).
    Scene& DefaultScene();
    Scene* ActiveScene() { return _activeScene; }
    void SetActiveScene(Scene* s) { _activeScene = s; }
    std::vector<std::unique_ptr<Scene>>& Scenes() { return _scenes; }
    Scene& AddScene(std::string name);
    // Removes the scene, destroying (with callbacks) whatever it still holds.
    void RemoveScene(Scene* scene);
    // Removes the scene after this frame's destruction step, then calls done.
    void UnloadAfterDestroy(Scene* scene, std::function<void()> done);

private:
    struct SystemSlot {
        std::type_index type;
        std::shared_ptr<void> object;
        void* asRequested;    // the object as the T it was installed for
        EngineSystem* hooks;  // null when it takes no part in the frame
    };
    using DefaultMaker = std::function<bool(Runtime&)>;
    void InstallSlot(std::type_index type, std::shared_ptr<void> object, void* asRequested, EngineSystem* hooks);
    bool MakeByDefault(std::type_index type);
    static void SetDefaultMakerUntyped(std::type_index type, DefaultMaker make);
    [[noreturn]] static void FailNoSystem(const std::type_info& type);
    template <class F> void ForEachSystem(F&& f);
    void RunFixedSteps();
    void RunStarts();
    void ForEachBehaviour(void (Component::*callback)(), int pass);
    void ProcessDestroyQueue();
    void DestroyNow(Object* object);
    void TearDownObject(GameObject& go);
    void Compact();

    Options _options;
    Clock _clock;
    std::chrono::steady_clock::time_point _startWall;
    std::unique_ptr<TaskScheduler> _tasks;
    std::unique_ptr<ResourceCache> _assets;
    std::vector<SystemSlot> _systems;  // in installation order; torn down in reverse
    std::unordered_map<std::type_index, size_t> _systemIndex;
    std::vector<std::unique_ptr<Scene>> _scenes;
    Scene* _activeScene = nullptr;

    std::vector<Component*> _behaviours;  // enabled, active; nullptr where removed
    bool _behavioursDirty = false;
    uint64_t _behaviourChanges = 0;  // grows with every addition, removal and compaction
    // Per callback (FixedUpdate, Update, LateUpdate): the slots in
    // _behaviours of the components whose type overrides it.
    struct BehaviourPass {
        std::vector<uint32_t> slots;
        uint64_t builtAt = ~uint64_t(0);
    };
    BehaviourPass _passes[3];
    std::vector<ObjectHandle> _pendingStart;
    std::vector<ObjectHandle> _destroyQueue;
    std::vector<std::function<void()>> _posted;
    std::vector<std::pair<Scene*, std::function<void()>>> _sceneUnloads;
    Runtime* _previous = nullptr;
};

}  // namespace Engine
