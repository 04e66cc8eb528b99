#pragma once
// Resources by path: a resource path names a file under the resources root
// without its extension ("LevelTables/Gimmick_50" is
// <root>/LevelTables/Gimmick_50.json). An asset loaded twice is shared; a
// missing or malformed one yields nullptr with a message in the log.

#include "engine/core/DataAsset.h"
#include "engine/core/Template.h"
#include "engine/core/TypeInfo.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace Engine {

class Resources {
public:
    using Loader = std::function<std::shared_ptr<Object>(const std::filesystem::path& file, const std::string& resourcePath)>;

    static void SetRoot(const std::filesystem::path& root);
    static const std::filesystem::path& Root();

    // T is a data asset type, Template, TextAsset, or a type with a registered loader.
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        return std::dynamic_pointer_cast<T>(LoadUntyped(path, typeid(T)));
    }
    // Completion on the main thread, at frame step 5 of a later frame, with
    // nullptr when the load failed.
    template <class T>
    static void LoadAsync(std::string_view path, std::function<void(std::shared_ptr<T>)> done) {
        LoadAsyncUntyped(path, typeid(T), [done = std::move(done)](std::shared_ptr<Object> o) {
            done(std::dynamic_pointer_cast<T>(o));
        });
    }
    // Drops cached assets that nobody else holds.
    static size_t UnloadUnusedAssets();
    // Whether the asset is loaded and held by the cache now.
    template <class T> static bool IsCached(std::string_view path) { return IsCachedUntyped(path, typeid(T)); }
    static bool IsCachedUntyped(std::string_view path, std::type_index type);

    // For layers with their own file kinds (textures, audio clips).
    static void RegisterLoader(std::type_index type, std::vector<std::string> extensions, Loader loader);

    // Reads a data asset (or template) of any registered type from a JSON file
    // outside the resource cache; nullptr after logging what is wrong.
    static std::shared_ptr<DataAsset> ReadDataAssetFile(const std::filesystem::path& file);
    static std::shared_ptr<Template> ReadTemplateFile(const std::filesystem::path& file);
    // Writes a template back (authoring tools).
    static bool WriteTemplateFile(const Template& t, const std::filesystem::path& file);
    static bool WriteDataAssetFile(const DataAsset& asset, const std::filesystem::path& file);
    static std::filesystem::path FileFor(std::string_view resourcePath, std::string_view extension);

    // What makes `path` no resource path, or "" when it is one: a resource
    // path is relative, stays inside the root (no "..", "." or empty parts,
    // no backslash or control character) and fits the file system (parts of
    // at most kMaxPathPart bytes, kMaxPathLength in all). Loads refuse others
    // with this reason in the log.
    static constexpr size_t kMaxPathPart = 200;
    static constexpr size_t kMaxPathLength = 1000;
    static std::string PathProblem(std::string_view path);
    // Why a file named under the resources root may not be read, or "": a
    // symbolic link inside the root that leads outside it is refused, since
    // the assets folder is all a resource path may reach.
    static std::string EscapeProblem(const std::filesystem::path& file);

    static std::shared_ptr<Object> LoadUntyped(std::string_view path, std::type_index type);
    static void LoadAsyncUntyped(std::string_view path, std::type_index type, std::function<void(std::shared_ptr<Object>)> done);
};

// A stored reference to an asset by resource path; the asset is shared.
template <class T>
struct AssetRef {
    std::string path;
    std::shared_ptr<T> asset;

    AssetRef() = default;
    AssetRef(std::shared_ptr<T> a) : asset(std::move(a)) {
        if (asset) path = asset->ResourcePath();
    }
    T* Get() const { return asset.get(); }
    T* operator->() const { return asset.get(); }
    explicit operator bool() const { return asset != nullptr; }
};

}  // namespace Engine
