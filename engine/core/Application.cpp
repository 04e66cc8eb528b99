/*
 * Gathers facts about the process and the device, each from an override if one is given and else
 * from the environment or the system. Language, culture and data folder path are settled once in
 * the constructor, while reachability is asked again on each call and the data folder is created
 * on demand. Pause changes fan out to listeners by token, and web addresses are checked before an
 * opener or a detached xdg-open gets them. The current instance and the reachability probe are
 * process-wide state; the rest belongs to each instance.
 */
#include "engine/core/Application.h"

#include "engine/core/HostFeatures.h"
#include "engine/core/Log.h"
#include "engine/core/QuitSignals.h"

#include <fcntl.h>
#if TANGLET_HOST_INTERFACES
#include <ifaddrs.h>
#include <net/if.h>
#endif
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace Engine {

namespace {
// The order of the names is their precedence. A variable that is set but empty counts as unset,
// and the result is never null, so callers may turn it into a string_view directly. It points into
// the environment and lasts only until that variable is changed.
const char* FirstSetVariable(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return "";
}

}  // namespace

// [SECTION] Names
const char* ToString(SystemLanguage language) {
    switch (language) {
        case SystemLanguage::Unknown: return "Unknown";
        case SystemLanguage::English: return "English";
        case SystemLanguage::Japanese: return "Japanese";
        case SystemLanguage::Chinese: return "Chinese";
        case SystemLanguage::ChineseSimplified: return "ChineseSimplified";
        case SystemLanguage::ChineseTraditional: return "ChineseTraditional";
        case SystemLanguage::Other: return "Other";
    }
    // Reached only by a value outside the named ones, such as one cast from an integer.
    return "?";
}

const char* ToString(NetworkReachability reachability) {
    switch (reachability) {
        case NetworkReachability::NotReachable: return "NotReachable";
        case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
        case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
    }
    return "?";
}

// [SECTION] Application
namespace {
// Hands out the slot by reference so that Current can read it and SetCurrent can write it. Null
// means that the built-in instance is in use.
Application*& CurrentSlot() {
    static Application* current = nullptr;
    return current;
}
}  // namespace

Application::Application() : Application(ApplicationSettings{}) {}

Application::Application(ApplicationSettings settings)
    : _settings(std::move(settings)),
      _language(_settings.language.value_or(SystemLanguage::Unknown)),
      _culture(_settings.culture ? *_settings.culture : Culture::Invariant()),
      _reachability(_settings.reachability) {
    // The initializers above put in Unknown and the invariant culture only as placeholders. The
    // environment is read here once, so a later change to it does not reach this instance.
    if (!_settings.language) _language = LanguageFromEnvironment();
    if (!_settings.culture) _culture = CultureFromEnvironment();
    // Only the path is settled here; the disk is left alone until PersistentDataPath is called.
    _dataFolder = _settings.dataFolder.empty() ? DefaultDataFolder(_settings.companyName, _settings.productName)
                                               : _settings.dataFolder;
}

Application& Application::Current() {
    if (Application* app = CurrentSlot()) return *app;
    // Built on the first call that finds the slot empty, so a program that installs its own
    // instance first and never asks for this one does not read the system defaults for it.
    static Application builtIn;
    return builtIn;
}

Application* Application::SetCurrent(Application* app) {
    // Must be read before the slot changes. It goes through Current, so the result is never null
    // and can be handed back to SetCurrent to restore the earlier instance.
    Application* previous = &Current();
    CurrentSlot() = app;
    return previous;
}

const std::string& Application::PersistentDataPath() {
    // The flag is set only on success, so after a failure each later call tries again and logs
    // again. A folder that already exists is no error.
    if (!_dataFolderReady) {
        std::error_code ec;
        std::filesystem::create_directories(_dataFolder, ec);
        if (ec) {
            Log::Error("Application: cannot create the data folder {}: {}", _dataFolder, ec.message());
        } else {
            _dataFolderReady = true;
        }
    }
    return _dataFolder;
}

void Application::SetPersistentDataPath(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    _dataFolder = std::move(folder);
    // The new folder may not exist yet, so the next PersistentDataPath has to create it.
    _dataFolderReady = false;
}

std::string Application::DefaultDataFolder(std::string_view company, std::string_view product) {
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid by the XDG rules and must be ignored.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            // Without a usable HOME, the user database gives the home folder; if that has none
            // either, the system's temporary folder becomes the base.
            const passwd* user = ::getpwuid(::getuid());
            home = user && user->pw_dir ? user->pw_dir : nullptr;
        }
        base = home ? std::filesystem::path(home) / ".local" / "share" : std::filesystem::temp_directory_path();
    }
    // With HOME=/home/u, no XDG_DATA_HOME, company "Brindle" and product "Tanglet" this gives
    // /home/u/.local/share/Brindle/Tanglet. An empty product would leave a trailing '/', which the
    // loop below removes.
    std::string folder = (base / company / product).lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

SystemLanguage Application::LanguageFromLocale(std::string_view locale) {
    const std::vector<std::string> parts = LocaleNameParts(locale);
    // The comparisons here and below are with lower-case text, so they rely on LocaleNameParts for
    // the case.
    if (parts.empty() || parts[0] == "c" || parts[0] == "posix") return SystemLanguage::Unknown;
    const std::string& language = parts[0];
    if (language == "en") return SystemLanguage::English;
    if (language == "ja") return SystemLanguage::Japanese;
    if (language != "zh") return SystemLanguage::Other;
    // The first part that tells the script or region wins: zh, hant, cn gives ChineseTraditional
    // because hant comes before cn. With zh alone the loop finds nothing and the result is plain
    // Chinese.
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        if (p == "hans" || p == "cn" || p == "sg") return SystemLanguage::ChineseSimplified;
        if (p == "hant" || p == "tw" || p == "hk" || p == "mo") return SystemLanguage::ChineseTraditional;
    }
    return SystemLanguage::Chinese;
}

SystemLanguage Application::LanguageFromEnvironment() {
    return LanguageFromLocale(FirstSetVariable({"LC_ALL", "LC_MESSAGES", "LANG"}));
}

Culture Application::CultureFromEnvironment() {
    return Culture::FromLocale(FirstSetVariable({"LC_ALL", "LC_NUMERIC", "LANG"}));
}

NetworkReachability Application::InternetReachability() const {
    return _reachability ? *_reachability : DetectReachability();
}

namespace {
Application::ReachabilityProbe g_reachabilityProbe = nullptr;
}

void Application::SetReachabilityProbe(ReachabilityProbe probe) { g_reachabilityProbe = probe; }

NetworkReachability Application::DetectReachability() {
    // The probe comes first, ahead of the build switch, so it also serves builds without network
    // interfaces.
    if (g_reachabilityProbe) return g_reachabilityProbe();
#if !TANGLET_HOST_INTERFACES
    return NetworkReachability::NotReachable;
#else
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool up = false;
    // Walks with a separate pointer because freeifaddrs needs the head of the list. One match
    // settles the answer, so the walk stops there.
    for (const ifaddrs* i = list; i && !up; i = i->ifa_next) {
        // An interface without an address is listed with a null ifa_addr, which must be skipped
        // before its family is read.
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK)) continue;
        const int family = i->ifa_addr->sa_family;
        up = (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING) && (family == AF_INET || family == AF_INET6);
    }
    ::freeifaddrs(list);
    // The flags do not tell a carrier connection from a local one, so this path never reports
    // ReachableViaCarrierDataNetwork.
    return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
#endif
}

int Application::SubscribePause(PauseListener listener) {
    // Tokens only grow, and the map is sorted by token, which is what makes NotifyPause call
    // listeners in subscription order. The first token is 1, so 0 can stand for "not subscribed".
    const int token = _nextPauseToken++;
    _pauseListeners.emplace(token, std::move(listener));
    return token;
}

void Application::UnsubscribePause(int token) { _pauseListeners.erase(token); }

void Application::NotifyPause(bool paused) {
    // Set before the calls, so a listener that asks IsPaused sees the new state.
    _paused = paused;
    // Listeners may change the map while they run, so the loop goes over a copy of the tokens and
    // looks each one up again. A listener added during the round is first called in the next one.
    std::vector<int> tokens;
    tokens.reserve(_pauseListeners.size());
    for (const auto& [token, listener] : _pauseListeners) tokens.push_back(token);
    for (int token : tokens) {
        const auto it = _pauseListeners.find(token);
        if (it == _pauseListeners.end()) continue;  // removed by an earlier listener
        const PauseListener listener = it->second;  // the call may erase its own entry
        listener(paused);
    }
}

bool Application::OpenURL(std::string_view url) {
    // The cast matters: isalnum is undefined for negative values, which bytes above 0x7f have
    // where char is signed.
    const auto isSchemeChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; };
    const size_t colon = url.find(':');
    const bool schemeOk = colon != std::string_view::npos && colon > 0 &&
                          std::isalpha(static_cast<unsigned char>(url[0])) &&
                          std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), isSchemeChar);
    // Bytes from 0x80 up pass, so UTF-8 text is accepted, and so is a space.
    const bool printable = std::none_of(url.begin(), url.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
    if (!schemeOk || !printable) {
        Log::Error("Application: OpenURL refused \"{}\": not a web address (scheme:...) of printable characters", url);
        return false;
    }
    // A string_view need not end in a zero byte, but the argument list in LaunchBrowser needs one.
    const std::string address(url);
    if (_urlOpener) return _urlOpener(address);
    const bool launched = LaunchBrowser(address);
    if (!launched) Log::Error("Application: OpenURL could not start xdg-open for {}", address);
    return launched;
}

bool Application::LaunchBrowser(const std::string& url) {
#if !TANGLET_HOST_PROCESSES
    // No processes to start: the platform installs an opener instead.
    (void)url;
    return false;
#else
    // Everything the children need is prepared before fork: after it only
    // async-signal-safe calls are allowed.
    std::string program;
    const char* path = std::getenv("PATH");
    std::string_view dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (program.empty() && !dirs.empty()) {
        const size_t end = std::min(dirs.find(':'), dirs.size());
        // An empty entry would mean the working folder; a launcher is never taken from there.
        const std::string_view dir = dirs.substr(0, end);
        const std::string candidate = std::string(dir) + "/xdg-open";
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) program = candidate;
        // Steps over the entry and its colon. For "/a:/b" end is 2 and 3 characters go, leaving
        // "/b"; at the last entry the minimum keeps the step within the text.
        dirs.remove_prefix(std::min(end + 1, dirs.size()));
    }
    if (program.empty()) return false;

    char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
    const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // The grandchild reports a failed exec through this pipe; a successful
    // exec closes it (O_CLOEXEC), so the parent reads end-of-file.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        if (devNull >= 0) ::close(devNull);
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // Fork twice so the browser is adopted by init and never becomes our zombie.
        const pid_t browser = ::fork();
        if (browser == 0) {
            // The copy made by dup2 does not carry O_CLOEXEC, so standard input stays open on
            // /dev/null across the exec.
            if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
            ::setsid();
            ::execve(program.c_str(), argv, environ);
        }
        // Covers both failures: a second fork that failed (-1, in the middle process) and an
        // execve that returned (0, in the grandchild).
        if (browser <= 0) {
            const int error = errno;
            [[maybe_unused]] const ssize_t n = ::write(report[1], &error, sizeof error);
        }
        ::_exit(browser == 0 ? 127 : 0);
    }
    ::close(report[1]);
    if (devNull >= 0) ::close(devNull);
    bool launched = false;
    if (child > 0) {
        int status = 0;
        // Reaps the middle process, which exits right after its fork, so the wait is short. Its
        // exit status is not used.
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        int error = 0;
        ssize_t n;
        // Waits until the exec has happened or failed, not until the browser ends. End-of-file can
        // come only because the parent closed its own write end above; with that still open, a
        // successful launch would block here forever.
        while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        launched = n == 0;
    }
    ::close(report[0]);
    return launched;
#endif
}

// A signal counts as a request but leaves the exit code as it was: 0, or what Quit last set.
bool Application::IsQuitRequested() const { return _quitRequested || QuitSignals::Received() != 0; }

void Application::Quit(int exitCode) {
    // Repeated calls log once, but the last exit code wins.
    if (!_quitRequested) Log::Info("Application: quit requested (exit code {})", exitCode);
    _quitRequested = true;
    _exitCode = exitCode;
}

}  // namespace Engine
