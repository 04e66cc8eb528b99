/*
 * Moves lines from any thread to one writer thread through a queue guarded by _mutex. Append
 * queues a line and wakes Run, which takes lines in order and writes each through its sink with
 * the mutex released. Flush waits for Run to report an empty queue and no line in hand. The
 * destructor sets _stop and joins, and Run leaves its loop only once the queue is empty.
 */
#include "sdk/common/JournalWriter.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace Sdk {

JournalWriter::Sink::~Sink() {
    if (_stream) std::fclose(_stream);
}

void JournalWriter::Sink::Append(const std::string& line) {
    if (_failed) return;
    if (!_stream) {
        std::error_code ec;
        std::filesystem::create_directories(_file.parent_path(), ec);
        _stream = std::fopen(_file.c_str(), "ab");
        if (!_stream) {
            // Written from the writer thread, so straight to stderr rather
            // than through the engine's main-thread log.
            std::fprintf(stderr, "SDK journal %s: cannot open for appending (%s); its lines are dropped\n",
                         _file.c_str(), std::strerror(errno));
            _failed = true;
            return;
        }
    }
    if (std::fwrite(line.data(), 1, line.size(), _stream) != line.size() || std::fputc('\n', _stream) == EOF ||
        std::fflush(_stream) != 0) {
        std::fprintf(stderr, "SDK journal %s: write failed (%s); its lines are dropped\n", _file.c_str(),
                     std::strerror(errno));
        _failed = true;
    }
}

JournalWriter& JournalWriter::Shared() {
    static JournalWriter writer;
    return writer;
}

JournalWriter::~JournalWriter() {
    {
        std::lock_guard lock(_mutex);
        // Set under the mutex, so Run cannot miss it between testing its condition and going to
        // sleep.
        _stop = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
}

void JournalWriter::Append(std::shared_ptr<Sink> sink, std::string line) {
    {
        std::lock_guard lock(_mutex);
        // Started under the lock, so two threads queuing the first line cannot both create it.
        if (!_thread.joinable()) _thread = std::thread([this] { Run(); });
        _queue.push_back({std::move(sink), std::move(line)});
    }
    _wake.notify_one();
}

void JournalWriter::Flush() {
    std::unique_lock lock(_mutex);
    // A line already taken off the queue may still be on its way to the file; _busy covers that
    // gap. With nothing ever queued this returns at once.
    _drained.wait(lock, [this] { return _queue.empty() && !_busy; });
}

size_t JournalWriter::DroppedLines() const {
    std::lock_guard lock(_mutex);
    return _dropped;
}

void JournalWriter::Run() {
    std::unique_lock lock(_mutex);
    while (true) {
        _wake.wait(lock, [this] { return _stop || !_queue.empty(); });
        if (_queue.empty()) break;  // stopping, and everything is written
        Item item = std::move(_queue.front());
        _queue.pop_front();
        _busy = true;
        // Append can go on queuing while the disk is slow.
        lock.unlock();
        item.sink->Append(item.line);
        // Read before the item is reset, since that may destroy the sink. The line that hit the
        // failure counts as dropped too.
        const bool dropped = item.sink->_failed;
        item = {};  // the last owner of a sink closes its file here, off the main thread
        lock.lock();
        if (dropped) ++_dropped;
        _busy = false;
        if (_queue.empty()) _drained.notify_all();
    }
    _drained.notify_all();
}

}  // namespace Sdk
