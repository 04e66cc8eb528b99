#pragma once
// Stored references: a JSON id (of an object or a component in the same
// file) or null. A reference to a component type given an object's id picks
// that object's first component of the type (so transforms are named by
// their object's id).

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

namespace Detail {
// The object for an id, or nullptr after logging why.
Object* LookUpId(const Json& v, LoadContext& ctx, const std::string& path, bool& isNull);
Json SaveRef(const Object* o, const SaveContext& ctx);
}  // namespace Detail

template <class T>
struct FieldTraits<Ref<T>> {
    static bool Load(const Json& v, Ref<T>& out, LoadContext& ctx, const std::string& path) {
        bool isNull = false;
        Object* o = Detail::LookUpId(v, ctx, path, isNull);
        if (isNull) {
            out = nullptr;
            return true;
        }
        if (!o) return false;
        T* t = dynamic_cast<T*>(o);
        if constexpr (std::is_base_of_v<Component, T>) {
            if (!t)
                if (auto* go = dynamic_cast<GameObject*>(o)) t = go->GetComponent<T>();
        } else if constexpr (std::is_same_v<T, GameObject>) {
            if (!t)
                if (auto* c = dynamic_cast<Component*>(o)) t = &c->GetGameObject();
        }
        if (!t) {
            ctx.Fail(path, "reference to id " + v.dump() + " is of the wrong type");
            return false;
        }
        out = t;
        return true;
    }
    static Json Save(const Ref<T>& r, const SaveContext& ctx) { return Detail::SaveRef(r.Get(), ctx); }
    static void Remap(Ref<T>& r, const RemapContext& ctx) {
        auto it = ctx.map.find(r.Handle());
        if (it != ctx.map.end()) r = Ref<T>(static_cast<T*>(dynamic_cast<T*>(it->second)));
    }
};

}  // namespace Engine
