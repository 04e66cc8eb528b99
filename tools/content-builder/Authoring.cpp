/*
 * Helpers that build object trees in memory, outside a scene, and store them as JSON. Component
 * fields are set through the type registry's own loader, so a caller can configure a component
 * knowing just its type name; references to other objects travel as numbers in the JSON and are
 * resolved through a table. The two writers make the target folder first and report a failed write
 * through the log and their return value, so a caller can carry on and combine the results.
 */
#include "tools/content-builder/Authoring.h"
#include <nlohmann/json.hpp>
#include <fstream>
#include "engine/core/Template.h"

#include "engine/core/Resources.h"
#include "engine/render/Material.h"

#include "engine/core/HierarchyFile.h"
#include "engine/core/Log.h"

namespace Tanglet::Content {

using namespace Engine;

GameObject* NewObject(const std::string& name, GameObject* parent, const Vector3& localPosition) {
    GameObject* go = HierarchyFile::NewDetached(name, parent ? &parent->GetTransform() : nullptr);
    go->GetTransform().SetLocalPosition(localPosition);
    return go;
}

bool SetFields(Component& component, const Json& fields, const RefTable& refs) {
    const TypeInfo& type = component.Type();
    LoadContext ctx;
    ctx.file = "content builder (" + type.name + " on " + component.GetGameObject().Name() + ")";
    for (const auto& [id, object] : refs) ctx.ids[id] = object;
    // LoadFields works on an untyped pointer, so a type that supplies a downcast must first turn
    // the Component pointer into its own; under multiple inheritance the two addresses can differ.
    void* owner = type.downcast ? type.downcast(&component) : &component;
    return type.LoadFields(owner, fields, ctx, "") && ctx.ok;
}

Component* AddComponentByName(GameObject& object, const std::string& typeName, const Json& fields,
                              const RefTable& refs) {
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type || !type->addTo) {
        Log::Error("content builder: no component type \"{}\" (for \"{}\")", typeName, object.Name());
        return nullptr;
    }
    Component* component = type->addTo(object);
    // The component is already attached here and stays on the object when its fields fail to load.
    if (!SetFields(*component, fields, refs)) return nullptr;
    return component;
}

void SetLayerRecursively(GameObject& root, int layer) {
    root.SetLayer(layer);
    for (Transform* child : root.GetTransform().Children()) SetLayerRecursively(child->GetGameObject(), layer);
}

Engine::MeshRenderer& AddMesh(Engine::GameObject& object, Engine::PrimitiveType primitive, const Engine::Vector3& size,
                              const char* material, bool castShadows) {
    auto& renderer = object.AddComponent<Engine::MeshRenderer>();
    renderer.SetPrimitive(primitive);
    renderer.SetSize(size);
    renderer.SetSharedMaterial(Engine::Resources::Load<Engine::Material>(material));
    if (!castShadows) renderer.SetShadowCastingMode(Engine::ShadowCastingMode::Off);
    return renderer;
}

bool WriteTemplate(Engine::GameObject* root, const std::filesystem::path& assets, const std::string& path) {
    Engine::Template t;
    t.SetRoot(root);
    // The extension is joined as text, so a dot inside path survives, where replace_extension
    // would cut the name at it.
    const std::filesystem::path file = assets / (path + ".json");
    std::filesystem::create_directories(file.parent_path());
    if (!Engine::Resources::WriteTemplateFile(t, file)) {
        Engine::Log::Error("tanglet-content: cannot write {}", file.string());
        return false;
    }
    return true;
}

bool WriteJsonFile(const Engine::Json& j, const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << j.dump(2) << '\n';
    // Flushing before the test brings out errors that buffering would hide until the file closes.
    // A failed open is caught here too, because the stream keeps its fail state.
    if (!out.flush()) {
        Engine::Log::Error("tanglet-content: cannot write {}", file.string());
        return false;
    }
    return true;
}

}  // namespace Tanglet::Content
