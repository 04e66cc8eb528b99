#pragma once
// Whole-file reads and crash-safe whole-file replacement.
//
// A write goes to a fresh temporary file beside the target ("<name>.tmp-XXXXXX"),
// is flushed to the disk, and is then renamed over the target; the folder is
// synced last so that the rename itself survives a power cut. A crash at any
// moment leaves either the old file or the new one, never a mix; at worst a
// stray temporary file stays behind (RemoveLeftoverTemporaries clears it).
//
// Thread-safe and silent: nothing here logs, so a background writer may call it.
// Errors come back as text that names the file and the cause.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct FileResult {
    bool ok = false;
    bool notFound = false;  // the file (or its folder) does not exist; often normal
    std::string error;      // "<path>: <what failed> (<system reason>)" when !ok
    explicit operator bool() const { return ok; }
};

struct FileTextResult : FileResult {
    std::string text;
};

struct FileBytesResult : FileResult {
    std::vector<std::uint8_t> bytes;
};

class AtomicFile {
public:
    // Replaces the file's whole content. The folder must exist. An existing
    // file keeps its permission bits; a new one gets 0644. On failure the old
    // file is untouched and no temporary file is left. A device or a named
    // pipe at the path is written into directly (nothing replaces it), and a
    // short or failed write there is an error.
    static FileResult WriteAllBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
    static FileResult WriteAllText(const std::filesystem::path& path, std::string_view text);

    // Whether a read goes through a symbolic link in the file's place.
    enum class Links { Follow,
                       Refuse };

    // Reads the whole file as raw bytes (no text decoding, no BOM handling).
    // Only a regular file is read: a folder, a named pipe or a device in its
    // place is an error at once (the open never blocks), and so is a symbolic
    // link with Links::Refuse.
    static FileTextResult ReadAllText(const std::filesystem::path& path, Links links = Links::Follow);
    static FileBytesResult ReadAllBytes(const std::filesystem::path& path, Links links = Links::Follow);

    // Deletes temporary files that an interrupted write of `path` left behind.
    // Only call it while no other writer of the same file is running.
    // Returns how many were removed.
    static int RemoveLeftoverTemporaries(const std::filesystem::path& path);

    // Renames a damaged `path` in one step to a free name beside it,
    // "<path>.<label>-20270103T071500Z" (then "-2" ... "-1000"), never over
    // an earlier copy, so its bytes are under one name or the other at every
    // moment. `aside` receives the new name; on failure the error says why.
    static FileResult MoveAside(const std::filesystem::path& path, std::string_view label, std::string& aside);

    // The name prefix of the temporaries of `path`: "<file name>.tmp-".
    static std::string TemporaryPrefix(const std::filesystem::path& path);
};

}  // namespace Engine
