#pragma once
// A throwaway resources root on disk for one test.

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace EngineTest {

class AssetFiles {
public:
    AssetFiles() {
        char tmpl[] = "/tmp/tanglet-assets-XXXXXX";
        _root = mkdtemp(tmpl);
    }
    ~AssetFiles() { std::filesystem::remove_all(_root); }
    const std::filesystem::path& Root() const { return _root; }
    std::filesystem::path Write(const std::string& relative, const std::string& text) const {
        const auto file = _root / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
        return file;
    }

private:
    std::filesystem::path _root;
};

}  // namespace EngineTest
