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
//
// This header sees JSON only through json_fwd.hpp, so that every component
// header stays cheap to include. The field bodies (FieldList, the value
// traits, records to and from JSON) are in engine/core/FieldTraits.h, which
// the .cpp that registers a type or reads a record includes.

#include "engine/core/Math.h"
#include "engine/core/ObjectHandle.h"

#include <nlohmann/json_fwd.hpp>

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
    // Logs the same as a warning: the value is kept, the load goes on.
    void Warn(const std::string& path, const std::string& message) const;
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

// Checks of a value once it is read, the third argument of a field
// declaration: f("drag", &Rigidbody::_drag, FieldCheck::NotNegative()).
// Each says what is wrong with a value, or nothing. A warning names the
// file and the place and keeps the value; a limit fails the load.
namespace FieldCheck {

namespace Detail {
template <class V, class F>
bool AnyComponent(const V& v, F&& f) {
    if constexpr (std::is_arithmetic_v<V>) {
        return f(static_cast<double>(v));
    } else {
        for (int i = 0; i < V::length(); ++i)
            if (f(static_cast<double>(v[i]))) return true;
        return false;
    }
}
}  // namespace Detail

struct NotNegative {
    static constexpr bool reject = false;
    template <class V>
    std::string operator()(const V& v) const {
        return Detail::AnyComponent(v, [](double x) { return x < 0; }) ? "a negative value makes no sense here" : "";
    }
};
struct Positive {
    static constexpr bool reject = false;
    template <class V>
    std::string operator()(const V& v) const {
        return Detail::AnyComponent(v, [](double x) { return x <= 0; }) ? "must be greater than 0" : "";
    }
};
// A direction: not the zero vector.
struct NotZero {
    static constexpr bool reject = false;
    template <class V>
    std::string operator()(const V& v) const {
        return Detail::AnyComponent(v, [](double x) { return x != 0; }) ? "" : "a zero vector gives no direction";
    }
};
// Strictly between two values (a field of view of 0 or 180 degrees draws nothing).
struct Between {
    double low, high;
    static constexpr bool reject = false;
    template <class V>
    std::string operator()(const V& v) const {
        return double(v) > low && double(v) < high
                   ? ""
                   : "expected a value between " + std::to_string(low) + " and " + std::to_string(high);
    }
};
// From low to high inclusive, or the load fails: a bound on what a value costs.
struct Limit {
    long long low, high;
    static constexpr bool reject = true;
    template <class V>
    std::string operator()(const V& v) const {
        return static_cast<long long>(v) >= low && static_cast<long long>(v) <= high
                   ? ""
                   : std::to_string(static_cast<long long>(v)) + " is outside the allowed range " + std::to_string(low) +
                         " to " + std::to_string(high);
    }
};

}  // namespace FieldCheck

// Per-frame component callbacks, as bits of TypeInfo::frameCallbacks.
enum FrameCallback : uint8_t {
    kFixedUpdateCallback = 1,
    kUpdateCallback = 2,
    kLateUpdateCallback = 4,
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
    // Components that make no sense twice on one object (a level).
    bool onePerObject = false;
    // Components: the per-frame callbacks the type overrides (FrameCallback
    // bits); the runtime's passes leave out those that would do nothing.
    uint8_t frameCallbacks = 0xFF;

    const FieldBase* FindField(std::string_view fieldName) const;
    // Reads every member of `object` except `reserved` keys into the fields.
    bool LoadFields(void* owner, const Json& object, LoadContext& ctx, const std::string& path,
                    std::initializer_list<std::string_view> reserved = {}) const;
    void SaveFields(const void* owner, Json& out, const SaveContext& ctx) const;
    void CopyFields(const void* source, void* target) const;
    void RemapFields(void* owner, const RemapContext& ctx) const;
};

template <class Self>
class FieldList;  // engine/core/FieldTraits.h

// Global registry of named stored types.
class TypeRegistry {
public:
    // The entry for `name`, made for `cppType` on the first call. Stops with a
    // message when the name is already taken by another C++ type: stored
    // files name types by class name alone, so two must never share one.
    static TypeInfo& Add(std::string name, const std::type_info& cppType);
    static const TypeInfo* Find(std::string_view name);
    static std::vector<const TypeInfo*> All();
};

}  // namespace Engine
