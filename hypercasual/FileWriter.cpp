#include "hypercasual/FileWriter.h"

#include "engine/core/AtomicFile.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace Brindle::HyperCasual {

namespace {

// Completions of background work, waiting for the main thread. Shared with
// the worker, so a completion can land after its runtime has gone.
struct Mailbox {
    std::mutex mutex;
    std::vector<std::function<void()>> done;
    bool closed = false;

    void Put(std::function<void()> completion) {
        std::lock_guard lock(mutex);
        if (!closed) done.push_back(std::move(completion));
    }
};

// Hands the completions to the main thread at the start of each frame.
class FileIoSystem : public Engine::EngineSystem {
public:
    FileIoSystem() : mailbox(std::make_shared<Mailbox>()) {}
    ~FileIoSystem() override {
        std::lock_guard lock(mailbox->mutex);
        mailbox->closed = true;
        mailbox->done.clear();
    }
    void PollEvents() override {
        std::vector<std::function<void()>> ready;
        {
            std::lock_guard lock(mailbox->mutex);
            ready.swap(mailbox->done);
        }
        for (auto& completion : ready) completion();
    }
    std::shared_ptr<Mailbox> mailbox;
};

// One background thread for the framework's file work, in submission order.
class IoWorker {
public:
    static IoWorker& Shared() {
        static IoWorker worker;
        return worker;
    }
    void Submit(std::function<void()> job) {
        {
            std::lock_guard lock(mutex);
            if (!thread.joinable()) thread = std::thread([this] { Run(); });
            jobs.push_back(std::move(job));
        }
        wake.notify_one();
    }
    ~IoWorker() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }

private:
    void Run() {
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [this] { return stop || !jobs.empty(); });
            if (jobs.empty()) return;  // stopping with nothing left
            auto job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stop = false;
    std::thread thread;
};

std::shared_ptr<Mailbox> MainThreadMailbox() {
    return Engine::Runtime::Current().System<FileIoSystem>().mailbox;
}

}  // namespace

struct FileWriter::State {
    std::deque<Item> queue;
    std::shared_ptr<Mailbox> mailbox;
};

FileWriter::FileWriter() : state(std::make_shared<State>()) {}

// The state outlives the writer while a write is in flight; the queue then
// goes on to its end with nobody left to tell.
FileWriter::~FileWriter() = default;

size_t FileWriter::QueueLength() const { return state->queue.size(); }

void FileWriter::SaveAsync(std::string path, std::string_view text, Callback onComplete) {
    SaveAsync(std::move(path), std::vector<uint8_t>(text.begin(), text.end()), std::move(onComplete));
}

void FileWriter::SaveAsync(std::string path, std::vector<uint8_t> bytes, Callback onComplete) {
    state->queue.push_back({std::move(path), std::move(bytes), std::move(onComplete)});
    if (state->queue.size() == 1) ProcessHead(state);
}

void FileWriter::ProcessHead(const std::shared_ptr<State>& state) {
    if (!state->mailbox) state->mailbox = MainThreadMailbox();
    const Item& head = state->queue.front();
    // The worker gets its own copy of what it writes; the item stays queued
    // (and counted) until its callback has run.
    IoWorker::Shared().Submit([state, path = head.path, bytes = head.bytes, mailbox = state->mailbox] {
        const Engine::FileResult result = Engine::AtomicFile::WriteAllBytes(path, bytes);
        mailbox->Put([state, result] {
            Item item = std::move(state->queue.front());
            if (item.onComplete) {
                if (result) {
                    item.onComplete(nullptr);
                } else {
                    const std::runtime_error error(result.error);
                    item.onComplete(&error);
                }
            }
            state->queue.pop_front();
            if (!state->queue.empty()) ProcessHead(state);
        });
    });
}

void FileWriter::LoadBinaryAsync(std::string path, LoadCallback onComplete) {
    auto mailbox = MainThreadMailbox();
    IoWorker::Shared().Submit([path = std::move(path), onComplete = std::move(onComplete), mailbox]() mutable {
        Engine::FileBytesResult result = Engine::AtomicFile::ReadAllBytes(path);
        mailbox->Put([result = std::move(result), onComplete = std::move(onComplete)]() mutable {
            if (!onComplete) return;
            if (result) {
                onComplete(std::move(result.bytes), nullptr);
            } else {
                const std::runtime_error error(result.error);
                onComplete(std::nullopt, &error);
            }
        });
    });
}

}  // namespace Brindle::HyperCasual
