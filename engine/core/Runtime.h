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

    static Runtime& Current();
    static bool HasCurrent();

    // One frame with the given unscaled delta in seconds.
    void Frame(float unscaledDelta);
    void RunFrames(int count, float delta);
    // Runs frames until the condition holds (checked after each frame);
    // false when maxFrames passed first.
    bool RunUntil(const std::function<bool()>& condition, float delta, int maxFrames);

    // The system of type T, made on first use.
    template <class T>
    T& System() {
        auto it = _systemIndex.find(typeid(T));
        if (it != _systemIndex.end()) return static_cast<T&>(*_systems[it->second]);
        _systems.push_back(std::make_unique<T>());
        _systemIndex.emplace(typeid(T), _systems.size() - 1);
        return static_cast<T&>(*_systems.back());
    }
    template <class T>
    T* FindSystem() {
        auto it = _systemIndex.find(typeid(T));
        return it == _systemIndex.end() ? nullptr : static_cast<T*>(_systems[it->second].get());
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
    template <class F> void ForEachSystem(F&& f);
    void RunFixedSteps();
    void RunStarts();
    void ForEachBehaviour(void (Component::*callback)());
    void ProcessDestroyQueue();
    void DestroyNow(Object* object);
    void TearDownObject(GameObject& go);
    void Compact();

    Options _options;
    Clock _clock;
    std::chrono::steady_clock::time_point _startWall;
    std::unique_ptr<TaskScheduler> _tasks;
    std::unique_ptr<ResourceCache> _assets;
    std::vector<std::unique_ptr<EngineSystem>> _systems;
    std::unordered_map<std::type_index, size_t> _systemIndex;
    std::vector<std::unique_ptr<Scene>> _scenes;
    Scene* _activeScene = nullptr;

    std::vector<Component*> _behaviours;  // enabled, active; nullptr where removed
    bool _behavioursDirty = false;
    std::vector<ObjectHandle> _pendingStart;
    std::vector<ObjectHandle> _destroyQueue;
    std::vector<std::function<void()>> _posted;
    std::vector<std::pair<Scene*, std::function<void()>>> _sceneUnloads;
    Runtime* _previous = nullptr;
};

}  // namespace Engine
