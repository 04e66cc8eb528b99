/*
 * Queues analytics events until they may be sent, then passes them to the SDK in order. Two
 * conditions open the gate: OnDependencyCheck has set analyticsReady, and SetUserProperty has
 * supplied a set of properties. These may happen in either order, so each of them calls
 * TrySendFirebase, as does every accepted event, and that method does nothing until both hold. The
 * constructor loads the cached configuration before Initialize starts the SDK check.
 */
#include "hypercasual/firebase/FirebaseWrapper.h"
#include "engine/core/FieldTraits.h"

#include "hypercasual/FileWriter.h"
#include "hypercasual/SaveDataPathUtil.h"
#include "hypercasual/firebase/Utf16.h"

#include "sdk/analytics/AnalyticsSdk.h"

#include "engine/core/Application.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace Brindle {

namespace {

using Sdk::Analytics::AnalyticsSdk;

// The limit counts UTF-16 units while the text is UTF-8, so the helper returns the byte length of
// the prefix that fits. For 120 letters "é", one unit and two bytes each, 99 letters or 198 bytes
// remain.
std::string NormalizeString(std::string_view value) {
    return std::string(value.substr(0, PrefixWithinUtf16Units(value, FirebaseWrapper::MaxStringValueLength).bytes));
}

// Seconds since start-up for the log, in the device culture's number format; 0 when no runtime
// exists.
std::string RealTimeText() {
    const double t = Engine::Runtime::HasCurrent() ? Engine::Time::RealtimeSinceStartup() : 0.0;
    return Engine::Application::Current().DeviceCulture().FormatGeneral(static_cast<float>(t));
}

}  // namespace

// --- Param ---

FirebaseWrapper::Param::Param(Type t, std::string_view value)
    : type(t), valueType(ValueType::String), stringValue(NormalizeString(value)) {}
// The null test comes first because building a string_view from a null pointer is undefined.
FirebaseWrapper::Param::Param(Type t, const char* value) : Param(t, std::string_view(value ? value : "")) {}
FirebaseWrapper::Param::Param(std::string name, std::string_view value)
    : type(Type::Custom), valueType(ValueType::String), customName(std::move(name)), stringValue(NormalizeString(value)) {}
FirebaseWrapper::Param::Param(std::string name, const char* value)
    : Param(std::move(name), std::string_view(value ? value : "")) {}

std::optional<Sdk::Analytics::Parameter> FirebaseWrapper::Param::CreateFirebaseParameter() const {
    std::string name;
    switch (type) {
        case Type::Custom: name = customName; break;
        case Type::Index: name = AnalyticsSdk::ParameterIndex; break;
        case Type::LevelName: name = AnalyticsSdk::ParameterLevelName; break;
        default: return std::nullopt;
    }
    // Only a custom parameter can bring an empty name here; it yields no parameter, like an
    // unknown type.
    if (name.empty()) return std::nullopt;
    switch (valueType) {
        case ValueType::String: return Sdk::Analytics::Parameter(std::move(name), stringValue);
        case ValueType::Float: return Sdk::Analytics::Parameter(std::move(name), floatValue);
        case ValueType::Int: return Sdk::Analytics::Parameter(std::move(name), intValue);
    }
    return std::nullopt;
}

// --- Event, UserProperty ---

void FirebaseWrapper::Event::Send(AnalyticsSdk& sdk) const {
    // A view is enough: it points at an SDK constant or at this event's customName, which outlives
    // the call.
    std::string_view name;
    switch (type) {
        case EventType::AppOpen: name = AnalyticsSdk::EventAppOpen; break;
        case EventType::LevelStart: name = AnalyticsSdk::EventLevelStart; break;
        case EventType::LevelEnd: name = AnalyticsSdk::EventLevelEnd; break;
        case EventType::Custom: name = customName; break;
        default: return;
    }
    if (name.empty()) return;
    if (parameters.empty()) {
        sdk.LogEvent(name);
        return;
    }
    std::vector<std::optional<Sdk::Analytics::Parameter>> converted;
    converted.reserve(parameters.size());
    // A parameter that fails to convert stays in the list as an empty optional, so the others keep
    // their positions and the event is still logged.
    for (const Param& p : parameters) converted.push_back(p.CreateFirebaseParameter());
    sdk.LogEvent(name, converted);
}

void FirebaseWrapper::UserProperty::Send(AnalyticsSdk& sdk) {
    if (sent) return;
    std::string text = "[FirebaseManager.UserProperty.Send]\n";
    for (const auto& [key, value] : pairs) {
        sdk.SetUserProperty(key, value);
        text += fmt::format("\t{} = {}\n", key, value);
    }
    // Set only after the whole loop, so if the SDK throws part-way the set counts as unsent and
    // the next attempt starts again from the first pair.
    sent = true;
    Engine::Log::Info(text);
}

// --- analytics ---

FirebaseWrapper::FirebaseWrapper(HyperCasual::FileWriter& writer, std::string cachePath)
    : fileWriter(writer),
      remoteConfigCachePath(cachePath.empty() ? MakeDefaultCachePath() : std::move(cachePath)),
      cultureInfoForTryParse(Engine::Culture::FromName("en-US")),
      alive(std::make_shared<FirebaseWrapper*>(this)) {
    Engine::Log::Info("FirebaseManager() time=" + RealTimeText());
    // A loaded cache makes the configuration count as ready straight away, without waiting for the
    // SDK.
    if (LoadCachedRemoteConfig()) {
        remoteConfigReady = true;
        remoteConfigInitializing = false;
    }
}

FirebaseWrapper::~FirebaseWrapper() = default;

void FirebaseWrapper::Initialize(bool forceFetch, bool isInChina) {
    // Only recorded here, for FetchForced() to report.
    fetchForced = forceFetch;
    bool skip = false;
    if (isInChina) {
        Engine::Log::Info("FirebaseManager() IsInChina() == true. skip all.");
        skip = true;
    } else {
        // The SDK may answer after this wrapper is gone. The callback holds a weak pointer to the
        // alive token, so its lock fails once the wrapper is destroyed and the answer is ignored.
        std::weak_ptr<FirebaseWrapper*> weak = alive;
        try {
            AnalyticsSdk::Current().CheckAndFixDependenciesAsync([weak](Sdk::Analytics::DependencyStatus status) {
                if (auto self = weak.lock()) (*self)->OnDependencyCheck(static_cast<int>(status));
            });
        } catch (const std::exception& e) {
            Engine::Log::Exception(e);
            skip = true;
        }
    }
    // Reached in China or when starting the check threw. Clearing analyticsInitializing makes
    // AddEvent drop events from here on, including the app-open event below; the configuration
    // counts as ready with whatever was loaded.
    if (skip) {
        analyticsInitializing = false;
        remoteConfigInitializing = false;
        remoteConfigReady = true;
    }
    const double t = Engine::Runtime::HasCurrent() ? Engine::Time::RealtimeSinceStartup() : 0.0;
    const float ms = static_cast<float>(t) * 1000.0f;
    // The argument is the time since start-up in whole milliseconds, rounded to nearest: 2.3456 s
    // gives 2346.
    AddEvent(EventType::AppOpen, {Param("arg", static_cast<int32_t>(std::nearbyint(ms)))});
}

// The status travels as an int because the header does not declare the SDK's enumeration.
void FirebaseWrapper::OnDependencyCheck(int statusValue) {
    const auto status = static_cast<Sdk::Analytics::DependencyStatus>(statusValue);
    try {
        const char* name = Sdk::Analytics::ToString(status);
        Engine::Log::Info(fmt::format("FirebaseApp.CheckAndFixDependenciesAsync End: time={} Status={}", RealTimeText(), name));
        // Cleared before the status is examined, so on a failed check both analytics flags are
        // false and AddEvent drops new events.
        analyticsInitializing = false;
        if (status != Sdk::Analytics::DependencyStatus::Available) {
            Engine::Log::Error(std::string("Firebase Dependencies error: ") + name);
            return;
        }
        // Must precede TrySendFirebase, which returns at once while this flag is false.
        analyticsReady = true;
        TrySendFirebase();
        remoteConfigInitializing = false;
    } catch (const std::exception& e) {
        Engine::Log::Exception(e);
        analyticsInitializing = false;
        remoteConfigInitializing = false;
    }
}

void FirebaseWrapper::AddEvent(EventType eventType, std::vector<Param> parameters) {
    if (!analyticsInitializing && !analyticsReady) return;
    Enqueue(Event(eventType, std::move(parameters)));
}

void FirebaseWrapper::AddEvent(std::string customEventName, std::vector<Param> parameters) {
    if (!analyticsInitializing && !analyticsReady) return;
    Enqueue(Event(std::move(customEventName), std::move(parameters)));
}

void FirebaseWrapper::Enqueue(Event event) {
    // Even when sending is already possible an event goes through the queue, so it cannot overtake
    // earlier ones still waiting.
    eventQueue.push_back(std::move(event));
    TrySendFirebase();
}

void FirebaseWrapper::AddErrorEvent(std::string_view message) { AddEvent("br_error", {Param("arg", message)}); }

void FirebaseWrapper::SetUserProperty(std::vector<std::pair<std::string, std::string>> pairs) {
    // A fresh object starts as unsent, so calling this again sends the new set. An empty list also
    // opens the gate for events, since only the presence of a set is tested.
    userProperty.emplace(std::move(pairs));
    TrySendFirebase();
}

void FirebaseWrapper::TrySendFirebase() {
    if (!analyticsReady) return;
    if (!userProperty) return;
    AnalyticsSdk& sdk = AnalyticsSdk::Current();
    // Properties go out ahead of the queue, so they are already set when the first event is
    // logged.
    if (!userProperty->Sent()) userProperty->Send(sdk);
    while (!eventQueue.empty()) {
        // Taken off the queue before sending, so an event whose Send throws is not sent a second
        // time; the ones behind it wait for the next call.
        Event event = std::move(eventQueue.front());
        eventQueue.pop_front();
        event.Send(sdk);
    }
}

}  // namespace Brindle
