#pragma once
// The remote-config backend of the analytics stand-in: in-app defaults, a
// fetch that takes a latency and reads the values a JSON file serves (the
// "server": an object of key -> value, numbers and booleans taken as their
// text), and an activation that makes the fetched values the active ones.
// A value comes from the active fetched set, else the defaults, else it is
// static (empty). Fetches fail while the internet is not reachable, when the
// server file is missing or damaged, or when the settings say so.
//
// Main thread; continuations run at frame step 1 of a later frame.

#include "sdk/common/DueCalls.h"
#include "sdk/common/Journal.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Sdk::Analytics {

struct AnalyticsSettings;

class RemoteConfig {
public:
    enum class ValueSource : int32_t { StaticValue = 0,
                                       RemoteValue = 1,
                                       DefaultValue = 2 };
    struct ConfigValue {
        std::string stringValue;
        ValueSource source = ValueSource::StaticValue;
    };
    enum class FetchStatus : int32_t { Success = 0,
                                       Failure = 1,
                                       Pending = 2 };

    RemoteConfig(Journal& journal, const AnalyticsSettings& settings);

    void SetDefaults(std::map<std::string, std::string> defaults);
    // Completion with true when the server's values arrived.
    void FetchAsync(std::function<void(bool success)> onComplete);
    // Completion with true when the active values changed.
    void ActivateAsync(std::function<void(bool changed)> onComplete);

    ConfigValue GetValue(std::string_view key) const;
    std::vector<std::string> Keys() const;  // active and default keys, sorted
    FetchStatus LastFetchStatus() const { return _lastFetch; }

    // Delivers what is due at real time `now` (called by the SDK each frame).
    void Advance(double now);

private:
    std::optional<std::map<std::string, std::string>> ReadServer() const;

    Journal& _journal;
    const AnalyticsSettings& _settings;
    double _now = 0;
    std::map<std::string, std::string, std::less<>> _defaults;
    std::map<std::string, std::string, std::less<>> _active;
    std::optional<std::map<std::string, std::string, std::less<>>> _fetched;
    FetchStatus _lastFetch = FetchStatus::Pending;
    Sdk::DueCalls _pending;
};

}  // namespace Sdk::Analytics
