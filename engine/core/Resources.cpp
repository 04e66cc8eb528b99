/*
 * Finds an asset's file under the root, builds the object from it and shares it from a cache keyed
 * by path and type. A load validates the path text, looks in the cache, then picks a registered
 * loader, the text reader or the JSON builders, and stores only what succeeded. Symbolic links are
 * followed before a resource is opened, so that none leads out of the root. Asynchronous requests
 * wait in one queue, and DeliverCompletions must run in a later frame to finish them. Loaders are
 * kept per process, while assets and pending reads belong to the runtime's cache.
 */
#include "engine/core/Resources.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/GameObject.h"
#include "engine/core/HierarchyFile.h"
#include "engine/core/Log.h"
#include "engine/core/ResourceCache.h"
#include "engine/core/Runtime.h"

#include "engine/core/AtomicFile.h"
#include "engine/core/JsonText.h"

#include <fstream>

namespace Engine {

namespace {

struct LoaderEntry {
    std::vector<std::string> extensions;
    Resources::Loader loader;
};
// Built on first use, so a registration made during the static initialization of another source
// file finds the table ready.
std::map<std::type_index, LoaderEntry>& Loaders() {
    static std::map<std::type_index, LoaderEntry> loaders;
    return loaders;
}

// Regular files only: a FIFO or a device in the assets must not block the load.
bool ReadText(const std::filesystem::path& file, std::string& out, std::string& error) {
    FileTextResult read = AtomicFile::ReadAllText(file);
    if (!read) {
        error = read.notFound ? fmt::format("{}: file not found", file.string()) : read.error;
        return false;
    }
    out = std::move(read.text);
    return true;
}

// Parses without throwing; any problem names the line and column.
bool ParseJson(const std::string& text, const std::filesystem::path& file, Json& out, std::string& error) {
    JsonTextError e;
    if (JsonText::Parse(text, out, e)) return true;
    error = fmt::format("{}: malformed JSON at {}", file.string(), e.Describe());
    return false;
}

bool Exists(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code overload doesn't throw: a path that cannot be examined, for example below a
    // folder without permission, counts as absent.
    return std::filesystem::exists(file, ec);
}

// The "type" string picks the registry entry, which creates the object and fills its fields. A
// null `expected` accepts any registered type that can be created.
std::shared_ptr<DataAsset> BuildDataAsset(const Json& j, const std::string& file, const TypeInfo* expected) {
    LoadContext ctx;
    ctx.file = file;
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        ctx.Fail("", "a data asset is an object with a \"type\" string");
        return nullptr;
    }
    const std::string typeName = j["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type || !type->create) {
        ctx.Fail("/type", "unknown data asset type \"" + typeName + "\"");
        return nullptr;
    }
    if (expected && expected != type && expected->create) {
        ctx.Fail("/type", "expected a " + expected->name + ", found a " + typeName);
        return nullptr;
    }
    // The unique_ptr owns the object until the end, so a failed field load destroys it and no
    // half-filled asset gets out.
    std::unique_ptr<Object> obj = type->create();
    auto* asset = static_cast<DataAsset*>(obj.get());
    // LoadFields works on the pointer that downcast gives for the concrete type; problems are
    // gathered in ctx, which is why the result is read from ctx.ok.
    type->LoadFields(type->downcast(asset), j, ctx, "", {"type"});
    if (!ctx.ok) return nullptr;
    return std::shared_ptr<DataAsset>(static_cast<DataAsset*>(obj.release()));
}

std::shared_ptr<Template> BuildTemplate(const Json& j, const std::string& file) {
    LoadContext ctx;
    ctx.file = file;
    if (!j.is_object() || !j.contains("root")) {
        ctx.Fail("", "a template file is an object with a \"root\" object");
        return nullptr;
    }
    GameObject* root = HierarchyFile::ReadObject(j["root"], ctx, "/root");
    if (!root) return nullptr;
    auto t = std::make_shared<Template>();
    t->SetRoot(root);
    // The template takes its name from its root object, not from the file.
    t->SetName(root->Name());
    return t;
}

}  // namespace

// ---- Resources ----------------------------------------------------------------

void Resources::SetRoot(const std::filesystem::path& root) { Runtime::Current().Assets().SetRoot(root); }
const std::filesystem::path& Resources::Root() { return Runtime::Current().Assets().Root(); }

std::filesystem::path Resources::FileFor(std::string_view resourcePath, std::string_view extension) {
    // The extension is appended to the text, not swapped in, so "ui/menu.v2" with ".json" gives
    // "ui/menu.v2.json".
    return Root() / (std::string(resourcePath) + std::string(extension));
}

// Judges the text alone, without touching the disk, and returns an empty string for a usable path.
// Load relies on it before joining the path to the root, since joining an absolute path would
// discard the root.
std::string Resources::PathProblem(std::string_view path) {
    const auto quoted = [&] { return "\"" + JsonText::Excerpt(path) + "\""; };
    if (path.empty()) return "an empty resource path";
    if (path.size() > kMaxPathLength)
        return fmt::format("the resource path {} is longer than {} bytes", quoted(), kMaxPathLength);
    for (const char c : path) {
        // Without the cast, bytes of 0x80 and above would be negative where char is signed, and
        // UTF-8 names would be taken for control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return fmt::format("the resource path {} holds a control character", quoted());
        if (c == '\\') return fmt::format("the resource path {} holds a backslash (parts are separated by /)", quoted());
    }
    if (path.front() == '/') return fmt::format("the resource path {} is absolute; it must be relative to the assets folder", quoted());
    size_t start = 0;
    // The bound includes size() so that a trailing slash is caught: for "a/" the second round
    // starts at 2, finds an empty part and refuses the path. "a//b" fails the same way, also at 2.
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty()) return fmt::format("the resource path {} has an empty part", quoted());
        if (part == "." || part == "..")
            return fmt::format("the resource path {} leaves the assets folder or names it twice ('{}')", quoted(), part);
        if (part.size() > kMaxPathPart)
            return fmt::format("the resource path {} has a part longer than {} bytes", quoted(), kMaxPathPart);
        start = end + 1;
    }
    return {};
}

std::shared_ptr<Object> Resources::LoadUntyped(std::string_view path, std::type_index type) {
    return Runtime::Current().Assets().Load(path, type);
}

void Resources::LoadAsyncUntyped(std::string_view path, std::type_index type, std::function<void(std::shared_ptr<Object>)> done) {
    Runtime::Current().Assets().LoadAsync(path, type, std::move(done));
}

bool Resources::IsCachedUntyped(std::string_view path, std::type_index type) {
    // Asking whether something is cached must not need a runtime; with none current, the answer is
    // no.
    return Runtime::HasCurrent() && Runtime::Current().Assets().Has(path, type);
}

size_t Resources::UnloadUnusedAssets() { return Runtime::Current().Assets().UnloadUnused(); }

void Resources::RegisterLoader(std::type_index type, std::vector<std::string> extensions, Loader loader) {
    ResourceCache::RegisterLoader(type, std::move(extensions), std::move(loader));
}

std::shared_ptr<DataAsset> Resources::ReadDataAssetFile(const std::filesystem::path& file) {
    Json j;
    if (!ResourceCache::ReadJsonFile(file, j)) return nullptr;
    // No type is expected here, so the file's own "type" decides what is built.
    return BuildDataAsset(j, file.string(), nullptr);
}

std::shared_ptr<Template> Resources::ReadTemplateFile(const std::filesystem::path& file) {
    Json j;
    if (!ResourceCache::ReadJsonFile(file, j)) return nullptr;
    return BuildTemplate(j, file.string());
}

namespace {
// Writes the text beside the target and then renames it over, so the target keeps its old content
// until the new text has been written in full.
bool WriteJson(const Json& j, const std::filesystem::path& file) {
    const auto tmp = file.string() + ".tmp";
    {
        // The inner block closes the stream before the rename below.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            Log::Error("{}: cannot write", tmp);
            return false;
        }
        out << j.dump(2) << '\n';
        if (!out.flush()) {
            Log::Error("{}: write failed", tmp);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        Log::Error("{}: cannot replace: {}", file.string(), ec.message());
        return false;
    }
    return true;
}
}  // namespace

bool Resources::WriteTemplateFile(const Template& t, const std::filesystem::path& file) {
    if (!t.Root()) return false;
    Json j = Json::object();
    j["root"] = HierarchyFile::WriteObject(*t.Root());
    return WriteJson(j, file);
}

bool Resources::WriteDataAssetFile(const DataAsset& asset, const std::filesystem::path& file) {
    Json j = Json::object();
    const TypeInfo& type = asset.Type();
    // BuildDataAsset looks up this same name when the file is read back.
    j["type"] = type.name;
    type.SaveFields(type.downcast(const_cast<DataAsset*>(&asset)), j, SaveContext{});
    return WriteJson(j, file);
}

// ---- cache ----------------------------------------------------------------------

ResourceCache::~ResourceCache() { Clear(); }

void ResourceCache::RegisterLoader(std::type_index type, std::vector<std::string> extensions, Resources::Loader loader) {
    // Registering a type again replaces its earlier extensions and loader.
    Loaders()[type] = {std::move(extensions), std::move(loader)};
}

namespace {
// Whether `path` is `folder` or lies below it, part by part.
bool Within(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // the trailing separator of "a/b/"
        // Whole parts are compared, so "/game/assets2/a" is not within "/game/assets" although the
        // text begins alike. A path that runs out before the folder does is outside too.
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}
}  // namespace

// Works in two stages: first by name, to see whether the file claims to be a resource at all, then
// by its real location once links are followed. An empty string means no objection.
std::string ResourceCache::EscapeProblem(const std::filesystem::path& file) const {
    if (_root.empty()) return {};
    std::error_code ec;
    // Normalizing works on the text only, so "assets/x/../y.json" is compared as "assets/y.json"
    // and links are still unfollowed.
    const std::filesystem::path named = std::filesystem::absolute(file, ec).lexically_normal();
    const std::filesystem::path root = std::filesystem::absolute(_root, ec).lexically_normal();
    // Files given by a full path elsewhere (the authoring tools' own) are no resources.
    if (!Within(named, root)) return {};
    // A missing file has no links to follow, and canonical would fail on it; reporting the absence
    // is left to the caller.
    if (!Exists(file)) return {};
    // The root is resolved as well, so a root that is itself reached through a link still matches
    // its own files. The result is kept until SetRoot clears it.
    if (_resolvedRoot.empty()) _resolvedRoot = std::filesystem::weakly_canonical(root, ec);
    const std::filesystem::path resolved = std::filesystem::canonical(file, ec);
    if (ec) return fmt::format("{}: cannot follow its links ({})", file.string(), ec.message());
    // With the root "/game/assets", a link "a.json" to "/game/assets/b.json" passes, while one to
    // "/data/a.json" is refused.
    if (Within(resolved, _resolvedRoot)) return {};
    return fmt::format("{}: a symbolic link leads it outside the assets folder {} (to {}); refused", file.string(),
                       _root.string(), resolved.string());
}

std::string Resources::EscapeProblem(const std::filesystem::path& file) {
    // Without a runtime there is no root to compare with, so nothing is refused.
    return Runtime::HasCurrent() ? Runtime::Current().Assets().EscapeProblem(file) : std::string();
}

bool ResourceCache::ReadJsonFile(const std::filesystem::path& file, Json& out) {
    // This function is static and has no root of its own, so it asks through Resources, which uses
    // the current runtime's.
    if (const std::string problem = Resources::EscapeProblem(file); !problem.empty()) {
        Log::Error(problem);
        return false;
    }
    std::string text, error;
    if (!ReadText(file, text, error)) {
        Log::Error(error);
        return false;
    }
    if (!ParseJson(text, file, out, error)) {
        Log::Error(error);
        return false;
    }
    return true;
}

// Tries a registered loader first, then the built-in text, template and data asset readings. A
// type with a registered loader never falls through to the built-in ones, even when no file
// matches.
std::shared_ptr<Object> ResourceCache::LoadFresh(const std::string& path, std::type_index type) {
    if (auto it = Loaders().find(type); it != Loaders().end()) {
        // The order of the extensions is their priority: the first file that exists decides the
        // result, and a loader that fails on it is not followed by a try at the next one.
        for (const auto& ext : it->second.extensions) {
            const auto file = _root / (path + ext);
            if (!Exists(file)) continue;
            if (const std::string problem = EscapeProblem(file); !problem.empty()) {
                Log::Error(problem);
                return nullptr;
            }
            return it->second.loader(file, path);
        }
        return nullptr;
    }
    if (type == typeid(TextAsset)) {
        for (const char* ext : {".txt", ".json", ".md"}) {
            std::string text, error;
            const auto file = _root / (path + ext);
            if (const std::string problem = EscapeProblem(file); !problem.empty()) {
                Log::Error(problem);
                return nullptr;
            }
            // Here a failed read moves on to the next extension, so "notes" finds notes.txt before
            // notes.json.
            if (ReadText(file, text, error)) {
                auto t = std::make_shared<TextAsset>();
                t->SetText(std::move(text));
                return t;
            }
        }
        return nullptr;
    }
    const auto file = _root / (path + ".json");
    if (!Exists(file)) return nullptr;  // a missing path yields none, quietly
    Json j;
    if (!ReadJsonFile(file, j)) return nullptr;
    if (type == typeid(Template)) return BuildTemplate(j, file.string());
    // Any data asset type; the registry tells the expected type by its name.
    const TypeInfo* expected = nullptr;
    // When no creatable entry has this type, `expected` stays null and BuildDataAsset takes
    // whatever type the file names.
    for (const TypeInfo* t : TypeRegistry::All())
        if (t->create && t->cppType && std::type_index(*t->cppType) == type) {
            expected = t;
            break;
        }
    return BuildDataAsset(j, file.string(), expected);
}

bool ResourceCache::Has(std::string_view path, std::type_index type) const {
    // The type is part of the key, so one path can be cached both as a TextAsset and as a
    // Template, each with its own entry.
    return _cache.count(std::make_pair(std::string(path), type)) > 0;
}

std::shared_ptr<Object> ResourceCache::Load(std::string_view pathView, std::type_index type) {
    const std::string path(pathView);
    if (const std::string problem = Resources::PathProblem(path); !problem.empty()) {
        Log::Error("Resources: {}", problem);
        return nullptr;
    }
    const auto key = std::make_pair(path, type);
    if (auto it = _cache.find(key); it != _cache.end()) return it->second;
    auto obj = LoadFresh(path, type);
    // Failures are not cached: the next Load of the same path looks at the disk again.
    if (!obj) return nullptr;
    if (auto* asset = dynamic_cast<DataAsset*>(obj.get())) {
        asset->SetResourcePath(path);
        // A name set by the file wins; otherwise "items/sword" gives "sword".
        if (asset->Name().empty()) asset->SetName(std::filesystem::path(path).filename().string());
    }
    _cache.emplace(key, obj);
    return obj;
}

void ResourceCache::LoadAsync(std::string_view pathView, std::type_index type, std::function<void(std::shared_ptr<Object>)> done) {
    // Files are small; the asset is built on the main thread when the
    // completion is delivered, one frame later, so the order of events is
    // the same on every run.
    const std::string path(pathView);
    // The deferred future reads nothing; it only lets this request share the queue with the JSON
    // reads. The work is in the callback, which ignores the document and calls Load, so path
    // checks and the cache apply as in a direct call.
    _pending.push_back({std::async(std::launch::deferred, [] { return std::make_pair(true, Json()); }),
                        [this, path, type, done = std::move(done)](const Json*) { done(Load(path, type)); },
                        Runtime::Current().GetClock().frameCount});
}

void ResourceCache::ReadJsonAsync(const std::filesystem::path& file, std::function<void(const Json*)> done) {
    // Checked here: the worker only reads and parses.
    const std::string problem = EscapeProblem(file);
    // The worker gets its own copies of the path and the problem and touches no member of the
    // cache. On failure the Json half of the pair carries the error text, so that logging happens
    // on delivery.
    auto future = std::async(std::launch::async, [file, problem] {
        if (!problem.empty()) return std::make_pair(false, Json(problem));
        std::string text, error;
        Json j;
        if (!ReadText(file, text, error)) return std::make_pair(false, Json(error));
        if (!ParseJson(text, file, j, error)) return std::make_pair(false, Json(error));
        return std::make_pair(true, std::move(j));
    });
    _pending.push_back({std::move(future), std::move(done), Runtime::Current().GetClock().frameCount});
}

void ResourceCache::DeliverCompletions() {
    const uint64_t frame = Runtime::Current().GetClock().frameCount;
    // Completions may start more reads; those wait for a later frame.
    std::vector<PendingRead> ready;
    for (auto it = _pending.begin(); it != _pending.end();) {
        // Strictly earlier: a read queued in frame 7 is delivered in frame 8 at the soonest, even
        // if it finished at once.
        if (it->frame < frame) {
            // Entries leave the queue before any callback runs, since a callback may append to
            // _pending and so invalidate the iterators of this loop.
            ready.push_back(std::move(*it));
            it = _pending.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& r : ready) {
        // Blocks until the worker has finished, so a slow read delays this frame instead of
        // slipping to another; deferred futures run here.
        auto [ok, j] = r.result.get();
        if (!ok) {
            Log::Error(j.get<std::string>());
            r.done(nullptr);
        } else {
            // The document is a local of this round, so the callback must copy whatever it wants
            // to keep.
            r.done(&j);
        }
    }
}

size_t ResourceCache::UnloadUnused() {
    size_t n = 0;
    for (auto it = _cache.begin(); it != _cache.end();) {
        // A count of 1 means that only the cache holds the asset. There is a single pass: an asset
        // whose last other holder is erased further on in the map stays until the next call.
        if (it->second.use_count() == 1) {
            it = _cache.erase(it);
            ++n;
        } else {
            ++it;
        }
    }
    return n;
}

void ResourceCache::Clear() {
    for (auto& p : _pending)
        if (p.result.valid()) p.result.wait();
    _pending.clear();
    _cache.clear();
}

}  // namespace Engine
