/*
 * Loads scenes from JSON into the current runtime and unloads them again. LoadScene and
 * LoadSceneAsync differ only in how the file is read; both hand the JSON to BuildScene, which adds
 * a scene and fills it. Unloading marks the scene, queues its roots for destruction and leaves
 * removal to the end of the runtime's frame. An AsyncOperation carries completion back to the
 * caller.
 */
#include "engine/core/Scene.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/GameObject.h"
#include "engine/core/HierarchyFile.h"
#include "engine/core/Log.h"
#include "engine/core/ResourceCache.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"

#include <algorithm>

namespace Engine {

Scene::Scene(std::string name) : _name(std::move(name)) {}

// Runs no component callbacks itself; Runtime has done that and emptied _roots before it drops a
// scene.
Scene::~Scene() {
    for (GameObject* g : _roots) {
        g->_scene = nullptr;
        delete g;
    }
}

void Scene::AddRoot(GameObject* go) {
    go->_scene = this;
    _roots.push_back(go);
}

// Clears the object's scene even if it was not listed as a root.
void Scene::RemoveRoot(GameObject* go) {
    auto it = std::find(_roots.begin(), _roots.end(), go);
    if (it != _roots.end()) _roots.erase(it);
    go->_scene = nullptr;
}

void AsyncOperation::OnCompleted(std::function<void()> callback) {
    if (_done) callback();
    else _callbacks.push_back(std::move(callback));
}

void AsyncOperation::Complete() {
    // Set before the callbacks run, so one that registers another callback has it called at once.
    _done = true;
    for (auto& c : std::exchange(_callbacks, {})) c();
}

namespace {

std::string ScenePath(const std::string& name) { return "Scenes/" + name; }

Scene* BuildScene(const std::string& name, const Json& j, const std::string& file, LoadSceneMode mode) {
    Runtime& rt = Runtime::Current();
    if (mode == LoadSceneMode::Single) {
        // Listed before the new scene is added, so that one is not unloaded. The old objects stay
        // until the end of the frame and coexist with the new ones until then.
        for (Scene* s : SceneManager::LoadedScenes())
            if (s != &rt.DefaultScene()) SceneManager::UnloadSceneAsync(s);
    }
    Scene& scene = rt.AddScene(name);
    LoadContext ctx;
    ctx.file = file;
    if (!HierarchyFile::ReadScene(j, scene, ctx)) {
        // Destroys whatever was built before the read failed.
        rt.RemoveScene(&scene);
        return nullptr;
    }
    if (mode == LoadSceneMode::Single) rt.SetActiveScene(&scene);
    return &scene;
}

}  // namespace

Scene* SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    const auto file = Resources::FileFor(ScenePath(name), ".json");
    Json j;
    if (!ResourceCache::ReadJsonFile(file, j)) return nullptr;
    return BuildScene(name, j, file.string(), mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    const auto file = Resources::FileFor(ScenePath(name), ".json");
    Runtime::Current().Assets().ReadJsonAsync(file, [op, name, file, mode](const Json* j) {
        if (j) BuildScene(name, *j, file.string(), mode);
        // Completes after a failed load too, so being done does not mean that the scene exists.
        op->Complete();
    });
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene* scene) {
    auto op = std::make_shared<AsyncOperation>();
    Runtime& rt = Runtime::Current();
    if (!scene || scene == &rt.DefaultScene()) {
        op->Complete();
        return op;
    }
    // Hides the scene from GetSceneByName and LoadedScenes at once, though it exists until the
    // frame ends.
    scene->_loaded = false;
    for (GameObject* root : scene->_roots) Object::Destroy(root);
    // The roots go at the end of this frame, the scene right after them.
    rt.UnloadAfterDestroy(scene, [op] { op->Complete(); });
    return op;
}

// With several loaded scenes of one name, the one added first is returned.
Scene* SceneManager::GetSceneByName(std::string_view name) {
    for (auto& s : Runtime::Current().Scenes())
        if (s->_loaded && s->Name() == name) return s.get();
    return nullptr;
}

Scene* SceneManager::GetActiveScene() { return Runtime::Current().ActiveScene(); }
void SceneManager::SetActiveScene(Scene* scene) {
    if (scene) Runtime::Current().SetActiveScene(scene);
}

std::vector<Scene*> SceneManager::LoadedScenes() {
    std::vector<Scene*> out;
    for (auto& s : Runtime::Current().Scenes())
        if (s->_loaded) out.push_back(s.get());
    return out;
}

}  // namespace Engine
