#pragma once
// Items of work run in forked worker processes, a few at a time. Fork before
// anything opens a window or a GL context: a worker starts as a copy of this
// process and makes its own runtimes. Each worker takes one item at a time
// over a pipe, hands back the text its work returned and ends when no item is
// left. What a worker prints (stdout and stderr) is collected and handed back
// with the item it was working on, so that nothing interleaves.
//
// A worker that dies (a crash, a sanitizer report) fails its item, with its
// output; another worker takes over the rest. SIGINT or SIGTERM to this
// process (see QuitSignals) stops the workers too: each is sent SIGTERM and,
// should it not end within kStopGraceSeconds, SIGKILL.

#include <cstddef>
#include <functional>
#include <string>

namespace Tanglet::Author {

struct WorkerOutcome {
    std::string payload;  // what the work returned
    std::string output;   // what the worker printed while it worked on the item
    std::string failure;  // why there is no payload ("" when there is one)
};

class WorkerPool {
public:
    static constexpr double kStopGraceSeconds = 5.0;

    using Work = std::function<std::string(size_t item)>;  // runs in a worker
    using Done = std::function<void(size_t item, WorkerOutcome outcome)>;

    // Runs work(0) ... work(count - 1) in up to `jobs` workers and calls done
    // here for every item, in item order, as soon as it and all before it are
    // done. Returns the quit signal that stopped the run, or 0.
    static int Run(size_t count, int jobs, const Work& work, const Done& done);

    // Processors this process may run on (at least 1).
    static int ProcessorCount();
};

}  // namespace Tanglet::Author
