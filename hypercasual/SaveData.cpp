/*
 * Turns stored JSON text into a record so that one bad member does not cost the others. FromText
 * parses the text, starts from a record that already holds the new-record values, and lets a
 * MemberReader overwrite each member found with a usable value. Text that does not parse, or is
 * not an object, gives no record and a reason in damage.
 */
#include "hypercasual/SaveData.h"
#include "engine/core/FieldTraits.h"

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Brindle::HyperCasual {

namespace {

using Engine::Json;

// Reads one member at a time: a member of the wrong type (or null) takes the
// value of a new record and is named in a warning; the others are kept.
class MemberReader {
public:
    MemberReader(const Json& record, const std::string& place) : object(record), where(place) {}

    void Bool(const char* name, bool& out) {
        if (const Json* v = Find(name)) {
            if (v->is_boolean()) out = v->get<bool>();
            else Wrong(name, *v, "a boolean", out ? "true" : "false");
        }
    }
    void Double(const char* name, double& out) {
        if (const Json* v = Find(name)) {
            if (v->is_number()) out = v->get<double>();
            else Wrong(name, *v, "a number", fmt::format("{}", out));
        }
    }
    void Float(const char* name, float& out) {
        if (const Json* v = Find(name)) {
            // The range is tested as a double, before the cast, because converting a value outside
            // a float's range is undefined: 1e39 is refused and out keeps its value.
            if (v->is_number() && std::fabs(v->get<double>()) <= double(std::numeric_limits<float>::max()))
                out = static_cast<float>(v->get<double>());
            else Wrong(name, *v, "a number within the range of a float", fmt::format("{}", out));
        }
    }
    void Int(const char* name, int32_t& out) {
        if (const Json* v = Find(name)) {
            constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
            // Unsigned comes first because is_number_integer is true for unsigned values too, and
            // 18446744073709551615 read as int64_t would turn into -1 and pass. 3000000000 fails
            // against 2147483647, and 2.0 is refused as a floating-point number.
            const bool fits = v->is_number_unsigned()  ? v->get<uint64_t>() <= uint64_t(hi)
                              : v->is_number_integer() ? v->get<int64_t>() >= lo && v->get<int64_t>() <= hi
                                                       : false;
            if (fits) out = static_cast<int32_t>(v->get<int64_t>());
            else Wrong(name, *v, "a 32-bit integer", std::to_string(out));
        }
    }
    void String(const char* name, std::string& out) {
        if (const Json* v = Find(name)) {
            if (v->is_string()) out = v->get<std::string>();
            else Wrong(name, *v, "a string", "\"" + Engine::JsonText::Excerpt(std::string_view(out)) + "\"");
        }
    }
    void Strings(const char* name, std::vector<std::string>& out) {
        if (const Json* v = Find(name)) {
            // All or nothing: ["a", 1] leaves out untouched, while an empty array is accepted and
            // clears it. Checking first keeps get from throwing on an element that is not a
            // string.
            const bool ok = v->is_array() && std::all_of(v->begin(), v->end(), [](const Json& s) { return s.is_string(); });
            if (ok) out = v->get<std::vector<std::string>>();
            else Wrong(name, *v, "an array of strings", out.empty() ? "[]" : "its default");
        }
    }

private:
    // Null here means the member is absent, which callers pass over without a warning; a JSON null
    // is found and reported.
    const Json* Find(const char* name) const {
        auto it = object.find(name);
        return it == object.end() ? nullptr : &*it;
    }
    void Wrong(const char* name, const Json& found, const char* expected, const std::string& fallback) const {
        Engine::Log::Warning("{}: member \"{}\" should be {}, found {}; it takes the value of a new record ({})", where,
                             name, expected, Engine::JsonText::Excerpt(found), fallback);
    }

    // Both are references, so the parsed object and the place name must outlive the reader.
    const Json& object;
    const std::string& where;
};

}  // namespace

// Replaces exact zeros only; negative values pass. The constructor runs this before FromText reads
// any member, so a zero read from the text stays until Verify is called again.
void SaveData::Verify(float defaultUrpDpi) {
    if (msaa == 0) msaa = 1;
    if (urpDpi == 0) urpDpi = defaultUrpDpi;
}

std::optional<SaveData> SaveData::FromText(std::string_view text, float defaultUrpDpi, const std::string& where,
                                           std::string& damage) {
    Json j;
    Engine::JsonTextError error;
    if (!Engine::JsonText::Parse(text, j, error)) {
        damage = "not valid JSON at " + error.Describe();
        return std::nullopt;
    }
    if (!j.is_object()) {
        damage = fmt::format("a JSON {}, not an object", j.type_name());
        return std::nullopt;
    }
    SaveData record(defaultUrpDpi);
    MemberReader r(j, where);
    r.Double("totalPlayTime", record.totalPlayTime);
    r.Bool("vibrationEnabled", record.vibrationEnabled);
    r.Bool("soundEnabled", record.soundEnabled);
    r.Bool("testGroupAssigned", record.testGroupAssigned);
    r.Bool("reviewRequested", record.reviewRequested);
    r.Strings("testGroupValues", record.testGroupValues);
    r.Float("urpDpi", record.urpDpi);
    r.Int("msaa", record.msaa);
    r.Int("interstitialCount", record.interstitialCount);
    r.Int("rewardedCount", record.rewardedCount);
    r.Int("bannerCount", record.bannerCount);
    r.String("firstOpenTime", record.firstOpenTime);
    return record;
}

}  // namespace Brindle::HyperCasual
