#include "apps/tanglet-author/AuthorStage.h"

namespace Tanglet::Author {

namespace {
std::filesystem::path& AssetsRoot() {
    static std::filesystem::path root;
    return root;
}
}  // namespace

void SetAssetsRoot(std::filesystem::path root) { AssetsRoot() = std::move(root); }

Engine::Runtime::Options RuntimeOptions() {
    Engine::Runtime::Options options;
    options.assetsRoot = AssetsRoot();
    return options;
}

}  // namespace Tanglet::Author
