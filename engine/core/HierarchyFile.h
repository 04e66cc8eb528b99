#pragma once
// Object hierarchies to and from JSON, and deep copies of them.
//
// An object: {"id": 1, "name": "Rope", "active": true, "layer": "Default",
//   "position": [x, y, z], "rotation": [x, y, z, w] (or "euler": [x, y, z]),
//   "scale": [x, y, z], "components": [{"type": "Rope", "id": 2,
//   "enabled": true, <fields>}], "children": [<objects>]}
// References between objects and components are ids of the same file.

#include "engine/core/TypeInfo.h"

#include <vector>

namespace Engine {

class GameObject;
class Scene;
class Transform;

class HierarchyFile {
public:
    // How deep objects may nest in a file; deeper is a load error (the
    // readers and every walk over the hierarchy recurse).
    static constexpr size_t kMaxObjectDepth = 100;

    // A new hierarchy outside any scene with its callbacks held back, or
    // nullptr after logging each problem with the file and JSON path.
    static GameObject* ReadObject(const Json& j, LoadContext& ctx, const std::string& path = "");
    // Reads {"objects": [...]} into the scene and starts the objects.
    static bool ReadScene(const Json& j, Scene& scene, LoadContext& ctx);
    static Json WriteObject(const GameObject& root);
    static Json WriteObjects(const std::vector<GameObject*>& roots);
    // Lets a held-back hierarchy receive its callbacks (Awake, OnEnable).
    static void Resume(GameObject& root);
    // Deep copy held back from callbacks; references into the original are
    // remapped to the copy.
    static GameObject* Clone(const GameObject& original);

    // A new object outside any scene (the root of a held-back hierarchy when
    // parent is nullptr).
    static GameObject* NewDetached(std::string name, Transform* parent);
    static void CopyObjectState(const GameObject& source, GameObject& target);

private:
    class Reader;
    class Writer;
};

}  // namespace Engine
