/*
 * Loads the ad key asset and compares some of its fields with fixed lengths and character sets.
 * Load always hands back an object, empty if the resource can't be loaded, and runs CheckForms on
 * what it did load. The check only warns: malformed values stay in the settings and reach the
 * caller unchanged.
 */
#include "hypercasual/scalability/AdKeySettings.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace Brindle::HyperCasual {

TANGLET_REGISTER_DATA_ASSET(AdKeySettings)

namespace {

// The length must match exactly and every character must pass the predicate, so one stray space or
// upper-case hex digit fails the value.
bool OfForm(const std::string& v, size_t length, bool (*allowed)(char)) {
    if (v.size() != length) return false;
    for (char c : v)
        if (!allowed(c)) return false;
    return true;
}
bool SdkKeyChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}
bool TokenChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool HexChar(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::shared_ptr<const AdKeySettings> AdKeySettings::Load(const std::string& resourcePath) {
    auto settings = Engine::Resources::Load<AdKeySettings>(resourcePath);
    if (!settings) {
        Engine::Log::Error("AdKeySettings: no ad key settings at resource '{}' (under {}); ads and attribution stay off",
                           resourcePath, Engine::Resources::Root().string());
        return std::make_shared<AdKeySettings>();
    }
    // The result is ignored here, because the warnings are the only effect wanted from the check.
    settings->CheckForms(resourcePath);
    return settings;
}

bool AdKeySettings::CheckForms(const std::string& resourcePath) const {
    bool ok = true;
    auto check = [&](const char* field, const std::string& value, size_t length, bool (*allowed)(char), const char* form) {
        // An empty field means an unused key, so it passes without a warning and doesn't affect
        // the result.
        if (value.empty() || OfForm(value, length, allowed)) return;
        ok = false;
        Engine::Log::Warning("AdKeySettings '{}': field '{}' is not of the expected form ({})", resourcePath, field, form);
    };
    check("maxSdkKey", maxSdkKey, 86, SdkKeyChar, "86 letters, digits, '-' or '_'");
    check("maxInterstitialAdUnitId", maxInterstitialAdUnitId, 16, HexChar, "16 lower-case hexadecimal digits");
    check("maxRewardedAdUnitId", maxRewardedAdUnitId, 16, HexChar, "16 lower-case hexadecimal digits");
    check("maxBannerAdUnitId", maxBannerAdUnitId, 16, HexChar, "16 lower-case hexadecimal digits");
    check("adjustAppToken", adjustAppToken, 12, TokenChar, "12 lower-case letters and digits");
    return ok;
}

}  // namespace Brindle::HyperCasual
