#pragma once
// Runs one of the built programs as a child process, as a user would, and
// keeps what it printed and the status it ended with.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ProgramTest {

namespace fs = std::filesystem;

inline const fs::path kBin = TANGLET_BIN_DIR;
inline constexpr double kTimeout = 120.0;  // s; a hang fails the case

inline std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Outcome {
    int status = -1;  // exit status, or 128 + signal
    bool timedOut = false;
    std::string output;  // stdout and stderr together
};

// Runs the program with the display variables unset (unless `display` is
// given) and SDL's offscreen driver (unless `offscreen` is false). When
// `signalAfter` appears in the output, sends `signal` once.
inline Outcome RunProgram(const std::string& program, const std::vector<std::string>& args, const fs::path& outputFile,
                          bool offscreen, const std::string& signalAfter = "", int signal = 0) {
    Outcome o;
    const pid_t child = fork();
    if (child < 0) return o;
    if (child == 0) {
        const int fd = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        if (offscreen) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        else unsetenv("SDL_VIDEODRIVER");
        // The GL driver's own allocations look like leaks once it is unloaded.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        std::vector<std::string> storage;
        storage.push_back((kBin / program).string());
        storage.insert(storage.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : storage) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    const auto start = std::chrono::steady_clock::now();
    bool signalled = signal == 0;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > kTimeout) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            o.timedOut = true;
            break;
        }
        if (!signalled && ReadAll(outputFile).find(signalAfter) != std::string::npos) {
            kill(child, signal);
            signalled = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    o.output = ReadAll(outputFile);
    return o;
}

}  // namespace ProgramTest
