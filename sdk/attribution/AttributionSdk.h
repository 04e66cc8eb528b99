#pragma once
// The attribution SDK stand-in: started once with the app token and an
// environment, then tracks events by their token, ad revenue records and
// checks for a new app-tracking authorization status. Calls before a valid
// start are dropped with a warning, as the real SDK does. One per runtime
// (an engine system); every call goes to the SDK journal ("attribution")
// with tokens and ad unit ids masked. The last records stay inspectable.

#include "engine/core/EngineSystem.h"
#include "engine/core/TypeInfo.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Sdk {
class Journal;
}

namespace Sdk::Attribution {

enum class Environment : int32_t { Sandbox = 0,
                                   Production = 1 };
const char* ToString(Environment environment);  // "sandbox", "production"

struct AttributionConfig {
    std::string appToken;
    Environment environment = Environment::Sandbox;
};

struct AttributionEvent {
    std::string eventToken;
};

struct AdRevenue {
    explicit AdRevenue(std::string source_) : source(std::move(source_)) {}
    void SetRevenue(double amount, std::string currencyCode) {
        revenue = amount;
        currency = std::move(currencyCode);
    }
    std::string source;  // the mediation platform, such as "applovin_max_sdk"
    double revenue = 0;
    std::string currency;
    std::string adRevenueNetwork;
    std::string adRevenueUnit;
    std::string adRevenuePlacement;
};

class AttributionSdk : public Engine::EngineSystem {
public:
    using JournalSink = std::function<void(std::string_view operation, Engine::Json fields)>;
    static constexpr size_t kAppTokenLength = 12;
    static constexpr size_t kKeptRecords = 16;

    AttributionSdk();
    ~AttributionSdk() override;
    static AttributionSdk& Current();
    static AttributionSdk* Find();
    void SetJournal(JournalSink sink) { _journal = std::move(sink); }

    // A token of 12 lower-case letters and digits starts the SDK; any other
    // is logged as an error and the SDK stays off.
    void Start(const AttributionConfig& config);
    void TrackEvent(const AttributionEvent& event);
    void TrackAdRevenue(const AdRevenue& revenue);
    void CheckForNewAttStatus();

    bool Started() const { return _started; }
    Environment GetEnvironment() const { return _environment; }
    int EventCount() const { return _events; }
    int AdRevenueCount() const { return _revenues; }
    // Sum of the tracked ad revenue in USD (other currencies are kept apart, not converted).
    double TotalUsdRevenue() const { return _usdRevenue; }
    // One line per recent call, newest last, for the developer overlay.
    const std::deque<std::string>& Recent() const { return _recent; }

private:
    void Write(std::string_view operation, Engine::Json fields);
    void Remember(std::string line);
    bool Accepting(std::string_view operation);

    JournalSink _journal;
    std::unique_ptr<Journal> _file;  // the "attribution" journal, opened at the first line
    bool _started = false;
    Environment _environment = Environment::Sandbox;
    int _events = 0;
    int _revenues = 0;
    double _usdRevenue = 0;
    std::deque<std::string> _recent;
};

// "***" and the last four characters: enough to tell tokens apart, not to use them.
std::string MaskToken(const std::string& token);

}  // namespace Sdk::Attribution
