#pragma once
// Scenes: named sets of root objects, loaded additively by name from
// "Scenes/<name>" under the resources root.

#include "engine/core/TypeInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class GameObject;

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    // Unique among the scenes of this process, never 0 (0 stands for "no
    // scene" where cameras and renderers are matched up).
    uint32_t Id() const { return _id; }
    bool IsLoaded() const { return _loaded; }
    const std::vector<GameObject*>& GetRootGameObjects() const { return _roots; }

    // Takes ownership of a root object / gives it up.
    void AddRoot(GameObject* go);
    void RemoveRoot(GameObject* go);

private:
    friend class GameObject;
    friend class Transform;
    friend class Runtime;
    friend class SceneManager;

    std::string _name;
    uint32_t _id;
    std::vector<GameObject*> _roots;  // owned
    bool _loaded = true;
};

// Progress of an asynchronous load or unload; completes on the main thread.
class AsyncOperation {
public:
    bool IsDone() const { return _done; }
    float Progress() const { return _done ? 1.0f : 0.0f; }
    // Runs at completion (at once if already done).
    void OnCompleted(std::function<void()> callback);

private:
    friend class SceneManager;
    void Complete();
    bool _done = false;
    std::vector<std::function<void()>> _callbacks;
};

enum class LoadSceneMode : int32_t { Single = 0,
                                     Additive = 1 };

class SceneManager {
public:
    // Loads at once; nullptr (and an error in the log) when the scene is missing or malformed.
    static Scene* LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Additive);
    // The file is read off the main thread; objects appear at frame step 5 of a later frame.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Additive);
    // Destroys the scene's objects at the end of the frame; done after that.
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene* scene);
    static Scene* GetSceneByName(std::string_view name);
    static Scene* GetActiveScene();
    static void SetActiveScene(Scene* scene);
    static std::vector<Scene*> LoadedScenes();
};

}  // namespace Engine
