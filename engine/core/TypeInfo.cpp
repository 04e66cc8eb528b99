/*
 * Keeps a process-wide table of stored types by name and moves field values between JSON and
 * objects through each type's field list. LoadFields walks the members of a JSON object, finds the
 * field for each key and lets it read its value. The value readers below check the JSON kind first
 * and report a mismatch through LoadContext::Fail, so errors carry the file and the path inside
 * it. Object references travel as integer ids, looked up in the context's id map on load and in
 * SaveContext on save, with 0 or null for no object.
 */
#include "engine/core/TypeInfo.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/JsonText.h"
#include "engine/core/FieldTraits.h"

#include <cmath>
#include <limits>
#include <map>

namespace Engine {

// Only logs and clears ok; nothing is thrown, so the caller must still return its own failure. An
// empty path means the document root and is shown as "/".
void LoadContext::Fail(const std::string& path, const std::string& message) {
    ok = false;
    Log::Error("{}: {}: {}", file.empty() ? "<memory>" : file, path.empty() ? "/" : path, message);
}

void LoadContext::Warn(const std::string& path, const std::string& message) const {
    Log::Warning("{}: {}: {}", file.empty() ? "<memory>" : file, path.empty() ? "/" : path, message);
}

int64_t SaveContext::IdOf(const Object* o) const {
    auto it = ids.find(o);
    return it == ids.end() ? 0 : it->second;
}

namespace {
// Built on first use, so types can register during static initialisation in whatever order that
// runs. std::less<> lets Find search with a string_view without making a string.
std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>>& Types() {
    static std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types;
    return types;
}
}  // namespace

TypeInfo& TypeRegistry::Add(std::string name, const std::type_info& cppType) {
    auto& t = Types()[name];
    if (!t) {
        t = std::make_unique<TypeInfo>();
        // The map key was copied from name above, so moving it here leaves the key intact.
        t->name = std::move(name);
        t->cppType = &cppType;
    } else if (!t->cppType || *t->cppType != cppType) {
        Log::Fatal(fmt::format(
            "TypeRegistry: the type name \"{}\" is registered for both {} and {}; scene and "
            "template files name types by class name alone, so rename one of them",
            name, t->cppType ? Log::TypeName(*t->cppType) : std::string("an unknown type"),
            Log::TypeName(cppType)));
    }
    return *t;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto it = Types().find(name);
    return it == Types().end() ? nullptr : it->second.get();
}

// Comes out sorted by name, the order of the map, not in order of registration.
std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : Types()) out.push_back(t.get());
    return out;
}

const FieldBase* TypeInfo::FindField(std::string_view fieldName) const {
    for (auto& f : fields)
        if (f->Name() == fieldName) return f.get();
    return nullptr;
}

// Driven by the JSON members, not by the field list: a field the object doesn't mention is left
// untouched and keeps the value the owner already had.
bool TypeInfo::LoadFields(void* owner, const Json& object, LoadContext& ctx, const std::string& path,
                          std::initializer_list<std::string_view> reserved) const {
    bool ok = true;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        bool skip = false;
        // Reserved keys are neither loaded nor reported as unknown.
        for (auto r : reserved) skip = skip || r == key;
        if (skip) continue;
        const std::string fieldPath = path + "/" + key;
        const FieldBase* f = FindField(key);
        if (!f) {
            if (ctx.rejectUnknownFields) {
                ctx.Fail(fieldPath, "unknown field \"" + key + "\" of " + (name.empty() ? std::string("record") : name));
                ok = false;
            }
            continue;
        }
        // Load stands left of && so that it runs even after an earlier field failed; one pass then
        // reports every bad field.
        ok = f->Load(owner, it.value(), ctx, fieldPath) && ok;
    }
    return ok;
}

void TypeInfo::SaveFields(const void* owner, Json& out, const SaveContext& ctx) const {
    for (auto& f : fields) out[f->Name()] = f->Save(owner, ctx);
}

void TypeInfo::CopyFields(const void* source, void* target) const {
    for (auto& f : fields) f->Copy(source, target);
}

void TypeInfo::RemapFields(void* owner, const RemapContext& ctx) const {
    for (auto& f : fields) f->Remap(owner, ctx);
}

namespace Detail {

std::string TypeName(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        case Json::value_t::discarded: return "nothing";
        case Json::value_t::binary: return "binary data";
        // Signed, unsigned and floating-point numbers all end here.
        default: return "a number";
    }
}

// Fills out as it goes, so a failure can leave it partly written: [1, "x", 3] sets out[0], then
// fails at path/1.
bool ReadFloats(const Json& v, float* out, size_t n, LoadContext& ctx, const std::string& path) {
    if (!v.is_array() || v.size() != n) {
        ctx.Fail(path, "expected an array of " + std::to_string(n) + " numbers, found " +
                           (v.is_array() ? "an array of " + std::to_string(v.size()) : TypeName(v)));
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (!v[i].is_number()) {
            ctx.Fail(path + "/" + std::to_string(i), "expected a number, found " + TypeName(v[i]));
            return false;
        }
        const double d = v[i].get<double>();
        // Checked while still a double, because narrowing a value beyond float's range is
        // undefined; 1e39 is refused here.
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
            ctx.Fail(path + "/" + std::to_string(i), JsonText::Excerpt(v[i]) + " is outside the range of a float");
            return false;
        }
        out[i] = static_cast<float>(d);
    }
    return true;
}

// Both null and failure return nullptr; isNull tells them apart. The target must already be in
// ctx.ids, or the reference counts as missing.
Object* LookUpId(const Json& v, LoadContext& ctx, const std::string& path, bool& isNull) {
    isNull = v.is_null() || (v.is_number_integer() && v.get<int64_t>() == 0);
    if (isNull) return nullptr;
    if (!v.is_number_integer()) {
        ctx.Fail(path, "expected an id or null, found " + TypeName(v));
        return nullptr;
    }
    auto it = ctx.ids.find(v.get<int64_t>());
    if (it == ctx.ids.end()) {
        ctx.Fail(path, "reference to id " + JsonText::Excerpt(v) + " that does not exist");
        return nullptr;
    }
    return it->second;
}

Json SaveRef(const Object* o, const SaveContext& ctx) {
    if (!o) return nullptr;
    // Transforms are named by their object's id.
    if (auto* t = dynamic_cast<const Transform*>(o)) o = &t->GetGameObject();
    // An object outside the saved set has id 0 and is written as null, which LookUpId reads back
    // as no reference.
    const int64_t id = ctx.IdOf(o);
    return id == 0 ? Json(nullptr) : Json(id);
}

}  // namespace Detail

bool FieldTraits<bool>::Load(const Json& v, bool& out, LoadContext& ctx, const std::string& path) {
    if (!v.is_boolean()) {
        ctx.Fail(path, "expected true or false, found " + Detail::TypeName(v));
        return false;
    }
    out = v.get<bool>();
    return true;
}

bool FieldTraits<std::string>::Load(const Json& v, std::string& out, LoadContext& ctx, const std::string& path) {
    if (!v.is_string()) {
        ctx.Fail(path, "expected a string, found " + Detail::TypeName(v));
        return false;
    }
    out = v.get<std::string>();
    return true;
}

bool FieldTraits<Quaternion>::Load(const Json& v, Quaternion& out, LoadContext& ctx, const std::string& path) {
    float f[4];
    if (!Detail::ReadFloats(v, f, 4, ctx, path)) return false;
    // JSON holds x, y, z, w but the constructor takes w first: [0, 0, 0, 1] becomes Quaternion(1,
    // 0, 0, 0).
    const Quaternion q(f[3], f[0], f[1], f[2]);
    // Normalising a zero quaternion gives NaN in every body it reaches.
    if (glm::dot(q, q) < 1e-12f) {
        // The test is on the squared length, so anything shorter than 1e-6 counts as zero. This is
        // only a warning, and the load still succeeds.
        ctx.Warn(path, "a zero quaternion is no rotation; read as no rotation [0, 0, 0, 1]");
        out = Quaternion(1, 0, 0, 0);
        return true;
    }
    // Stored as read, without normalising.
    out = q;
    return true;
}

Json FieldTraits<Quaternion>::Save(const Quaternion& q, const SaveContext&) { return Json::array({q.x, q.y, q.z, q.w}); }

}  // namespace Engine
