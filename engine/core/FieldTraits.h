/*
 * Turns a type's field declarations into code that loads, saves, copies and remaps those fields.
 * Registration, or the first use of RecordType for a plain record, runs DeclareFields with a
 * FieldList, which appends one Member per field to the TypeInfo. Later calls reach a Member
 * through an untyped object pointer; it casts that back to the type it was declared for and hands
 * the value to the FieldTraits picked at compile time, which recurses for vectors and records. A
 * load that fails reports to the LoadContext under its JSON path and returns false. References
 * travel as ids, and after a deep copy they are redirected through the RemapContext's map.
 */
#pragma once
// The bodies behind TypeInfo.h: FieldList, the value traits of every stored
// field type (numbers, strings, vectors, references, asset references,
// records) and the type registration templates. Include it where a type's
// fields are instantiated: the .cpp that registers it (TANGLET_REGISTER_*),
// or code that reads and writes plain records (ToJson, FromJson).

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/TypeInfo.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <limits>

namespace Engine {


// Lives only while DeclareFields runs: it holds a reference to the TypeInfo being filled, and the
// Members it leaves there keep member pointers, not a link back to this list.
template <class Self>
class FieldList {
public:
    explicit FieldList(TypeInfo& info) : _info(info) {}

    // Declares a stored field; C is Self or one of its bases.
    template <class V, class C>
    void operator()(const char* name, V C::*member) {
        static_assert(std::is_base_of_v<C, Self>, "field of an unrelated type");
        // A field inherited from a base arrives as V C::*; converting it to V Self::* lets one
        // Member type serve own and inherited fields alike.
        _info.fields.push_back(std::make_unique<Member<V>>(name, static_cast<V Self::*>(member)));
    }
    // The same with a check of the value read (see FieldCheck).
    template <class V, class C, class Check>
    void operator()(const char* name, V C::*member, Check check) {
        static_assert(std::is_base_of_v<C, Self>, "field of an unrelated type");
        auto m = std::make_unique<Member<V>>(name, static_cast<V Self::*>(member));
        // The check is any callable that takes the value and returns text, empty when the value is
        // fine. Its type must also have a static `reject`, which decides between failing the load
        // and a mere warning.
        m->check = [check](const V& v) { return check(v); };
        m->reject = Check::reject;
        _info.fields.push_back(std::move(m));
    }
    // A second component of this type on one object is a warning when read.
    void OnePerObject() { _info.onePerObject = true; }

private:
    // One field behind the untyped FieldBase interface. The void pointers must address a Self
    // exactly, which is why the registration functions supply a downcast; an Object pointer passed
    // as void* could have a different address.
    template <class V>
    class Member final : public FieldBase {
    public:
        Member(const char* name, V Self::*m) : FieldBase(name), _m(m) {}
        bool Load(void* o, const Json& v, LoadContext& ctx, const std::string& path) const override {
            V& field = static_cast<Self*>(o)->*_m;
            // Without a check the trait writes straight into the field. With one, the value is
            // first read into a copy, so a rejected value leaves the field as it was. The copy
            // starts from the current value, so a record with missing members is checked with the
            // values it would really end up with.
            if (!check) return FieldTraits<V>::Load(v, field, ctx, path);
            V read = field;
            if (!FieldTraits<V>::Load(v, read, ctx, path)) return false;
            if (const std::string problem = check(read); !problem.empty()) {
                if (reject) {
                    ctx.Fail(path, problem);
                    return false;
                }
                // A check that does not reject only warns: the odd value is still stored below.
                ctx.Warn(path, problem + " (" + v.dump() + ")");
            }
            field = std::move(read);
            return true;
        }
        // Empty for fields declared without a check, which Load tests for.
        std::function<std::string(const V&)> check;
        bool reject = false;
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

// ---- value traits ---------------------------------------------------------

namespace Detail {
std::string TypeName(const Json& v);
bool ReadFloats(const Json& v, float* out, size_t n, LoadContext& ctx, const std::string& path);
}  // namespace Detail

// Numbers except bool, which has its own trait below. On failure `out` is untouched.
template <class V>
struct FieldTraits<V, std::enable_if_t<std::is_arithmetic_v<V> && !std::is_same_v<V, bool>>> {
    static bool Load(const Json& v, V& out, LoadContext& ctx, const std::string& path) {
        if (!v.is_number()) {
            ctx.Fail(path, "expected a number, found " + Detail::TypeName(v));
            return false;
        }
        if constexpr (std::is_integral_v<V>) {
            // The test is on how the number is written, not on its value: 3.0 is held as floating
            // point and is refused for an integer field.
            if (!v.is_number_integer() && !v.is_number_unsigned()) {
                ctx.Fail(path, "expected an integer, found " + v.dump());
                return false;
            }
            // Never narrowed: 4294967297 is no int 1.
            const bool fits = v.is_number_unsigned()
                                  ? v.template get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<V>::max())
                              : std::is_signed_v<V> ? v.template get<int64_t>() >= static_cast<int64_t>(std::numeric_limits<V>::min()) &&
                                                          v.template get<int64_t>() <= static_cast<int64_t>(std::numeric_limits<V>::max())
                                                    : v.template get<int64_t>() >= 0 &&
                                                          static_cast<uint64_t>(v.template get<int64_t>()) <=
                                                              static_cast<uint64_t>(std::numeric_limits<V>::max());
            // The parser stores non-negative integers as unsigned and negative ones as signed, so
            // the two are compared separately and no comparison mixes signs. For a uint8_t field,
            // 300 fails because 300 > 255, and -1 fails the signed branch's >= 0 test instead of
            // wrapping to 255.
            if (!fits) {
                ctx.Fail(path, v.dump() + " is outside the range of this field (" + std::to_string(std::numeric_limits<V>::min()) +
                                   " to " + std::to_string(std::numeric_limits<V>::max()) + ")");
                return false;
            }
        } else {
            // Infinities would reach physics and rendering without a name.
            const double d = v.template get<double>();
            // For a float field 1e39 is a finite double but lies above the float maximum of about
            // 3.4e38, so it is caught here before the conversion below.
            if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<V>::max())) {
                ctx.Fail(path, v.dump() + " is outside the range of " + (sizeof(V) == 4 ? "a float" : "a double"));
                return false;
            }
        }
        out = v.template get<V>();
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

// An enum is stored as its underlying integer, so it gets that type's integer and range checks
// first. If a constexpr TangletStoredEnumValues overload exists for E, the number must also be one
// of the listed values; without one, whatever fits the underlying type is accepted.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    using U = std::underlying_type_t<E>;
    static bool Load(const Json& v, E& out, LoadContext& ctx, const std::string& path) {
        U u{};
        if (!FieldTraits<U>::Load(v, u, ctx, path)) return false;
        if constexpr (requires(E * e) { TangletStoredEnumValues(e); }) {
            // The null pointer only selects the overload by its type.
            constexpr auto values = TangletStoredEnumValues(static_cast<E*>(nullptr));
            bool known = false;
            std::string choices;
            // The whole list is walked even after a match, because the same loop builds the
            // message. With listed values 0 and 1, reading 5 gives "5 is not a value of this field
            // (0, 1)".
            for (E value : values) {
                known = known || static_cast<U>(value) == u;
                choices += (choices.empty() ? "" : ", ") + std::to_string(static_cast<int64_t>(value));
            }
            if (!known) {
                ctx.Fail(path, std::to_string(static_cast<int64_t>(u)) + " is not a value of this field (" + choices + ")");
                return false;
            }
        }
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
        // Relies on V being exactly N consecutive floats in the order of the JSON array, with no
        // padding: 12 bytes for Vector3. A type laid out differently needs its own trait.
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

// Replaces the whole array or leaves it alone. New elements start default-constructed, so a record
// element with missing members gets its type's defaults, not values from the element previously at
// that index.
template <class V>
struct FieldTraits<std::vector<V>> {
    static bool Load(const Json& v, std::vector<V>& out, LoadContext& ctx, const std::string& path) {
        if (!v.is_array()) {
            ctx.Fail(path, "expected an array, found " + Detail::TypeName(v));
            return false;
        }
        std::vector<V> items(v.size());
        // Load stands before `&& ok` so that elements after a bad one are still read and a single
        // pass reports every bad element, each under its own path such as "/points/2".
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
concept Record = requires(FieldList<R>& f) { R::template DeclareFields<R>(f); }
&&!std::is_base_of_v<Object, R>;

// The field list of a record, built once on first use and shared from then on. Returning the local
// TypeInfo is fine because its Members do not refer to it.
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

// Nested records work through the same Members as registered types; `&out` is already an R, so no
// downcast is needed.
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
// Reads into a copy, so on failure `record` keeps all its old values. The context's ok flag is
// tested as well as the result, so a problem noted there also fails the read.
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

// Stored references: a JSON id (of an object or a component in the same
// file) or null. A reference to a component type given an object's id picks
// that object's first component of the type (so transforms are named by
// their object's id).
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
        // LookUpId has already logged the reason, so nothing is added here.
        if (!o) return false;
        T* t = dynamic_cast<T*>(o);
        // The id may name the other half of an object and component pair. A GameObject reference
        // given a component's id resolves to the object that owns it, the reverse of the component
        // case.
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
    // The map goes from an original's handle to its copy. A reference to something that was not
    // copied has no entry and keeps its target; an entry that is not a T would give null.
    static void Remap(Ref<T>& r, const RemapContext& ctx) {
        auto it = ctx.map.find(r.Handle());
        if (it != ctx.map.end()) r = Ref<T>(static_cast<T*>(dynamic_cast<T*>(it->second)));
    }
};

// Asset references: the resource path, or null.
template <class T>
struct FieldTraits<AssetRef<T>> {
    static bool Load(const Json& v, AssetRef<T>& out, LoadContext& ctx, const std::string& path) {
        if (v.is_null()) {
            out = {};
            return true;
        }
        if (!v.is_string()) {
            ctx.Fail(path, "expected a resource path, found " + Detail::TypeName(v));
            return false;
        }
        // The path is checked before anything is loaded, so a malformed one gets its own message
        // rather than "could not be loaded".
        if (const std::string problem = Resources::PathProblem(v.get_ref<const std::string&>()); !problem.empty()) {
            ctx.Fail(path, problem);
            return false;
        }
        auto a = Resources::Load<T>(v.get<std::string>());
        if (!a) {
            ctx.Fail(path, "asset \"" + v.get<std::string>() + "\" could not be loaded");
            return false;
        }
        // Path and asset are set together, and only after the load succeeded, so a failure leaves
        // the earlier pair intact.
        out.path = v.get<std::string>();
        out.asset = std::move(a);
        return true;
    }
    static Json Save(const AssetRef<T>& r, const SaveContext&) {
        // Without a loaded asset null is written, even if `path` holds text. Otherwise the asset's
        // own resource path wins, and `path` is used when the asset has none.
        if (!r.asset) return nullptr;
        return r.asset->ResourcePath().empty() ? Json(r.path) : Json(r.asset->ResourcePath());
    }
    // Assets lie outside the copied hierarchy, so a copy goes on sharing the original's asset.
    static void Remap(AssetRef<T>&, const RemapContext&) {}
};

}  // namespace Engine

namespace Engine::Detail {

// A type without its own DeclareFields picks up the inherited one; TextAsset, for example, gets
// DataAsset's empty version and so registers no fields.
template <class T>
void DeclareAll(TypeInfo& info) {
    FieldList<T> f(info);
    T::template DeclareFields<T>(f);
}

// Whether T takes the callback straight from Component (the member pointer
// still has Component's class). An override that this scope cannot see (a
// protected one) counts as an override.
#define TANGLET_INHERITS_CALLBACK(Name)                                                                   \
    template <class T, class = void>                                                                      \
    struct Inherits##Name : std::false_type {};                                                           \
    template <class T>                                                                                    \
    struct Inherits##Name<T, std::enable_if_t<std::is_same_v<decltype(&T::Name), void (Component::*)()>>> \
        : std::true_type {};
// An override in a class between Component and T counts too: for a T that inherits Update from a
// base that overrides it, &T::Update has the type void (Base::*)(), which does not match.
TANGLET_INHERITS_CALLBACK(FixedUpdate)
TANGLET_INHERITS_CALLBACK(Update)
TANGLET_INHERITS_CALLBACK(LateUpdate)
#undef TANGLET_INHERITS_CALLBACK

template <class T>
constexpr uint8_t FrameCallbacksOf() {
    // A set bit means that T has its own version of the callback. A type that overrides just
    // Update yields kUpdateCallback alone.
    return uint8_t((InheritsFixedUpdate<T>::value ? 0 : kFixedUpdateCallback) |
                   (InheritsUpdate<T>::value ? 0 : kUpdateCallback) |
                   (InheritsLateUpdate<T>::value ? 0 : kLateUpdateCallback));
}

// Add returns the registry's entry, which is filled in place. T must be default-constructible,
// because AddComponent makes it with `new T()`.
template <class T>
const TypeInfo& RegisterComponentType(const char* name) {
    TypeInfo& info = TypeRegistry::Add(name, typeid(T));
    info.frameCallbacks = FrameCallbacksOf<T>();
    // If the object is active, Awake and OnEnable run inside this call, before fields could be
    // loaded into the new component; a caller that loads fields needs the object held back from
    // callbacks.
    info.addTo = [](GameObject& go) -> Component* { return &go.AddComponent<T>(); };
    // The casts are unchecked: the object must really be a T. Going through Component yields the T
    // address that Member expects.
    info.downcast = [](Object* o) -> void* { return static_cast<T*>(static_cast<Component*>(o)); };
    DeclareAll<T>(info);
    return info;
}

// Unlike a component, a data asset has no owner to attach to, so `create` hands ownership of the
// new object to the caller.
template <class T>
const TypeInfo& RegisterDataAssetType(const char* name) {
    TypeInfo& info = TypeRegistry::Add(name, typeid(T));
    info.create = []() -> std::unique_ptr<Object> { return std::make_unique<T>(); };
    info.downcast = [](Object* o) -> void* { return static_cast<T*>(static_cast<DataAsset*>(o)); };
    DeclareAll<T>(info);
    return info;
}

}  // namespace Engine::Detail
