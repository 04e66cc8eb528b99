#pragma once
// Where the framework keeps its files: the application's persistent data folder.

#include <string>
#include <string_view>

namespace Brindle::HyperCasual {

class SaveDataPathUtil {
public:
    static std::string GetFolderPath();
    // The folder joined with `relativePath` (an absolute path stays as it is).
    static std::string MakeFullPath(std::string_view relativePath);
};

}  // namespace Brindle::HyperCasual
