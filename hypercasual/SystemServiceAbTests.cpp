// The hub's A/B test groups: drawn once per save record, stored, reported as
// user properties on every start, read back through typed getters.

#include "hypercasual/SystemService.h"

#include "hypercasual/firebase/FirebaseWrapper.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"

#include <cctype>
#include <random>

namespace Brindle::HyperCasual {

namespace {

// The framework's shared generator for group draws.
std::mt19937& SharedRandom() {
    // Seeded once, on the first draw, and then shared by all later draws. The generator keeps no
    // lock, so draws must stay on one thread.
    static std::mt19937 random(std::random_device{}());
    return random;
}

}  // namespace

// Needs a save record, since both the draw and the flag write through saveData. The groups, and
// the flag that marks them as drawn, go to the store in a single save after the last entry.
void SystemService::InitializeAbTests(const std::vector<AbTestEntry>& entries) {
    for (const AbTestEntry& entry : entries) InitializeAbTest(&entry);
    saveData->testGroupAssigned = true;
    Save();
}

void SystemService::InitializeAbTest(const AbTestEntry* entry) {
    if (!entry) return;
    // An entry without values is logged and gets no slot of its own here. Returning now also keeps
    // values.size() - 1 below from wrapping around.
    if (entry->values.empty()) {
        Engine::Log::Error(fmt::format("SystemService.InitializeAbTest(): Entry has no value. index={} prefix={}", entry->index,
                                       entry->prefix));
        return;
    }
    auto& list = saveData->testGroupValues;
    while (static_cast<int>(list.size()) < entry->index) list.emplace_back();
    std::uniform_int_distribution<size_t> pick(0, entry->values.size() - 1);
    // The prefix is stored with the value, for example "speed_fast", so that a getter can tell
    // whether a slot still belongs to the test it asks about.
    list.push_back(entry->prefix + "_" + entry->values[pick(SharedRandom())]);
}

// Needs the wrapper to exist already. It is initialized before the user properties are handed
// over, and without a save record an empty list is sent.
void SystemService::InitializeFirebase(bool isInChina) {
    firebase->Initialize(false, isInChina);
    std::vector<std::pair<std::string, std::string>> pairs;
    if (saveData) {
        const auto& list = saveData->testGroupValues;
        pairs.reserve(list.size());
        // The property name carries the slot number, so slot 2 is reported as "test_group_2".
        // Padded slots are sent too, with an empty value.
        for (size_t i = 0; i < list.size(); ++i) pairs.emplace_back("test_group_" + std::to_string(i), list[i]);
    }
    firebase->SetUserProperty(std::move(pairs));
}

std::optional<std::string> SystemService::GetTestGroupRawValue(int index) const {
    if (!saveData || index < 0 || index >= static_cast<int>(saveData->testGroupValues.size())) return std::nullopt;
    return saveData->testGroupValues[static_cast<size_t>(index)];
}

namespace {

// The drawn value after "<prefix>_", or none.
std::optional<std::string> DrawnValue(const std::optional<std::string>& raw, std::string_view prefix) {
    if (!raw) return std::nullopt;
    const std::string head = std::string(prefix) + "_";
    // Prefix "speed" turns "speed_fast" into "fast" but rejects "speed2_fast". A padded empty slot
    // never matches, because the head holds at least the underscore.
    if (raw->compare(0, head.size(), head) != 0) return std::nullopt;
    return raw->substr(head.size());
}

}  // namespace

std::string SystemService::GetTestGroupStringValue(int index, std::string_view prefix, std::string defaultValue) const {
    auto value = DrawnValue(GetTestGroupRawValue(index), prefix);
    return value ? *value : defaultValue;
}

bool SystemService::GetTestGroupBoolValue(int index, std::string_view prefix, bool defaultValue) const {
    auto value = DrawnValue(GetTestGroupRawValue(index), prefix);
    // The stored text "speed_" leaves an empty value. The string getter returns it as it is, while
    // the bool, int and float getters fall back to the default.
    if (!value || value->empty()) return defaultValue;
    std::string lower = *value;
    // Case is ignored, so "On" and "OFF" count, while other text such as "1" gives the default.
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "on") return true;
    if (lower == "off") return false;
    return defaultValue;
}

int SystemService::GetTestGroupIntValue(int index, std::string_view prefix, int defaultValue) const {
    auto value = DrawnValue(GetTestGroupRawValue(index), prefix);
    if (!value || value->empty()) return defaultValue;
    auto parsed = Engine::Application::Current().DeviceCulture().ParseInt(*value);
    // Text that does not parse as a whole number gives the default instead of an error.
    return parsed ? *parsed : defaultValue;
}

float SystemService::GetTestGroupFloatValue(int index, std::string_view prefix, float defaultValue) const {
    auto value = DrawnValue(GetTestGroupRawValue(index), prefix);
    if (!value || value->empty()) return defaultValue;
    auto parsed = Engine::Application::Current().DeviceCulture().ParseDouble(*value);
    return parsed ? static_cast<float>(*parsed) : defaultValue;
}

std::string SystemService::GetTestGroupStringValue(const AbTestEntry* entry, std::string defaultValue) const {
    // The default is moved only in the branch that has an entry, so it is still intact when there
    // is none.
    return entry ? GetTestGroupStringValue(entry->index, entry->prefix, std::move(defaultValue)) : defaultValue;
}
bool SystemService::GetTestGroupBoolValue(const AbTestEntry* entry, bool defaultValue) const {
    return entry ? GetTestGroupBoolValue(entry->index, entry->prefix, defaultValue) : defaultValue;
}
int SystemService::GetTestGroupIntValue(const AbTestEntry* entry, int defaultValue) const {
    return entry ? GetTestGroupIntValue(entry->index, entry->prefix, defaultValue) : defaultValue;
}
float SystemService::GetTestGroupFloatValue(const AbTestEntry* entry, float defaultValue) const {
    return entry ? GetTestGroupFloatValue(entry->index, entry->prefix, defaultValue) : defaultValue;
}

}  // namespace Brindle::HyperCasual
