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
