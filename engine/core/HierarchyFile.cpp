/*
 * Turns object trees into JSON and back, and copies them in memory. Loading and cloning both work
 * in two passes: the first builds every object and component and records its identity, the second
 * fills in fields, so a reference may point to something that comes later in the tree. Writing
 * mirrors this by numbering everything before it writes anything. New trees hang under a suspended
 * root, which keeps Awake and OnEnable from running on half-filled components until Resume is
 * called on that root.
 */
#include "engine/core/HierarchyFile.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <unordered_set>

namespace Engine {

namespace {

const std::unordered_set<std::string_view> kObjectKeys = {"id", "name", "active", "layer", "position", "rotation",
                                                          "euler", "scale", "components", "children"};

// One component whose fields are still unread. The json pointer refers into the caller's document,
// which must stay alive and unmoved until ReadFields has run.
struct PendingFields {
    Component* component;
    const TypeInfo* type;
    const Json* json;
    std::string path;
};

}  // namespace

// Reads one id space: use the same reader for all roots of a file, and call ReadFields once after
// the last ReadObject. Problems are recorded in the context and reading goes on, so one load can
// report several of them.
class HierarchyFile::Reader {
public:
    explicit Reader(LoadContext& ctx) : _ctx(ctx) {}

    // Pass one: objects, components and ids. Fields wait for pass two, when
    // every id of the file is known.
    GameObject* ReadObject(const Json& j, const std::string& path, Transform* parent) {
        if (!j.is_object()) {
            _ctx.Fail(path, "expected an object, found " + Detail::TypeName(j));
            return nullptr;
        }
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!kObjectKeys.count(it.key())) _ctx.Fail(path + "/" + it.key(), "unknown member \"" + it.key() + "\"");

        std::string name = "GameObject";
        if (j.contains("name")) FieldTraits<std::string>::Load(j["name"], name, _ctx, path + "/name");
        // The root holds back every callback until the load is done.
        GameObject* go = NewDetached(name, parent);
        RegisterId(j, path, go);
        if (j.contains("active")) {
            bool active = true;
            FieldTraits<bool>::Load(j["active"], active, _ctx, path + "/active");
            go->_activeSelf = active;
        }
        if (j.contains("layer")) {
            const Json& l = j["layer"];
            // A layer may be a name or a number; a negative lookup result means the name is
            // unknown, and the object then keeps its default layer.
            if (l.is_string()) {
                const int layer = Layers::NameToLayer(l.get<std::string>());
                if (layer < 0) _ctx.Fail(path + "/layer", "unknown layer \"" + l.get<std::string>() + "\"");
                else go->_layer = layer;
            } else {
                FieldTraits<int>::Load(l, go->_layer, _ctx, path + "/layer");
            }
        }
        Transform& t = go->_transform;
        if (j.contains("position")) FieldTraits<Vector3>::Load(j["position"], t._localPosition, _ctx, path + "/position");
        if (j.contains("rotation")) FieldTraits<Quaternion>::Load(j["rotation"], t._localRotation, _ctx, path + "/rotation");
        // Read after "rotation", so the angles win when both are present; if they fail to load,
        // the earlier rotation stays.
        if (j.contains("euler")) {
            Vector3 e{0.0f};
            if (FieldTraits<Vector3>::Load(j["euler"], e, _ctx, path + "/euler")) t._localRotation = Math::Euler(e);
        }
        if (j.contains("scale")) FieldTraits<Vector3>::Load(j["scale"], t._localScale, _ctx, path + "/scale");
        // Hand-written quaternions need not have unit length: [0, 0, 0, 2] becomes [0, 0, 0, 1].
        t._localRotation = glm::normalize(t._localRotation);
        // The local values were written straight to the fields, so the transform has to be told
        // that they changed.
        t.Invalidate();

        if (j.contains("components")) {
            const Json& comps = j["components"];
            if (!comps.is_array()) {
                _ctx.Fail(path + "/components", "expected an array, found " + Detail::TypeName(comps));
            } else {
                for (size_t i = 0; i < comps.size(); ++i) ReadComponent(comps[i], path + "/components/" + std::to_string(i), *go);
            }
        }
        if (j.contains("children")) {
            const Json& kids = j["children"];
            if (!kids.is_array()) {
                _ctx.Fail(path + "/children", "expected an array, found " + Detail::TypeName(kids));
            } else {
                // The result can be ignored: a good child is already linked to its parent, and a
                // bad one has left its failure in the context.
                for (size_t i = 0; i < kids.size(); ++i) ReadObject(kids[i], path + "/children/" + std::to_string(i), &t);
            }
        }
        return go;
    }

    // The three names passed last belong to the component entry itself and were handled by
    // ReadComponent, so they are not fields of the type.
    void ReadFields() {
        for (auto& p : _pending) p.type->LoadFields(p.type->downcast(p.component), *p.json, _ctx, p.path, {"type", "id", "enabled"});
    }

private:
    void RegisterId(const Json& j, const std::string& path, Object* o) {
        if (!j.contains("id")) return;
        const Json& id = j["id"];
        if (!id.is_number_integer() || id.get<int64_t>() <= 0) {
            _ctx.Fail(path + "/id", "expected a positive integer id, found " + id.dump());
            return;
        }
        // Objects and components share this map, so an object and a component both using id 2
        // clash; emplace keeps the first owner.
        if (!_ctx.ids.emplace(id.get<int64_t>(), o).second) _ctx.Fail(path + "/id", "duplicate id " + id.dump());
    }

    void ReadComponent(const Json& j, const std::string& path, GameObject& go) {
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
            _ctx.Fail(path, "expected a component object with a \"type\" string");
            return;
        }
        const std::string typeName = j["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type || !type->addTo) {
            _ctx.Fail(path + "/type", "unknown component type \"" + typeName + "\"");
            return;
        }
        // An object already has its transform, so an entry of this type refers to the existing one
        // and adds no second. For other types addTo attaches a new component, which stays silent
        // because the root is suspended.
        Component* c = typeName == "Transform" ? &go._transform : type->addTo(go);
        RegisterId(j, path, c);
        if (j.contains("enabled")) {
            bool enabled = true;
            FieldTraits<bool>::Load(j["enabled"], enabled, _ctx, path + "/enabled");
            c->_enabled = enabled;
        }
        _pending.push_back({c, type, &j, path});
    }

    LoadContext& _ctx;
    std::vector<PendingFields> _pending;
};

class HierarchyFile::Writer {
public:
    // Numbers an object, then its components, then its children: a root with two components gets
    // 1, 2 and 3, and its first child gets 4. The transform takes no number. Call it for every
    // root before the first WriteObject, since fields may refer to any of them.
    void AssignIds(const GameObject& go) {
        _ctx.ids[&go] = _next++;
        for (Component* c : go.Components())
            if (c != &go.GetTransform()) _ctx.ids[c] = _next++;
        for (Transform* child : go.GetTransform().Children()) AssignIds(child->GetGameObject());
    }

    Json WriteObject(const GameObject& go) const {
        Json j = Json::object();
        const Transform& t = go.GetTransform();
        j["id"] = _ctx.IdOf(&go);
        j["name"] = go.Name();
        j["active"] = go.ActiveSelf();
        const std::string& layer = Layers::LayerToName(go.Layer());
        // A layer without a name is written as its number, which the reader accepts too.
        j["layer"] = layer.empty() ? Json(go.Layer()) : Json(layer);
        j["position"] = FieldTraits<Vector3>::Save(t.LocalPosition(), _ctx);
        j["rotation"] = FieldTraits<Quaternion>::Save(t.LocalRotation(), _ctx);
        j["scale"] = FieldTraits<Vector3>::Save(t.LocalScale(), _ctx);
        Json comps = Json::array();
        for (Component* c : go.Components()) {
            if (c == &go.GetTransform()) continue;
            const TypeInfo& type = c->Type();
            Json cj = Json::object();
            cj["type"] = type.name;
            cj["id"] = _ctx.IdOf(c);
            // Left out when true, because the reader leaves a component's flag alone if the member
            // is absent.
            if (!c->Enabled()) cj["enabled"] = false;
            type.SaveFields(type.downcast(c), cj, _ctx);
            comps.push_back(std::move(cj));
        }
        j["components"] = std::move(comps);
        Json kids = Json::array();
        for (Transform* child : t.Children()) kids.push_back(WriteObject(child->GetGameObject()));
        j["children"] = std::move(kids);
        return j;
    }

private:
    SaveContext _ctx;
    int64_t _next = 1;
};

GameObject* HierarchyFile::ReadObject(const Json& j, LoadContext& ctx, const std::string& path) {
    Reader reader(ctx);
    GameObject* root = reader.ReadObject(j, path, nullptr);
    // Fields are read only when the first pass succeeded, as references need a complete id map.
    if (root && ctx.ok) reader.ReadFields();
    if (!ctx.ok) {
        // The context decides, so a failure recorded in it before this call also discards the
        // tree. Deleting the root frees everything below it.
        delete root;
        return nullptr;
    }
    return root;
}

Json HierarchyFile::WriteObject(const GameObject& root) {
    Writer w;
    w.AssignIds(root);
    return w.WriteObject(root);
}

Json HierarchyFile::WriteObjects(const std::vector<GameObject*>& roots) {
    Writer w;
    for (GameObject* r : roots) w.AssignIds(*r);
    Json arr = Json::array();
    for (GameObject* r : roots) arr.push_back(w.WriteObject(*r));
    return arr;
}

bool HierarchyFile::ReadScene(const Json& j, Scene& scene, LoadContext& ctx) {
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        ctx.Fail("", "a scene file is an object with an \"objects\" array");
        return false;
    }
    // All roots share one id space; read them all before any field.
    Reader reader(ctx);
    std::vector<GameObject*> roots;
    const Json& objs = j["objects"];
    for (size_t i = 0; i < objs.size(); ++i)
        if (GameObject* g = reader.ReadObject(objs[i], "/objects/" + std::to_string(i), nullptr)) roots.push_back(g);
    if (ctx.ok) reader.ReadFields();
    if (!ctx.ok) {
        for (GameObject* g : roots) delete g;
        return false;
    }
    // Every root joins the scene before any is resumed, so an Awake in the first object can
    // already find the last one. Resuming first would also deliver nothing, since a root without a
    // scene counts as inactive.
    for (GameObject* g : roots) scene.AddRoot(g);
    for (GameObject* g : roots) Resume(*g);
    return true;
}

// Clears the hold even when the object is inactive or has no scene; in that case no activation is
// sent from here.
void HierarchyFile::Resume(GameObject& root) {
    root._suspended = false;
    if (root.ActiveInHierarchy() && Runtime::HasCurrent()) Runtime::Current().OnActivated(root);
}

namespace {

GameObject* CopyTree(const GameObject& src, Transform* parent, RemapContext& map,
                     std::vector<std::pair<const Component*, Component*>>& pairs);

}  // namespace

// Field values are copied first and still refer to the original; the second loop redirects them
// through the map, which CopyTree has completed by then.
GameObject* HierarchyFile::Clone(const GameObject& original) {
    RemapContext map;
    std::vector<std::pair<const Component*, Component*>> pairs;
    GameObject* copy = CopyTree(original, nullptr, map, pairs);
    for (auto& [src, dst] : pairs) {
        const TypeInfo& type = src->Type();
        void* d = type.downcast(dst);
        type.CopyFields(type.downcast(const_cast<Component*>(src)), d);
        dst->_enabled = src->_enabled;
    }
    for (auto& [src, dst] : pairs) {
        const TypeInfo& type = src->Type();
        type.RemapFields(type.downcast(dst), map);
    }
    return copy;
}

namespace {

GameObject* CopyTree(const GameObject& src, Transform* parent, RemapContext& map,
                     std::vector<std::pair<const Component*, Component*>>& pairs) {
    auto* go = HierarchyFile::NewDetached(src.Name(), parent);
    HierarchyFile::CopyObjectState(src, *go);
    map.map[src.Handle()] = go;
    // The transform is mapped separately because references can name it directly, and the
    // component loop below skips it.
    map.map[src.GetTransform().Handle()] = &go->GetTransform();
    for (Component* c : src.Components()) {
        if (c == &src.GetTransform()) continue;
        Component* n = c->Type().addTo(*go);
        map.map[c->Handle()] = n;
        pairs.emplace_back(c, n);
    }
    for (Transform* child : src.GetTransform().Children()) CopyTree(child->GetGameObject(), &go->GetTransform(), map, pairs);
    return go;
}

}  // namespace

GameObject* HierarchyFile::NewDetached(std::string name, Transform* parent) {
    auto* go = new GameObject(GameObject::NoScene{}, std::move(name));
    // Only the root carries the flag; children are held back because ActiveInHierarchy climbs to
    // it.
    go->_suspended = parent == nullptr;
    if (parent) {
        parent->_children.push_back(&go->_transform);
        go->_transform._parent = parent;
    }
    return go;
}

// Copies the object's own state only; the name, components and children are left to CopyTree.
void HierarchyFile::CopyObjectState(const GameObject& src, GameObject& dst) {
    dst._activeSelf = src._activeSelf;
    dst._layer = src._layer;
    const Transform& s = src._transform;
    Transform& d = dst._transform;
    d._localPosition = s._localPosition;
    d._localRotation = s._localRotation;
    d._localScale = s._localScale;
    d.Invalidate();
}

}  // namespace Engine
