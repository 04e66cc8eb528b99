/*
 * Makes a uniquely named folder under the system's temporary directory in the constructor and
 * deletes it with its contents in the destructor, so files written through it last as long as the
 * object.
 */
#pragma once
// A fresh folder on disk for one test, removed afterwards.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace EngineTest {

class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "tanglet-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        // mkdtemp replaces the six X's in place, so it needs a writable buffer, and pattern then
        // holds the real name.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        _path = pattern;
    }
    ~TempFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return _path; }
    const std::filesystem::path& Root() const { return _path; }
    // Writes a text file below the folder, making its folders.
    std::filesystem::path Write(const std::string& relative, const std::string& text) const {
        const auto file = _path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

private:
    std::filesystem::path _path;
};

}  // namespace EngineTest
