/*
 * Simulates a remote-config service with three sets of values: defaults, fetched and active.
 * Fetching and activating only queue work, which Advance runs later; a fetch fills the fetched
 * set, and activation moves it into the active one. Fetched values therefore stay invisible to
 * GetValue and Keys until they are activated.
 */
#include "sdk/analytics/RemoteConfig.h"

#include "sdk/analytics/AnalyticsSettings.h"
#include "sdk/common/Reachability.h"

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

#include <set>

namespace Sdk::Analytics {

RemoteConfig::RemoteConfig(Journal& journal, const AnalyticsSettings& settings) : _journal(journal), _settings(settings) {}

void RemoteConfig::SetDefaults(std::map<std::string, std::string> defaults) {
    _journal.Write("remoteConfig.setDefaults", Engine::Json{{"count", defaults.size()}});
    // Replaces the earlier defaults as a whole. The entries are moved one by one because _defaults
    // uses another comparator and so is a different map type.
    _defaults.clear();
    for (auto& [k, v] : defaults) _defaults.emplace(k, std::move(v));
}

std::optional<std::map<std::string, std::string>> RemoteConfig::ReadServer() const {
    std::filesystem::path file = _settings.remoteConfigServer;
    if (file.is_relative()) file = Engine::Resources::Root() / file;
    const Engine::FileTextResult read = Engine::AtomicFile::ReadAllText(file);
    if (!read) {
        Engine::Log::Warning("Remote config server {}: {}; the fetch fails", file.string(), read.error);
        return std::nullopt;
    }
    Engine::Json root;
    try {
        root = Engine::Json::parse(read.text);
    } catch (const Engine::Json::parse_error& e) {
        Engine::Log::Error("Remote config server {}: not valid JSON ({}); the fetch fails", file.string(), e.what());
        return std::nullopt;
    }
    if (!root.is_object()) {
        Engine::Log::Error("Remote config server {}: expected an object of key -> value, found {}; the fetch fails",
                           file.string(), root.type_name());
        return std::nullopt;
    }
    std::map<std::string, std::string> values;
    // Numbers and booleans become their JSON text, so 3 is stored as "3" and true as "true". An
    // unusable entry costs only its own key, and an empty object still counts as a successful
    // read.
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it->is_string()) values[it.key()] = it->get<std::string>();
        else if (it->is_number() || it->is_boolean()) values[it.key()] = it->dump();
        else Engine::Log::Warning("Remote config server {}: /{}: not a string, number or boolean; left out", file.string(), it.key());
    }
    return values;
}

void RemoteConfig::FetchAsync(std::function<void(bool success)> onComplete) {
    _journal.Write("remoteConfig.fetch", Engine::Json{{"latency", _settings.fetchLatency}});
    _lastFetch = FetchStatus::Pending;
    // Counted from the last Advance, not from the moment of the call: with _now at 10.0 and a
    // latency of 0.8, it completes at the first Advance at or after 10.8. The fault flag,
    // reachability and server file are all examined then.
    _pending.Add(_now + _settings.fetchLatency, [this, onComplete = std::move(onComplete)] {
        std::optional<std::map<std::string, std::string>> values;
        const char* reason = "";
        if (_settings.fetchFails) reason = "fault mode";
        else if (!IsInternetReachable()) reason = "internet not reachable";
        else if (!(values = ReadServer())) reason = "server file unusable";
        const bool ok = values.has_value();
        if (ok) {
            // Starts from an empty map, so keys the server no longer serves disappear. A failed
            // fetch skips this and leaves an earlier set that was not yet activated in place.
            _fetched.emplace();
            for (auto& [k, v] : *values) _fetched->emplace(k, std::move(v));
        }
        _lastFetch = ok ? FetchStatus::Success : FetchStatus::Failure;
        Engine::Json fields{{"success", ok}};
        if (ok) fields["count"] = _fetched->size();
        else fields["reason"] = reason;
        _journal.Write("remoteConfig.fetchCompleted", std::move(fields));
        // Runs last, when the status and fetched set are already final, so the callback may call
        // ActivateAsync straight away.
        if (onComplete) onComplete(ok);
    });
}

void RemoteConfig::ActivateAsync(std::function<void(bool changed)> onComplete) {
    _journal.Write("remoteConfig.activate");
    _pending.Add(_now, [this, onComplete = std::move(onComplete)] {
        bool changed = false;
        if (_fetched) {
            // Compared before the move, which gives the contents away. Resetting _fetched
            // afterwards makes a second activation without a new fetch report false.
            changed = *_fetched != _active;
            _active = std::move(*_fetched);
            _fetched.reset();
        }
        _journal.Write("remoteConfig.activated", Engine::Json{{"changed", changed}});
        if (onComplete) onComplete(changed);
    });
}

RemoteConfig::ConfigValue RemoteConfig::GetValue(std::string_view key) const {
    // An active value wins even when it is an empty string; callers can tell that from an unknown
    // key by the source.
    if (auto it = _active.find(key); it != _active.end()) return {it->second, ValueSource::RemoteValue};
    if (auto it = _defaults.find(key); it != _defaults.end()) return {it->second, ValueSource::DefaultValue};
    return {};
}

std::vector<std::string> RemoteConfig::Keys() const {
    // The set merges keys present in both maps and supplies the sorted order.
    std::set<std::string> keys;
    for (const auto& [k, v] : _active) keys.insert(k);
    for (const auto& [k, v] : _defaults) keys.insert(k);
    return {keys.begin(), keys.end()};
}

void RemoteConfig::Advance(double now) {
    // Set before the calls run, so that work queued by their callbacks is timed from this frame.
    _now = now;
    _pending.RunDue(now);
}

}  // namespace Sdk::Analytics
