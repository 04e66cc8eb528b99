#pragma once
// The runtime's asset cache behind Resources: shared assets by (path, type),
// registered loaders, and asynchronous reads whose completions come back to
// the main thread.

#include "engine/core/Resources.h"

#include <nlohmann/json.hpp>

#include <future>
#include <map>
#include <mutex>

namespace Engine {

class ResourceCache {
public:
    ~ResourceCache();
    void SetRoot(std::filesystem::path root) {
        _root = std::move(root);
        _resolvedRoot.clear();
    }
    const std::filesystem::path& Root() const { return _root; }

    std::shared_ptr<Object> Load(std::string_view path, std::type_index type);
    void LoadAsync(std::string_view path, std::type_index type, std::function<void(std::shared_ptr<Object>)> done);
    // Parses the file on a worker thread; `done` runs on the main thread with
    // the document or nullptr (after the error was logged).
    void ReadJsonAsync(const std::filesystem::path& file, std::function<void(const Json*)> done);
    size_t UnloadUnused();
    bool Has(std::string_view path, std::type_index type) const;
    void Clear();
    // Frame step 5: completions of reads started in earlier frames.
    void DeliverCompletions();

    static void RegisterLoader(std::type_index type, std::vector<std::string> extensions, Resources::Loader loader);
    static bool ReadJsonFile(const std::filesystem::path& file, Json& out);
    // Why a file named under the root may not be read ("" when it may): once
    // symbolic links are followed it lies outside the root.
    std::string EscapeProblem(const std::filesystem::path& file) const;

private:
    struct PendingRead {
        std::future<std::pair<bool, Json>> result;
        std::function<void(const Json*)> done;
        uint64_t frame;
    };
    std::shared_ptr<Object> LoadFresh(const std::string& path, std::type_index type);

    std::filesystem::path _root;
    mutable std::filesystem::path _resolvedRoot;  // _root with its links followed, made on first use
    std::map<std::pair<std::string, std::type_index>, std::shared_ptr<Object>> _cache;
    std::vector<PendingRead> _pending;
};

}  // namespace Engine
