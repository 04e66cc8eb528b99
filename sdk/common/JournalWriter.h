#pragma once
// The background queue behind every SDK journal: appends lines to files on a
// thread of its own, so that the frame never waits on the disk. Each line is
// flushed as soon as it is written, so `tail -f` shows it at once.
//
// Thread-safe. One writer serves the whole process; it starts with the first
// line and drains its queue when the process ends.

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Sdk {

class JournalWriter {
public:
    // One open journal file; closed when the last line queued for it is
    // written and its owner has let go.
    class Sink {
    public:
        explicit Sink(std::filesystem::path file) : _file(std::move(file)) {}
        ~Sink();
        Sink(const Sink&) = delete;
        Sink& operator=(const Sink&) = delete;
        const std::filesystem::path& File() const { return _file; }

    private:
        friend class JournalWriter;
        void Append(const std::string& line);  // writer thread only
        std::filesystem::path _file;
        std::FILE* _stream = nullptr;
        bool _failed = false;  // reported once; later lines are dropped
    };

    static JournalWriter& Shared();

    // Queues one line (without its line feed) for the sink.
    void Append(std::shared_ptr<Sink> sink, std::string line);
    // Returns once every line queued before the call is on disk.
    void Flush();
    // Lines dropped because their file could not be opened or written.
    size_t DroppedLines() const;

    ~JournalWriter();

private:
    JournalWriter() = default;
    void Run();

    struct Item {
        std::shared_ptr<Sink> sink;
        std::string line;
    };
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _drained;
    std::deque<Item> _queue;
    bool _busy = false;
    bool _stop = false;
    size_t _dropped = 0;
    std::thread _thread;
};

}  // namespace Sdk
