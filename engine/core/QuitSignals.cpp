/*
 * Keeps the number of the first signal in one lock-free atomic that the handler sets and the
 * program polls, so the first signal costs no more than an atomic exchange and the running code
 * picks its own moment to stop.
 */
#include "engine/core/QuitSignals.h"

#include <signal.h>

#include <atomic>
#include <initializer_list>

namespace Engine {

namespace {

std::atomic<int> g_received{0};
static_assert(std::atomic<int>::is_always_lock_free, "read and written inside a signal handler");

extern "C" void OnQuitSignal(int signal) {
    int none = 0;
    if (!g_received.compare_exchange_strong(none, signal)) {
        // Asked twice: the user means it.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
}

}  // namespace

void QuitSignals::Install() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // System calls that support it resume after the handler instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM}) ::sigaction(signal, &action, nullptr);
}

int QuitSignals::Received() { return g_received.load(); }

void QuitSignals::Reset() { g_received.store(0); }

}  // namespace Engine
