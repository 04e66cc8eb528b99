#pragma once
// The service framework's one door to the analytics SDK, and the keeper of
// the configuration values with their cache file.
//
// Analytics: events are queued from construction on and held until the SDK's
// start-up check has reported it usable and the user properties have been
// given; then the properties go out once and the queue in its order, and
// every later event at once. When the SDK is not to be used (the device is in
// China, or the check failed) events are dropped.
//
// Configuration: string keys to string values, loaded from the cache file
// ("brindle_firebase_manager_cache.json" in the data folder) at construction
// and read through typed getters with defaults; SaveCache writes the table
// back through the file writer.
//
// One wrapper, created and owned by SystemService. Main thread only.

#include "engine/core/Culture.h"
#include "engine/core/TypeInfo.h"

#include <concepts>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Sdk::Analytics {
class AnalyticsSdk;
struct Parameter;
}

namespace Brindle {

namespace HyperCasual {
class FileWriter;
}

class FirebaseWrapper {
public:
    static constexpr std::string_view CacheFileName = "brindle_firebase_manager_cache.json";
    // String parameter values longer than this many UTF-16 units are cut.
    static constexpr size_t MaxStringValueLength = 99;

    enum class EventType : int32_t { AppOpen = 0,
                                     LevelStart = 1,
                                     LevelEnd = 2,
                                     Custom = 3 };

    struct Param {
        enum class Type : int32_t { LevelName = 0,
                                    Index = 1,
                                    Custom = 2 };
        enum class ValueType : int32_t { Int = 0,
                                         Float = 1,
                                         String = 2 };

        Type type = Type::Custom;
        ValueType valueType = ValueType::Int;
        std::string customName;
        std::string stringValue;
        int64_t intValue = 0;
        double floatValue = 0;

        template <std::integral I>
            requires(!std::same_as<I, bool>)
        Param(Type t, I value) : type(t), valueType(ValueType::Int), intValue(static_cast<int64_t>(value)) {}
        Param(Type t, double value) : type(t), valueType(ValueType::Float), floatValue(value) {}
        Param(Type t, std::string_view value);
        Param(Type t, const char* value);  // nullptr reads as the empty string

        template <std::integral I>
            requires(!std::same_as<I, bool>)
        Param(std::string name, I value)
            : type(Type::Custom), valueType(ValueType::Int), customName(std::move(name)), intValue(static_cast<int64_t>(value)) {}
        Param(std::string name, double value)
            : type(Type::Custom), valueType(ValueType::Float), customName(std::move(name)), floatValue(value) {}
        Param(std::string name, std::string_view value);
        Param(std::string name, const std::string& value) : Param(std::move(name), std::string_view(value)) {}
        Param(std::string name, const char* value);

        // The SDK parameter; none for a type or value type outside the enumerations.
        std::optional<Sdk::Analytics::Parameter> CreateFirebaseParameter() const;
    };

    struct Event {
        EventType type = EventType::Custom;
        std::string customName;  // empty unless Custom
        std::vector<Param> parameters;

        Event(EventType eventType, std::vector<Param> params) : type(eventType), parameters(std::move(params)) {}
        Event(std::string name, std::vector<Param> params)
            : type(EventType::Custom), customName(std::move(name)), parameters(std::move(params)) {}
        // Logs the event with the SDK; nothing for an unknown type or a missing name.
        void Send(Sdk::Analytics::AnalyticsSdk& sdk) const;
    };

    class UserProperty {
    public:
        explicit UserProperty(std::vector<std::pair<std::string, std::string>> pairs) : pairs(std::move(pairs)) {}
        // Once: sets every pair with the SDK and logs them.
        void Send(Sdk::Analytics::AnalyticsSdk& sdk);
        bool Sent() const { return sent; }

        std::vector<std::pair<std::string, std::string>> pairs;

    private:
        bool sent = false;
    };

    // The cache file's records.
    struct ConfigDataItem {
        std::string key;
        std::string stringValue;
        ConfigDataItem() = default;
        ConfigDataItem(std::string k, std::string v) : key(std::move(k)), stringValue(std::move(v)) {}
        template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
            f("key", &ConfigDataItem::key);
            f("stringValue", &ConfigDataItem::stringValue);
        }
    };
    struct ConfigData {
        bool overrideEnabled = false;
        std::vector<ConfigDataItem> items;
        template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
            f("overrideEnabled", &ConfigData::overrideEnabled);
            f("items", &ConfigData::items);
        }
    };

    // `remoteConfigCachePath` empty: the default path in the data folder.
    // Loads the cache file at once.
    FirebaseWrapper(HyperCasual::FileWriter& fileWriter, std::string remoteConfigCachePath = {});
    ~FirebaseWrapper();
    FirebaseWrapper(const FirebaseWrapper&) = delete;
    FirebaseWrapper& operator=(const FirebaseWrapper&) = delete;

    // Starts the SDK's start-up check (or skips analytics in China) and
    // queues the app-open event.
    void Initialize(bool fetchForced, bool isInChina);

    void AddEvent(EventType eventType, std::vector<Param> parameters = {});
    void AddEvent(std::string customEventName, std::vector<Param> parameters = {});
    // "br_error" with the message as "arg".
    void AddErrorEvent(std::string_view message);
    // Replaces the user properties with these, not yet sent, and tries to send.
    void SetUserProperty(std::vector<std::pair<std::string, std::string>> pairs);

    bool AnalyticsInitializing() const { return analyticsInitializing; }
    bool AnalyticsReady() const { return analyticsReady; }
    bool RemoteConfigInitializing() const { return remoteConfigInitializing; }
    bool RemoteConfigReady() const { return remoteConfigReady; }
    bool FetchForced() const { return fetchForced; }
    size_t QueuedEventCount() const { return eventQueue.size(); }

    // Configuration values. The numeric getters accept digits only ("12");
    // a key whose text is anything else reads as 0, a missing key as the default.
    bool GetConfig(std::string_view key, bool& value) const;
    bool GetConfig(std::string_view key, int32_t& value) const;
    bool GetConfig(std::string_view key, float& value) const;
    bool GetConfig(std::string_view key, std::string& value) const;
    bool GetConfigBool(std::string_view key, bool defaultValue) const;
    int32_t GetConfigInt(std::string_view key, int32_t defaultValue) const;
    float GetConfigFloat(std::string_view key, float defaultValue) const;
    std::string GetConfigString(std::string_view key, std::string defaultValue) const;
    // The table in its enumeration order.
    const std::vector<ConfigDataItem>& ConfigItems() const { return config; }
    const std::string& RemoteConfigCachePath() const { return remoteConfigCachePath; }

    // Writes the whole table to the cache file through the file writer.
    void SaveCache();
    void DeleteCache();
    // Deletes the file; failures are logged, a missing file is no failure.
    static void DeleteCache(const std::string& path);
    static void DeleteCacheDefaultPath();
    static std::string MakeDefaultCachePath();

private:
    void TrySendFirebase();
    void OnDependencyCheck(int status);
    void Enqueue(Event event);
    bool LoadCachedRemoteConfig();
    void DumpRemoteConfig() const;
    const ConfigDataItem* Find(std::string_view key) const;
    std::optional<int64_t> ParseDigits(std::string_view text) const;

    HyperCasual::FileWriter& fileWriter;
    std::string remoteConfigCachePath;
    // Keys in their first-seen order; a hand-edited file that repeats a key
    // keeps the last value at the first position.
    std::vector<ConfigDataItem> config;
    Engine::Culture cultureInfoForTryParse;
    bool analyticsInitializing = true;
    bool analyticsReady = false;
    bool remoteConfigInitializing = true;
    bool remoteConfigReady = false;
    bool fetchForced = false;
    std::deque<Event> eventQueue;
    std::optional<UserProperty> userProperty;
    // Guards the SDK continuation against a wrapper destroyed before it runs.
    std::shared_ptr<FirebaseWrapper*> alive;
};

}  // namespace Brindle
