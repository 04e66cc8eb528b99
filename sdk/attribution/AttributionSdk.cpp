/*
 * Lets events and ad revenue through only after one accepted start, then counts them, journals
 * them and adds a line to a short in-memory history. Tokens and ad unit ids are masked before they
 * reach either record. Write hands journal entries to the _journal callback when one is set and
 * otherwise to a file journal.
 */
#include "sdk/attribution/AttributionSdk.h"

#include "sdk/common/Journal.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <fmt/format.h>

namespace Sdk::Attribution {

using Engine::Json;

const char* ToString(Environment environment) {
    return environment == Environment::Production ? "production" : "sandbox";
}

// Keeps the last four characters: "abcdefgh1234" becomes "***1234". A token of four characters or
// fewer shows only the stars, since its tail would reveal it whole, and an empty one stays empty
// so that a missing token can be told apart.
std::string MaskToken(const std::string& token) {
    if (token.empty()) return "";
    return "***" + (token.size() > 4 ? token.substr(token.size() - 4) : std::string());
}

namespace {
bool ValidAppToken(const std::string& token) {
    if (token.size() != AttributionSdk::kAppTokenLength) return false;
    for (char c : token)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}
}  // namespace

AttributionSdk& AttributionSdk::Current() { return Engine::Runtime::Current().System<AttributionSdk>(); }

AttributionSdk* AttributionSdk::Find() {
    return Engine::Runtime::HasCurrent() ? Engine::Runtime::Current().FindSystem<AttributionSdk>() : nullptr;
}

void AttributionSdk::Start(const AttributionConfig& config) {
    const bool valid = ValidAppToken(config.appToken);
    // Written before the checks below, so refused starts are journaled too, with `accepted` false.
    Write("start", Json{{"appToken", MaskToken(config.appToken)},
                        {"environment", ToString(config.environment)},
                        {"accepted", valid && !_started}});
    if (_started) {
        Engine::Log::Warning("AttributionSdk: already started; the second start is ignored");
        return;
    }
    // A malformed token leaves _started false, so a later start with a valid one can still
    // succeed.
    if (!valid) {
        Engine::Log::Error("AttributionSdk: the app token is {} (expected 12 lower-case letters and digits); the SDK stays off",
                           config.appToken.empty() ? "empty" : "malformed");
        return;
    }
    _started = true;
    _environment = config.environment;
    Remember(fmt::format("start {} {}", MaskToken(config.appToken), ToString(config.environment)));
}

void AttributionSdk::TrackEvent(const AttributionEvent& event) {
    if (!Accepting("trackEvent")) return;
    // Rejected before the counter and the journal, so such an event appears only in the log.
    if (event.eventToken.empty()) {
        Engine::Log::Error("AttributionSdk: an event without a token is not tracked");
        return;
    }
    ++_events;
    Write("trackEvent", Json{{"eventToken", MaskToken(event.eventToken)}});
    Remember(fmt::format("event {}", MaskToken(event.eventToken)));
}

void AttributionSdk::TrackAdRevenue(const AdRevenue& r) {
    if (!Accepting("trackAdRevenue")) return;
    ++_revenues;
    // Amounts in other currencies are counted and journaled but not converted: 0.01 USD and 0.02
    // EUR give two revenues and a dollar sum of 0.01.
    if (r.currency == "USD") _usdRevenue += r.revenue;
    Write("trackAdRevenue", Json{{"source", r.source},
                                 {"revenue", r.revenue},
                                 {"currency", r.currency},
                                 {"network", r.adRevenueNetwork},
                                 {"adUnit", MaskToken(r.adRevenueUnit)},
                                 {"placement", r.adRevenuePlacement}});
    // Six decimals keep small per-impression amounts visible: 0.0012 is kept as 0.001200.
    Remember(fmt::format("revenue {:.6f} {} {} {}", r.revenue, r.currency, r.adRevenueNetwork, r.adRevenuePlacement));
}

// Does not go through Accepting, so it is recorded even before a start, along with whether the SDK
// was started.
void AttributionSdk::CheckForNewAttStatus() {
    Write("checkForNewAttStatus", Json{{"started", _started}});
    Remember("checkForNewAttStatus");
}

// Leaves a journal entry under the refused operation's own name, so a call made too early can be
// traced.
bool AttributionSdk::Accepting(std::string_view operation) {
    if (_started) return true;
    Write(operation, Json{{"dropped", "not started"}});
    Engine::Log::Warning("AttributionSdk: {} before a successful start is dropped", operation);
    return false;
}

AttributionSdk::AttributionSdk() = default;
AttributionSdk::~AttributionSdk() = default;

void AttributionSdk::Write(std::string_view operation, Json fields) {
    if (_journal) {
        _journal(operation, std::move(fields));
        return;
    }
    // Created on the first write that needs it; while a callback is set, this point is not
    // reached.
    if (!_file) _file = std::make_unique<Journal>("attribution");
    _file->Write(operation, std::move(fields));
}

void AttributionSdk::Remember(std::string line) {
    // Adds first and trims afterwards, so the newest line stays and the oldest go.
    _recent.push_back(std::move(line));
    while (_recent.size() > kKeptRecords) _recent.pop_front();
}

}  // namespace Sdk::Attribution
