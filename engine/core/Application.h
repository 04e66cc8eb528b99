#pragma once
// Facts about the running application and the device, and the few platform
// services the game asks of it: the per-user data folder, language and number
// culture, internet reachability, pause and resume, opening a web address and
// quitting. Every fact has a real default read from the system and an
// override, so tests run the same on every machine.
//
// Main thread only, like the rest of the frame.

#include "engine/core/Culture.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

enum class SystemLanguage : int32_t {
    Unknown = 0,  // no usable locale (e.g. "C", "POSIX")
    English = 1,
    Japanese = 2,
    Chinese = 3,  // Chinese without a script or region that tells which
    ChineseSimplified = 4,
    ChineseTraditional = 5,
    Other = 6,  // any language the game has no text for
};
const char* ToString(SystemLanguage language);

enum class NetworkReachability : int32_t {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};
const char* ToString(NetworkReachability reachability);


// Everything an Application starts from. Empty optionals mean "ask the system".
struct ApplicationSettings {
    std::string companyName = "Brindle";
    std::string productName = "Tanglet";
    std::string version = "0.1.0";
    std::string dataFolder;  // empty: <XDG data home>/<company>/<product>
    std::optional<SystemLanguage> language;
    std::optional<Culture> culture;
    std::optional<NetworkReachability> reachability;
    bool isEditor = false;  // runs inside the authoring environment
};

class Application {
public:
    using PauseListener = std::function<void(bool paused)>;
    // Opens a web address; returns whether it was handed to a browser.
    using UrlOpener = std::function<bool(const std::string& url)>;

    Application();
    explicit Application(ApplicationSettings settings);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The instance the engine and the game use. Until SetCurrent installs
    // another, a built-in one with the system defaults.
    static Application& Current();
    // Installs `app` (not owned; nullptr goes back to the built-in one) and
    // returns the one it replaces.
    static Application* SetCurrent(Application* app);

    const std::string& CompanyName() const { return _settings.companyName; }
    const std::string& ProductName() const { return _settings.productName; }
    const std::string& Version() const { return _settings.version; }

    // Per-user folder for the game's files, without a trailing '/'. Created on
    // first use; a failure is logged and the path is still returned.
    const std::string& PersistentDataPath();
    // Programs pass their --data-dir here; a trailing '/' is dropped.
    void SetPersistentDataPath(std::string folder);

    SystemLanguage DeviceLanguage() const { return _language; }
    void SetDeviceLanguage(SystemLanguage language) { _language = language; }
    const Culture& DeviceCulture() const { return _culture; }
    void SetDeviceCulture(Culture culture) { _culture = std::move(culture); }

    // Asks the system every call unless an override is set: the local area
    // network when any interface other than loopback is up and running with
    // an address, else not reachable.
    NetworkReachability InternetReachability() const;
    // nullopt goes back to asking the system.
    void SetInternetReachability(std::optional<NetworkReachability> reachability) { _reachability = reachability; }

    // Listeners hear every NotifyPause in subscription order, repeats
    // included; one may unsubscribe itself or another while being called.
    int SubscribePause(PauseListener listener);
    void UnsubscribePause(int token);
    // Called by the platform layer when the app goes to the background
    // (true) or comes back (false).
    void NotifyPause(bool paused);
    bool IsPaused() const { return _paused; }

    // Opens a web address in the user's browser (xdg-open, the address as one
    // argument, no shell). Only "scheme:..." addresses without control
    // characters are accepted; others are logged and refused.
    bool OpenURL(std::string_view url);
    // Replaces the browser hand-off (tests record the address); nullptr
    // restores xdg-open.
    void SetUrlOpener(UrlOpener opener) { _urlOpener = std::move(opener); }

    bool IsEditor() const { return _settings.isEditor; }
    void SetIsEditor(bool isEditor) { _settings.isEditor = isEditor; }

    // The main loop ends after the frame in which a quit was requested, by
    // Quit or by SIGINT or SIGTERM (see QuitSignals).
    void Quit(int exitCode = 0);
    bool IsQuitRequested() const;
    int ExitCode() const { return _exitCode; }

    // The defaults, exposed so that they can be checked on their own.
    static std::string DefaultDataFolder(std::string_view company, std::string_view product);
    static SystemLanguage LanguageFromLocale(std::string_view locale);
    static SystemLanguage LanguageFromEnvironment();  // LC_ALL, LC_MESSAGES, LANG
    static Culture CultureFromEnvironment();          // LC_ALL, LC_NUMERIC, LANG
    static NetworkReachability DetectReachability();
    // Where the system's answer comes from instead of the network interfaces
    // (a platform without them, such as the browser's online state); null
    // goes back to the interfaces.
    using ReachabilityProbe = NetworkReachability (*)();
    static void SetReachabilityProbe(ReachabilityProbe probe);
    // Starts xdg-open detached from this process; false when it could not run.
    static bool LaunchBrowser(const std::string& url);

private:
    ApplicationSettings _settings;
    std::string _dataFolder;
    bool _dataFolderReady = false;
    SystemLanguage _language;
    Culture _culture;
    std::optional<NetworkReachability> _reachability;
    std::map<int, PauseListener> _pauseListeners;
    int _nextPauseToken = 1;
    bool _paused = false;
    UrlOpener _urlOpener;
    bool _quitRequested = false;
    int _exitCode = 0;
};

}  // namespace Engine
