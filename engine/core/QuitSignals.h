#pragma once
// SIGINT and SIGTERM as a request to quit. A program installs this first
// thing (before any window system, which would otherwise take the signals
// into an event queue that a headless run never reads); its loops then end
// at the next frame, the program saves and closes as on any other quit, and
// its exit status says whether the run had failed. A second signal ends the
// process at once, the way the signal would without us.

namespace Engine {

class QuitSignals {
public:
    static void Install();
    // The first signal received since Install, or 0.
    static int Received();
    // Forgets a received signal (tests).
    static void Reset();
};

}  // namespace Engine
