#pragma once
// Small helpers for building hierarchies to store as templates: detached
// objects, components of types known only by name, and fields set from JSON
// the way a template file would set them.

#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/render/MeshRenderer.h"

#include <filesystem>
#include <map>
#include <string>

namespace Tanglet::Content {

// A new object outside any scene, held back from callbacks.
Engine::GameObject* NewObject(const std::string& name, Engine::GameObject* parent = nullptr,
                              const Engine::Vector3& localPosition = Engine::Vector3(0.0f));

// References by number for SetFields: {"_flower": 1} with refs {1: flowerTransform}.
using RefTable = std::map<int64_t, Engine::Object*>;

// Adds a component of a registered type and loads its fields from `fields`;
// nullptr after logging when the type is unknown or a field does not load.
Engine::Component* AddComponentByName(Engine::GameObject& object, const std::string& typeName,
                                      const Engine::Json& fields, const RefTable& refs = {});
// Loads fields into an existing component.
bool SetFields(Engine::Component& component, const Engine::Json& fields, const RefTable& refs = {});

// A mesh renderer drawing a generated primitive with a stored material.
Engine::MeshRenderer& AddMesh(Engine::GameObject& object, Engine::PrimitiveType primitive, const Engine::Vector3& size,
                              const char* material, bool castShadows = true);

// Every object below root gets this layer.
void SetLayerRecursively(Engine::GameObject& root, int layer);

// Writes root as the template <assets>/<path>.json, making its folders;
// false after logging. Does not destroy root.
bool WriteTemplate(Engine::GameObject* root, const std::filesystem::path& assets, const std::string& path);
// Writes j as indented JSON to file, making its folders; false after logging.
bool WriteJsonFile(const Engine::Json& j, const std::filesystem::path& file);

}  // namespace Tanglet::Content
