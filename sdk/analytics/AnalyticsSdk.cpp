/*
 * Records analytics calls in the journal and simulates the SDK's delayed start-up check. Logging
 * and user properties take effect at once, while checks and remote-config work wait in queues that
 * PollEvents drains against the runtime's real time. The settings and the journal are shared with
 * the remote-config backend, which holds references to both.
 */
#include "engine/core/FieldTraits.h"
#include "sdk/analytics/AnalyticsSdk.h"

#include "sdk/common/SimulatorSettings.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

#include <stdexcept>

namespace Sdk::Analytics {


// _remoteConfig keeps references to _journal and _settings, so both must stay declared before it
// in the class: members are built in that order and destroyed in reverse.
AnalyticsSdk::AnalyticsSdk()
    : _settings(SimulatorSettings::Section<AnalyticsSettings>("analytics")), _remoteConfig(_journal, _settings) {}

AnalyticsSdk::~AnalyticsSdk() = default;

AnalyticsSdk& AnalyticsSdk::Current() { return Engine::Runtime::Current().System<AnalyticsSdk>(); }

AnalyticsSdk* AnalyticsSdk::Find() {
    return Engine::Runtime::HasCurrent() ? Engine::Runtime::Current().FindSystem<AnalyticsSdk>() : nullptr;
}

// Assigns in place, so the remote config's reference sees the new values. Checks already queued
// keep their due time but report the new status.
void AnalyticsSdk::Configure(const AnalyticsSettings& settings) { _settings = settings; }

double AnalyticsSdk::Now() const { return Engine::Runtime::HasCurrent() ? Engine::Time::RealtimeSinceStartup() : 0; }

void AnalyticsSdk::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) {
    _journal.Write("checkAndFixDependencies", Engine::Json{{"delay", _settings.dependencyCheckDelay}});
    if (_settings.dependencyCheckThrows) {
        _journal.Write("checkAndFixDependenciesThrew");
        throw std::runtime_error("analytics stand-in: the dependency check could not be started");
    }
    // Even with a delay of 0 the continuation waits for a PollEvents, so the caller can finish its
    // own set-up first.
    _checks.push_back({Now() + _settings.dependencyCheckDelay, std::move(continuation)});
}

void AnalyticsSdk::LogEvent(std::string_view name) { LogEvent(name, {}); }

void AnalyticsSdk::LogEvent(std::string_view name, const std::vector<std::optional<Parameter>>& parameters) {
    // Written as text straight away: events are the stand-in's busiest call.
    std::string fields = R"("name":)";
    Journal::JsonText::String(fields, name);
    if (!parameters.empty()) {
        fields += R"(,"params":[)";
        for (size_t i = 0; i < parameters.size(); ++i) {
            if (i) fields += ',';
            const auto& p = parameters[i];
            if (!p) {
                // An empty slot is written as null, so the parameters after it keep their
                // positions.
                fields += "null";
                continue;
            }
            std::visit([&](const auto& v) { Journal::JsonText::Param(fields, p->name, v); }, p->value);
        }
        fields += ']';
    }
    _journal.WriteText("logEvent", fields);
    ++_eventCount;
    _recent.push_back({std::string(name), parameters, Now()});
    // The 65th event pushes out the first; _eventCount goes on counting past the limit.
    if (_recent.size() > RecentEventLimit) _recent.pop_front();
}

void AnalyticsSdk::SetUserProperty(std::string_view name, std::string_view value) {
    _journal.Write("setUserProperty", Engine::Json{{"name", name}, {"value", value}});
    auto it = _userProperties.find(name);
    if (it == _userProperties.end()) _userProperties.emplace(std::string(name), std::string(value));
    else it->second = value;
}

void AnalyticsSdk::PollEvents() {
    const double now = Now();
    // Must come before the early returns below, or fetches would stall whenever no check is due.
    _remoteConfig.Advance(now);
    if (_checks.empty()) return;
    // Due checks are moved out before any runs: a continuation may start another check, which
    // appends to _checks and could invalidate an iterator into it.
    std::vector<PendingCheck> due;
    for (auto it = _checks.begin(); it != _checks.end();) {
        if (it->due <= now) {
            due.push_back(std::move(*it));
            it = _checks.erase(it);
        } else {
            ++it;
        }
    }
    if (due.empty()) return;
    DependencyStatus status = DependencyStatus::Available;
    if (auto parsed = DependencyStatusFromName(_settings.dependencyStatus)) {
        status = *parsed;
    } else {
        Engine::Log::Error(
            "SDK simulator settings {}: /analytics/dependencyStatus: \"{}\" is no dependency status; "
            "reporting Available",
            SimulatorSettings::File().string(), _settings.dependencyStatus);
    }
    for (PendingCheck& check : due) {
        _journal.Write("dependencyStatus", Engine::Json{{"status", ToString(status)}});
        if (check.continuation) check.continuation(status);
    }
}

}  // namespace Sdk::Analytics
