#pragma once
// One field registry per stored type (components, data assets, plain records).
// A type declares its stored fields once, in a static template
//
//     template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
//         Base::DeclareFields(f);             // inherited fields first
//         f("_length", &Rope::_length);
//         f("_joint", &Rope::_joint);         // Ref<SpringJoint>
//     }
//
// and that one declaration drives loading from JSON, copying for Instantiate
// (with references remapped into the copy) and saving back to JSON.

#include "engine/core/Math.h"
#include "engine/core/ObjectHandle.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace Engine {

// Ordered: stored records keep their members in declaration order.
using Json = nlohmann::ordered_json;

class Object;
class Component;
class GameObject;

// What a load knows: the file (for messages) and the ids of the objects and
// components read so far.
struct LoadContext {
    std::string file;
    // Scene and template files reject unknown fields; plain records
    // (progress, settings) ignore them and keep defaults for missing ones.
    bool rejectUnknownFields = true;
    std::unordered_map<int64_t, Object*> ids;
    bool ok = true;

    // Logs "<file>: <json path>: <message>" as an error and marks the load failed.
    void Fail(const std::string& path, const std::string& message);
};

struct SaveContext {
    std::unordered_map<const Object*, int64_t> ids;
    int64_t IdOf(const Object* o) const;  // 0 when outside what is saved
};

// Original -> copy, for the references inside an instantiated hierarchy.
struct RemapContext {
    std::unordered_map<ObjectHandle, Object*> map;
};

// Per value type: Load, Save, Remap. Specialised below and in Ref/asset headers.
template <class V, class Enable = void>
struct FieldTraits;

class FieldBase {
public:
    explicit FieldBase(std::string name) : _name(std::move(name)) {}
    virtual ~FieldBase() = default;
    const std::string& Name() const { return _name; }
    virtual bool Load(void* owner, const Json& value, LoadContext& ctx, const std::string& path) const = 0;
    virtual Json Save(const void* owner, const SaveContext& ctx) const = 0;
    virtual void Copy(const void* source, void* target) const = 0;
    virtual void Remap(void* owner, const RemapContext& ctx) const = 0;

private:
    std::string _name;
};

class TypeInfo {
public:
    std::string name;
    std::vector<std::unique_ptr<FieldBase>> fields;
    // Components: add one to an object without lifecycle callbacks, and reach
    // the most derived object from a Component* (for the field accessors).
    Component* (*addTo)(GameObject&) = nullptr;
    void* (*downcast)(Object*) = nullptr;
    // Data assets: a default instance.
    std::unique_ptr<Object> (*create)() = nullptr;
    const std::type_info* cppType = nullptr;

    const FieldBase* FindField(std::string_view fieldName) const;
    // Reads every member of `object` except `reserved` keys into the fields.
    bool LoadFields(void* owner, const Json& object, LoadContext& ctx, const std::string& path,
                    std::initializer_list<std::string_view> reserved = {}) const;
    void SaveFields(const void* owner, Json& out, const SaveContext& ctx) const;
    void CopyFields(const void* source, void* target) const;
    void RemapFields(void* owner, const RemapContext& ctx) const;
};

template <class Self>
class FieldList {
public:
    explicit FieldList(TypeInfo& info) : _info(info) {}

    // Declares a stored field; C is Self or one of its bases.
    template <class V, class C>
    void operator()(const char* name, V C::*member) {
        static_assert(std::is_base_of_v<C, Self>, "field of an unrelated type");
        _info.fields.push_back(std::make_unique<Member<V>>(name, static_cast<V Self::*>(member)));
    }

private:
    template <class V>
    class Member final : public FieldBase {
    public:
        Member(const char* name, V Self::*m) : FieldBase(name), _m(m) {}
        bool Load(void* o, const Json& v, LoadContext& ctx, const std::string& path) const override {
            return FieldTraits<V>::Load(v, static_cast<Self*>(o)->*_m, ctx, path);
        }
        Json Save(const void* o, const SaveContext& ctx) const override {
            return FieldTraits<V>::Save(static_cast<const Self*>(o)->*_m, ctx);
        }
        void Copy(const void* s, void* t) const override {
            static_cast<Self*>(t)->*_m = static_cast<const Self*>(s)->*_m;
        }
        void Remap(void* o, const RemapContext& ctx) const override {
            FieldTraits<V>::Remap(static_cast<Self*>(o)->*_m, ctx);
        }

    private:
        V Self::*_m;
    };
    TypeInfo& _info;
};

// Global registry of named stored types.
class TypeRegistry {
public:
    static TypeInfo& Add(std::string name);
    static const TypeInfo* Find(std::string_view name);
    static std::vector<const TypeInfo*> All();
};

// ---- value traits ---------------------------------------------------------

namespace Detail {
std::string TypeName(const Json& v);
bool ReadFloats(const Json& v, float* out, size_t n, LoadContext& ctx, const std::string& path);
}  // namespace Detail

template <class V>
struct FieldTraits<V, std::enable_if_t<std::is_arithmetic_v<V> && !std::is_same_v<V, bool>>> {
    static bool Load(const Json& v, V& out, LoadContext& ctx, const std::string& path) {
        if (!v.is_number()) {
            ctx.Fail(path, "expected a number, found " + Detail::TypeName(v));
            return false;
        }
        if constexpr (std::is_integral_v<V>) {
            if (!v.is_number_integer() && !v.is_number_unsigned()) {
                ctx.Fail(path, "expected an integer, found " + v.dump());
                return false;
            }
        }
        out = v.get<V>();
        return true;
    }
    static Json Save(const V& v, const SaveContext&) { return v; }
    static void Remap(V&, const RemapContext&) {}
};

template <>
struct FieldTraits<bool> {
    static bool Load(const Json& v, bool& out, LoadContext& ctx, const std::string& path);
    static Json Save(const bool& v, const SaveContext&) { return v; }
    static void Remap(bool&, const RemapContext&) {}
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    using U = std::underlying_type_t<E>;
    static bool Load(const Json& v, E& out, LoadContext& ctx, const std::string& path) {
        U u{};
        if (!FieldTraits<U>::Load(v, u, ctx, path)) return false;
        out = static_cast<E>(u);
        return true;
    }
    static Json Save(const E& v, const SaveContext&) { return static_cast<U>(v); }
    static void Remap(E&, const RemapContext&) {}
};

template <>
struct FieldTraits<std::string> {
    static bool Load(const Json& v, std::string& out, LoadContext& ctx, const std::string& path);
    static Json Save(const std::string& v, const SaveContext&) { return v; }
    static void Remap(std::string&, const RemapContext&) {}
};

// Vectors, quaternions ([x, y, z, w]), colours ([r, g, b, a]) and rectangles
// ([x, y, width, height]) are JSON arrays of numbers.
template <class V, size_t N>
struct FloatArrayTraits {
    static bool Load(const Json& v, V& out, LoadContext& ctx, const std::string& path) {
        float f[N];
        if (!Detail::ReadFloats(v, f, N, ctx, path)) return false;
        std::memcpy(static_cast<void*>(&out), f, sizeof f);
        return true;
    }
    static Json Save(const V& v, const SaveContext&) {
        float f[N];
        std::memcpy(f, static_cast<const void*>(&v), sizeof f);
        Json a = Json::array();
        for (float x : f) a.push_back(x);
        return a;
    }
    static void Remap(V&, const RemapContext&) {}
};
template <> struct FieldTraits<Vector2> : FloatArrayTraits<Vector2, 2> {};
template <> struct FieldTraits<Vector3> : FloatArrayTraits<Vector3, 3> {};
template <> struct FieldTraits<Vector4> : FloatArrayTraits<Vector4, 4> {};
template <> struct FieldTraits<Color> : FloatArrayTraits<Color, 4> {};
template <> struct FieldTraits<Rect> : FloatArrayTraits<Rect, 4> {};
template <>
struct FieldTraits<Quaternion> {
    static bool Load(const Json& v, Quaternion& out, LoadContext& ctx, const std::string& path);
    static Json Save(const Quaternion& q, const SaveContext&);
    static void Remap(Quaternion&, const RemapContext&) {}
};

template <class V>
struct FieldTraits<std::vector<V>> {
    static bool Load(const Json& v, std::vector<V>& out, LoadContext& ctx, const std::string& path) {
        if (!v.is_array()) {
            ctx.Fail(path, "expected an array, found " + Detail::TypeName(v));
            return false;
        }
        std::vector<V> items(v.size());
        bool ok = true;
        for (size_t i = 0; i < v.size(); ++i)
            ok = FieldTraits<V>::Load(v[i], items[i], ctx, path + "/" + std::to_string(i)) && ok;
        if (ok) out = std::move(items);
        return ok;
    }
    static Json Save(const std::vector<V>& v, const SaveContext& ctx) {
        Json a = Json::array();
        for (const V& x : v) a.push_back(FieldTraits<V>::Save(x, ctx));
        return a;
    }
    static void Remap(std::vector<V>& v, const RemapContext& ctx) {
        for (V& x : v) FieldTraits<V>::Remap(x, ctx);
    }
};

// Plain records: any struct with a DeclareFields template.
template <class R>
concept Record = requires(FieldList<R>& f) { R::template DeclareFields<R>(f); } && !std::is_base_of_v<Object, R>;

template <class R>
const TypeInfo& RecordType() {
    static const TypeInfo info = [] {
        TypeInfo t;
        FieldList<R> f(t);
        R::template DeclareFields<R>(f);
        return t;
    }();
    return info;
}

template <Record R>
struct FieldTraits<R> {
    static bool Load(const Json& v, R& out, LoadContext& ctx, const std::string& path) {
        if (!v.is_object()) {
            ctx.Fail(path, "expected an object, found " + Detail::TypeName(v));
            return false;
        }
        return RecordType<R>().LoadFields(&out, v, ctx, path);
    }
    static Json Save(const R& r, const SaveContext& ctx) {
        Json j = Json::object();
        RecordType<R>().SaveFields(&r, j, ctx);
        return j;
    }
    static void Remap(R& r, const RemapContext& ctx) { RecordType<R>().RemapFields(&r, ctx); }
};

// Plain records to and from JSON text, for the game's stored files. Members
// are written in declaration order; unknown members are ignored on reading and
// missing ones keep their defaults.
template <Record R>
Json ToJson(const R& record) {
    return FieldTraits<R>::Save(record, SaveContext{});
}
template <Record R>
bool FromJson(const Json& j, R& record, const std::string& file) {
    LoadContext ctx;
    ctx.file = file;
    ctx.rejectUnknownFields = false;
    R copy = record;
    if (!FieldTraits<R>::Load(j, copy, ctx, "") || !ctx.ok) return false;
    record = std::move(copy);
    return true;
}

}  // namespace Engine
