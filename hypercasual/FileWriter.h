#pragma once
// Whole-file writes one after another, off the main thread: SaveAsync queues
// the complete new content of a file, and the writes run strictly in the
// order of the calls, one at a time, so a later save of the same path wins.
// Each write replaces the file atomically (never a half-written file after a
// crash). Every outcome goes to the item's callback, on the main thread, at
// the start of a later frame; SaveAsync itself never fails.
//
// Main thread only. Needs a current runtime: the callbacks, and with them
// the start of each next write, come back through its frame. The write in
// flight when the runtime ends completes; items queued behind it are dropped.

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Brindle::HyperCasual {

class FileWriter {
public:
    // Given the error, or nullptr after success.
    using Callback = std::function<void(const std::exception* error)>;
    // The bytes (none when the file could not be opened) and the error, if any.
    using LoadCallback = std::function<void(std::optional<std::vector<uint8_t>> bytes, const std::exception* error)>;

    struct Item {
        std::string path;
        std::vector<uint8_t> bytes;
        Callback onComplete;
    };

    FileWriter();
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // `text` as UTF-8 without a byte-order mark.
    void SaveAsync(std::string path, std::string_view text, Callback onComplete = {});
    void SaveAsync(std::string path, std::vector<uint8_t> bytes, Callback onComplete = {});
    // Reads a whole file off the main thread; the callback runs on it.
    static void LoadBinaryAsync(std::string path, LoadCallback onComplete);

    // Items queued, the one being written included.
    size_t QueueLength() const;
    bool Idle() const { return QueueLength() == 0; }

private:
    struct State;
    static void ProcessHead(const std::shared_ptr<State>& state);
    std::shared_ptr<State> state;
};

}  // namespace Brindle::HyperCasual
