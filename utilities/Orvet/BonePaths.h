#pragma once
// Bones of two ragdolls are matched by their path below the root: the names
// from just below the root down to the bone, joined with "/". The root itself
// has no path.

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <string>
#include <utility>
#include <vector>

namespace Orvet {

template <class T>
using BonePairs = std::vector<std::pair<std::string, T*>>;

// Every bone below root (depth first, a bone before its descendants) with
// the first component of type T that it carries; bones without one are left
// out. Inactive bones count too: authoring works on whole hierarchies.
template <class T>
BonePairs<T> CollectBones(const Engine::Transform& root) {
    BonePairs<T> out;
    struct Walker {
        BonePairs<T>& out;
        void Walk(const Engine::Transform& parent, const std::string& prefix) {
            for (Engine::Transform* child : parent.Children()) {
                const std::string path = prefix + child->GetGameObject().Name();
                if constexpr (std::is_same_v<T, Engine::Transform>) {
                    out.emplace_back(path, child);
                } else if (T* item = child->GetGameObject().template GetComponent<T>()) {
                    out.emplace_back(path, item);
                }
                Walk(*child, path + "/");
            }
        }
    };
    Walker{out}.Walk(root, "");
    return out;
}

// The bone at that path below root; with twin names, the first of them.
inline Engine::Transform* FindBone(const Engine::Transform& root, const std::string& path) {
    return root.Find(path);
}

}  // namespace Orvet
