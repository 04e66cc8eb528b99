/*
 * Builds storage paths by asking the running application for its persistent data folder on each
 * call and appending the caller's path.
 */
#include "hypercasual/SaveDataPathUtil.h"

#include "engine/core/Application.h"

#include <filesystem>

namespace Brindle::HyperCasual {

std::string SaveDataPathUtil::GetFolderPath() { return Engine::Application::Current().PersistentDataPath(); }

std::string SaveDataPathUtil::MakeFullPath(std::string_view relativePath) {
    return (std::filesystem::path(GetFolderPath()) / relativePath).string();
}

}  // namespace Brindle::HyperCasual
