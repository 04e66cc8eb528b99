#include "apps/tanglet-author/WorkerPool.h"

#include "engine/core/QuitSignals.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <optional>
#include <thread>
#include <vector>

namespace Tanglet::Author {

namespace {

struct Worker {
    pid_t pid = -1;
    int tasks = -1;    // item numbers, from us
    int results = -1;  // frames, from the worker
    int output = -1;   // the worker's stdout and stderr
    std::string resultBuffer, outputBuffer;
    std::optional<size_t> item;  // the item it works on
};

struct FrameHeader {
    uint64_t item = 0;
    uint64_t size = 0;  // bytes of payload that follow
};

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// Blocking; false at the end of the pipe.
bool ReadAll(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// Appends what a non-blocking pipe holds now; false once the writer has closed it.
bool Drain(int fd, std::string& into) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

std::string DescribeEnd(int status) {
    if (WIFSIGNALED(status))
        return fmt::format("the worker process was killed by signal {} ({})", WTERMSIG(status),
                           strsignal(WTERMSIG(status)));
    if (WIFEXITED(status)) return fmt::format("the worker process ended with status {}", WEXITSTATUS(status));
    return "the worker process ended";
}

[[noreturn]] void WorkerMain(int tasks, int results, int output, const WorkerPool::Work& work) {
    // Our own results go nowhere once the parent is gone: end then.
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(output, STDERR_FILENO);
    ::close(output);
    uint64_t item = 0;
    while (!Engine::QuitSignals::Received() && ReadAll(tasks, &item, sizeof item)) {
        std::string payload;
        // Nothing may unwind past here: above lies the parent's own code.
        try {
            payload = work(size_t(item));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "worker: %s\n", e.what());
            std::fflush(stderr);
            ::_exit(70);
        } catch (...) {
            ::_exit(70);
        }
        std::fflush(stdout);
        std::fflush(stderr);
        const FrameHeader header{item, payload.size()};
        if (!WriteAll(results, &header, sizeof header) || !WriteAll(results, payload.data(), payload.size())) break;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // No exit handlers: they belong to the parent's copy of this process.
    ::_exit(0);
}

// A new worker at the end of `workers`; false (with errno) when none could be made.
bool Spawn(std::vector<Worker>& workers, const WorkerPool::Work& work) {
    int t[2], r[2], o[2];
    if (::pipe2(t, O_CLOEXEC) != 0) return false;
    if (::pipe2(r, O_CLOEXEC) != 0) {
        ::close(t[0]), ::close(t[1]);
        return false;
    }
    if (::pipe2(o, O_CLOEXEC) != 0) {
        ::close(t[0]), ::close(t[1]), ::close(r[0]), ::close(r[1]);
        return false;
    }
    // Buffered text would otherwise be printed by both processes.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        for (int fd : {t[0], t[1], r[0], r[1], o[0], o[1]}) ::close(fd);
        return false;
    }
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(1);
        // The other workers' pipes must close when the parent closes them.
        for (Worker& w : workers) {
            CloseFd(w.tasks);
            CloseFd(w.results);
            CloseFd(w.output);
        }
        ::close(t[1]);
        ::close(r[0]);
        ::close(o[0]);
        WorkerMain(t[0], r[1], o[1], work);
    }
    ::close(t[0]);
    ::close(r[1]);
    ::close(o[1]);
    for (int fd : {r[0], o[0]}) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    Worker w;
    w.pid = pid;
    w.tasks = t[1];
    w.results = r[0];
    w.output = o[0];
    workers.push_back(std::move(w));
    return true;
}

// Reads the rest of an ended worker's output (its write end is closed or about to be).
void DrainToEnd(Worker& w) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (w.output >= 0 && Drain(w.output, w.outputBuffer) && std::chrono::steady_clock::now() < until) {
        pollfd p{w.output, POLLIN, 0};
        ::poll(&p, 1, 50);
    }
    CloseFd(w.output);
}

void Stop(std::vector<Worker>& workers) {
    for (Worker& w : workers) {
        CloseFd(w.tasks);
        ::kill(w.pid, SIGTERM);
    }
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration<double>(WorkerPool::kStopGraceSeconds);
    for (Worker& w : workers) {
        int status = 0;
        while (::waitpid(w.pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= until) {
                ::kill(w.pid, SIGKILL);
                ::waitpid(w.pid, &status, 0);
                break;
            }
            // Keep the pipes flowing: a worker blocked on a full pipe cannot end.
            if (w.output >= 0 && !Drain(w.output, w.outputBuffer)) CloseFd(w.output);
            if (w.results >= 0 && !Drain(w.results, w.resultBuffer)) CloseFd(w.results);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (w.output >= 0) Drain(w.output, w.outputBuffer);
        if (!w.outputBuffer.empty()) std::fputs(w.outputBuffer.c_str(), stderr);
        CloseFd(w.output);
        CloseFd(w.results);
    }
    workers.clear();
}

}  // namespace

int WorkerPool::ProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return int(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
}

int WorkerPool::Run(size_t count, int jobs, const Work& work, const Done& done) {
    // A worker that died leaves a task pipe without a reader: a failed write, not our end.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previous);

    const size_t wanted = std::min(count, size_t(std::max(1, jobs)));
    std::vector<Worker> workers;
    std::map<size_t, WorkerOutcome> finished;
    size_t next = 0, reported = 0;
    int stopped = 0;

    auto assign = [&](Worker& w) {
        if (next < count) {
            const uint64_t item = next;
            if (WriteAll(w.tasks, &item, sizeof item)) {
                w.item = next++;
                return;
            }
        }
        CloseFd(w.tasks);  // nothing left for it (or it is gone): it ends
    };

    while (reported < count) {
        if ((stopped = Engine::QuitSignals::Received()) != 0) break;
        while (next < count && workers.size() < wanted) {
            if (!Spawn(workers, work)) {
                if (!workers.empty()) break;
                // Nobody to run the rest.
                const std::string why = fmt::format("no worker process could be started ({})", std::strerror(errno));
                for (; next < count; ++next) finished[next].failure = why;
                break;
            }
            assign(workers.back());
        }

        std::vector<pollfd> fds;
        for (const Worker& w : workers) {
            if (w.results >= 0) fds.push_back({w.results, POLLIN, 0});
            if (w.output >= 0) fds.push_back({w.output, POLLIN, 0});
        }
        if (!fds.empty()) ::poll(fds.data(), fds.size(), 100);

        for (Worker& w : workers) {
            if (w.output >= 0 && !Drain(w.output, w.outputBuffer)) CloseFd(w.output);
            if (w.results < 0) continue;
            const bool open = Drain(w.results, w.resultBuffer);
            while (w.resultBuffer.size() >= sizeof(FrameHeader)) {
                FrameHeader header;
                std::memcpy(&header, w.resultBuffer.data(), sizeof header);
                if (w.resultBuffer.size() - sizeof header < header.size) break;
                // What it printed for the item came before the result.
                if (w.output >= 0 && !Drain(w.output, w.outputBuffer)) CloseFd(w.output);
                WorkerOutcome outcome;
                outcome.payload = w.resultBuffer.substr(sizeof header, header.size);
                outcome.output = std::move(w.outputBuffer);
                w.outputBuffer.clear();
                w.resultBuffer.erase(0, sizeof header + header.size);
                if (header.item != w.item.value_or(count)) outcome = {"", outcome.output, "the worker process sent a garbled result"};
                if (w.item) finished[*w.item] = std::move(outcome);
                w.item.reset();
                assign(w);
            }
            if (open) continue;
            // The worker has ended (it closes its results only by ending).
            CloseFd(w.results);
            CloseFd(w.tasks);
            int status = 0;
            ::waitpid(w.pid, &status, 0);
            DrainToEnd(w);
            if (w.item) {
                WorkerOutcome& outcome = finished[*w.item];
                outcome.failure = DescribeEnd(status);
                outcome.output = std::move(w.outputBuffer);
            } else if (!w.outputBuffer.empty()) {
                std::fputs(w.outputBuffer.c_str(), stderr);
            }
            w.pid = -1;
        }
        workers.erase(std::remove_if(workers.begin(), workers.end(), [](const Worker& w) { return w.pid < 0; }),
                      workers.end());

        for (auto it = finished.find(reported); it != finished.end(); it = finished.find(reported)) {
            WorkerOutcome outcome = std::move(it->second);
            finished.erase(it);
            done(reported++, std::move(outcome));
        }
    }

    if (stopped) {
        Stop(workers);
    } else {
        for (Worker& w : workers) CloseFd(w.tasks);
        for (Worker& w : workers) {
            int status = 0;
            ::waitpid(w.pid, &status, 0);
            DrainToEnd(w);
            if (!w.outputBuffer.empty()) std::fputs(w.outputBuffer.c_str(), stderr);
            CloseFd(w.results);
        }
    }
    ::sigaction(SIGPIPE, &previous, nullptr);
    return stopped;
}

}  // namespace Tanglet::Author
