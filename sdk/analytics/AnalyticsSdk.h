#pragma once
// The analytics SDK stand-in: the asynchronous start-up check of its
// dependencies, events with typed parameters, user properties, its
// predefined event and parameter names, and the remote-config backend. The
// check's result and delay come from the "analytics" section of the
// simulator settings; every call is journaled to <data>/sdk/analytics.jsonl,
// so a developer can follow a session's analytics with `tail -f`.
//
// One per runtime (an engine system, made on first use). Continuations are
// delivered on the main thread at frame step 1, never inside the call that
// started them, as the real SDK posts them to the game's main thread.

#include "sdk/analytics/AnalyticsSettings.h"
#include "sdk/analytics/DependencyStatus.h"
#include "sdk/analytics/Parameter.h"
#include "sdk/analytics/RemoteConfig.h"
#include "sdk/common/Journal.h"

#include "engine/core/EngineSystem.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Sdk::Analytics {

class AnalyticsSdk : public Engine::EngineSystem {
public:
    // The SDK's predefined names.
    static constexpr std::string_view EventAppOpen = "app_open";
    static constexpr std::string_view EventLevelStart = "level_start";
    static constexpr std::string_view EventLevelEnd = "level_end";
    static constexpr std::string_view ParameterLevelName = "level_name";
    static constexpr std::string_view ParameterIndex = "index";

    // A logged event as the overlays and tests see it.
    struct LoggedEvent {
        std::string name;
        std::vector<std::optional<Parameter>> parameters;  // an empty slot stays empty
        double time = 0;                                   // real time since start-up
    };
    static constexpr size_t RecentEventLimit = 64;

    AnalyticsSdk();
    ~AnalyticsSdk() override;

    static AnalyticsSdk& Current();
    static AnalyticsSdk* Find();

    void Configure(const AnalyticsSettings& settings);
    AnalyticsSettings& Settings() { return _settings; }

    // Starts the check; the continuation gets the status after the check's
    // delay. Throws std::runtime_error when the settings say starting fails.
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation);
    bool CheckInProgress() const { return !_checks.empty(); }

    void LogEvent(std::string_view name);
    void LogEvent(std::string_view name, const std::vector<std::optional<Parameter>>& parameters);
    void SetUserProperty(std::string_view name, std::string_view value);

    RemoteConfig& GetRemoteConfig() { return _remoteConfig; }

    // Inspection.
    const std::deque<LoggedEvent>& RecentEvents() const { return _recent; }
    uint64_t EventCount() const { return _eventCount; }
    const std::map<std::string, std::string, std::less<>>& UserProperties() const { return _userProperties; }
    Journal& GetJournal() { return _journal; }

    void PollEvents() override;

private:
    struct PendingCheck {
        double due;
        std::function<void(DependencyStatus)> continuation;
    };
    double Now() const;

    AnalyticsSettings _settings;
    Journal _journal{"analytics"};
    std::vector<PendingCheck> _checks;
    std::deque<LoggedEvent> _recent;
    uint64_t _eventCount = 0;
    std::map<std::string, std::string, std::less<>> _userProperties;
    RemoteConfig _remoteConfig;
};

}  // namespace Sdk::Analytics
