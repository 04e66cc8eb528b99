/*
 * Reads whole files and replaces them through a temporary file in the same folder. A write checks
 * what is at the path first: devices and pipes are written in place, and everything else goes
 * through create, set mode, write, fsync, close, rename and folder sync, in that order. Both
 * readers share one template that differs only in how a block is appended. No state is kept
 * between calls; errno is turned into the result's text where a step fails.
 */
#include "engine/core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <chrono>
#include <cstring>
#include <system_error>

namespace Engine {

namespace {

std::string Reason(int error) { return std::generic_category().message(error); }

// Builds the "<path>: <what> (<reason>)" text. An error of 0 means that no system call failed, and
// the bracket is left out. ENOTDIR counts as not found too, since a file standing where a folder
// should be means that the path does not exist.
FileResult Failure(const std::filesystem::path& path, std::string_view what, int error) {
    FileResult r;
    r.ok = false;
    r.notFound = error == ENOENT || error == ENOTDIR;
    r.error = path.string();
    r.error += ": ";
    r.error += what;
    if (error != 0) {
        r.error += " (";
        r.error += Reason(error);
        r.error += ')';
    }
    return r;
}

// A bare name such as "save.json" has an empty parent, which cannot be opened or listed, so the
// working folder is named as ".".
std::filesystem::path FolderOf(const std::filesystem::path& path) {
    std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// One write may take only part of the data, so the loop moves on by what was taken. On false,
// errno still holds the cause for the caller to read.
bool WriteFully(int fd, const std::uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Makes the rename durable. Some file systems refuse fsync on a folder
// (EINVAL); the data itself is already synced then, so that is no failure.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Nothing is reported, because by now the new file is already in place under its name.
    if (fd < 0) return;
    while (::fsync(fd) != 0 && errno == EINTR) {
    }
    ::close(fd);
}

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a named pipe, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
    return "is not a regular file";
}

// Result must derive from FileResult. Failures assign only that base part, so after a failed read
// the content gathered so far stays in the result, and callers must check ok before using it.
template <class Result, class Sink>
Result ReadWhole(const std::filesystem::path& path, AtomicFile::Links links, Sink&& append) {
    Result result;
    // Non-blocking, so that a named pipe in the file's place cannot hold the
    // open (or the first read) forever; only regular files are read.
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    // Applies to the last part of the path only; links among its folders are still followed.
    if (links == AtomicFile::Links::Refuse) flags |= O_NOFOLLOW;
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        // Saved at once, because later calls may overwrite errno. The same holds before each close
        // below.
        const int error = errno;
        if (error == ELOOP && links == AtomicFile::Links::Refuse)
            static_cast<FileResult&>(result) = Failure(path, "is a symbolic link, not a regular file", error);
        else
            static_cast<FileResult&>(result) = Failure(path, "cannot open for reading", error);
        return result;
    }
    struct stat st {};
    // Inspects the opened descriptor rather than the path, so the check and the reads concern the
    // same file even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        static_cast<FileResult&>(result) = Failure(path, "cannot inspect", error);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        static_cast<FileResult&>(result) = Failure(path, KindOf(st.st_mode), 0);
        return result;
    }
    std::uint8_t buffer[16384];
    // Reads to end-of-file instead of trusting st_size, so a file that grows or shrinks during the
    // read causes no error by itself.
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            static_cast<FileResult&>(result) = Failure(path, "read failed", error);
            return result;
        }
        append(result, buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    result.ok = true;
    return result;
}

}  // namespace

std::string AtomicFile::TemporaryPrefix(const std::filesystem::path& path) {
    return path.filename().string() + ".tmp-";
}

namespace {
// A device or a pipe in the file's place (a link to one included) is written
// into, never renamed over: "/dev/full" must report its failure, and a pipe
// must reach its reader. Every byte is checked, so a full device is an error.
FileResult WriteInPlace(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    // Non-blocking open: a pipe without a reader is an error at once, not a hang.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return Failure(path, "cannot open for writing", errno);
    const int flags = ::fcntl(fd, F_GETFL);
    // Only the open should not wait. With the flag left on, a full pipe would fail with EAGAIN
    // instead of waiting for its reader.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!WriteFully(fd, bytes.data(), bytes.size())) {
        const int error = errno;
        ::close(fd);
        return Failure(path, "write failed", error);
    }
    // Some errors show up only at close, so its result counts as part of the write.
    if (::close(fd) != 0) return Failure(path, "close failed", errno);
    FileResult done;
    done.ok = true;
    return done;
}
}  // namespace

FileResult AtomicFile::WriteAllBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    // A path that ends in '/' has no file name, so there would be nothing to rename onto.
    if (path.empty() || !path.has_filename()) return Failure(path, "not a file path", EINVAL);
    struct stat target {};
    // stat follows links, so a link to a device is written through as well. If the path does not
    // exist, stat fails and the normal route creates the file.
    if (::stat(path.c_str(), &target) == 0 && (S_ISCHR(target.st_mode) || S_ISFIFO(target.st_mode) || S_ISBLK(target.st_mode)))
        return WriteInPlace(path, bytes);
    const std::filesystem::path folder = FolderOf(path);
    // The temporary must share the target's folder, since rename cannot cross file systems.
    // mkostemp overwrites the six X in this string, which afterwards holds the real name for
    // unlink and rename.
    std::string temporary = (folder / TemporaryPrefix(path)).string() + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return Failure(path, "cannot create a temporary file in " + folder.string(), errno);

    // For failures while fd is open. The error comes in by value, so errno is read before close
    // and unlink can change it. After the close below it must not be used, or fd would be closed
    // twice.
    auto abandon = [&](std::string_view what, int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return Failure(path, what, error);
    };

    struct stat old {};
    // mkostemp creates the file with mode 0600, so the mode is set explicitly. It is done before
    // the rename, so the file never appears under its final name with the wrong bits.
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (::fchmod(fd, mode) != 0) return abandon("cannot set permissions of the temporary file", errno);
    if (!WriteFully(fd, bytes.data(), bytes.size())) return abandon("write failed", errno);
    // Must come before the rename: otherwise the new name could reach the disk ahead of the data,
    // and a power cut could leave an empty or partial file.
    if (::fsync(fd) != 0) return abandon("flush to disk failed", errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Failure(path, "close failed", error);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Failure(path, "cannot replace the file", error);
    }
    SyncFolder(folder);
    FileResult done;
    done.ok = true;
    return done;
}

FileResult AtomicFile::WriteAllText(const std::filesystem::path& path, std::string_view text) {
    return WriteAllBytes(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

FileTextResult AtomicFile::ReadAllText(const std::filesystem::path& path, Links links) {
    return ReadWhole<FileTextResult>(path, links, [](FileTextResult& r, const std::uint8_t* data, size_t n) {
        r.text.append(reinterpret_cast<const char*>(data), n);
    });
}

FileBytesResult AtomicFile::ReadAllBytes(const std::filesystem::path& path, Links links) {
    return ReadWhole<FileBytesResult>(path, links, [](FileBytesResult& r, const std::uint8_t* data, size_t n) {
        r.bytes.insert(r.bytes.end(), data, data + n);
    });
}

int AtomicFile::RemoveLeftoverTemporaries(const std::filesystem::path& path) {
    const std::string prefix = TemporaryPrefix(path);
    std::error_code ec;
    int removed = 0;
    // A folder that cannot be opened or read further sets ec and ends the loop, so the count
    // covers what was removed until then.
    for (std::filesystem::directory_iterator it(FolderOf(path), ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::directory_entry& entry = *it;
        const std::string name = entry.path().filename().string();
        // For "save.json" the prefix is "save.json.tmp-": "save.json.tmp-a1B2c3" goes on to the
        // type check, while "save.json.bak" and the bare prefix are skipped.
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        std::error_code typeError;
        if (!entry.is_regular_file(typeError)) continue;
        if (std::filesystem::remove(entry.path(), typeError)) ++removed;
    }
    return removed;
}

FileResult AtomicFile::MoveAside(const std::filesystem::path& path, std::string_view label, std::string& aside) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    // The stamp takes 16 characters and is in UTC, so names sort by time whatever the local zone.
    // It counts whole seconds, so two moves within one second need the number added below.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    const std::string base = path.string() + "." + std::string(label) + "-" + stamp;
    aside = base;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as taken. So does a
    // name whose status cannot be read, as its type is then not not_found.
    const auto taken = [&ec](const std::string& name) {
        return std::filesystem::symlink_status(name, ec).type() != std::filesystem::file_type::not_found;
    };
    for (int n = 2; taken(aside) && n <= 1000; ++n) aside = base + "-" + std::to_string(n);
    FileResult result;
    // The loop also ends when the numbers run out, so the last name has to be checked once more
    // before the rename, which would replace an existing file.
    if (taken(aside)) {
        result.error = "every aside name is taken";
    } else if (::rename(path.c_str(), aside.c_str()) != 0) {
        result.error = std::generic_category().message(errno);
    } else {
        result.ok = true;
    }
    return result;
}

}  // namespace Engine
