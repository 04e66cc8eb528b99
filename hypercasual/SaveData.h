#pragma once
// The framework's persistent record, stored as one JSON string in the
// preference store (SystemService::SaveDataKey). Members in this order.

#include "engine/core/TypeInfo.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

namespace Brindle::HyperCasual {

struct SaveData {
    double totalPlayTime = 0;  // seconds of play
    bool vibrationEnabled = true;
    bool soundEnabled = true;  // kept for the game; the framework does not read it
    bool testGroupAssigned = false;
    bool reviewRequested = false;
    std::vector<std::string> testGroupValues;  // "<prefix>_<value>" per test index
    float urpDpi = 0;                          // dots per inch to render at
    int32_t msaa = 1;                          // 1, 2 or 4
    int32_t interstitialCount = 0;             // interstitial attempts
    int32_t rewardedCount = 0;                 // rewarded attempts
    int32_t bannerCount = 0;                   // kept, never changed
    std::string firstOpenTime;                 // UTC creation time, in the device culture's general format

    SaveData() = default;
    explicit SaveData(float defaultUrpDpi) : urpDpi(defaultUrpDpi) { Verify(defaultUrpDpi); }

    // Repairs a record read back: msaa 0 becomes 1, urpDpi 0 the default.
    void Verify(float defaultUrpDpi);

    // The record in stored text, members missing from it as in a new record.
    // A member of the wrong type (or null) is logged as a warning naming it
    // and `where`, and takes its new-record value; the rest are kept. None,
    // with `damage` saying why, when the text is no JSON object.
    static std::optional<SaveData> FromText(std::string_view text, float defaultUrpDpi, const std::string& where,
                                            std::string& damage);

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        f("totalPlayTime", &SaveData::totalPlayTime);
        f("vibrationEnabled", &SaveData::vibrationEnabled);
        f("soundEnabled", &SaveData::soundEnabled);
        f("testGroupAssigned", &SaveData::testGroupAssigned);
        f("reviewRequested", &SaveData::reviewRequested);
        f("testGroupValues", &SaveData::testGroupValues);
        f("urpDpi", &SaveData::urpDpi);
        f("msaa", &SaveData::msaa);
        f("interstitialCount", &SaveData::interstitialCount);
        f("rewardedCount", &SaveData::rewardedCount);
        f("bannerCount", &SaveData::bannerCount);
        f("firstOpenTime", &SaveData::firstOpenTime);
    }
};

}  // namespace Brindle::HyperCasual
