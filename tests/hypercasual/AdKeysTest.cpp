/*
 * Checks how the ad keys class is found among registered types and how keys from a resource are
 * checked. Types are searched in the order of registration; the base class and the built-in class
 * are passed over, and the first one that can be made without arguments wins. Small classes of the
 * file's own stand in for the cases that the real keys classes cannot show.
 */
#include "AdTestSupport.h"

#include "hypercasual/scalability/AdKeySettings.h"
#include "hypercasual/scalability/AdKeysManual.h"
#include "hypercasual/scalability/DerivedTypes.h"

#include "engine/core/Resources.h"

namespace {

using namespace AdTest;

// A base of its own, to see the search when nothing (usable) derives from it.
struct Lonely {
    // The virtual destructor makes the class polymorphic, so that typeid on the returned object
    // gives its real type and not the base.
    virtual ~Lonely() = default;
};
struct Picky : Lonely {
    Picky() = default;
};
// Declaring this constructor leaves the class without a default one, so the search cannot create
// it.
struct NeedsArguments : Picky {
    explicit NeedsArguments(int) {}
};
struct Usable : Picky {};

// The order matters: NeedsArguments comes before Usable, so the search has to step over it. Each
// base is registered under itself as well and must not count as its own derivative.
BRINDLE_REGISTER_DERIVED_TYPE(Lonely, Lonely)
BRINDLE_REGISTER_DERIVED_TYPE(Picky, Picky)
BRINDLE_REGISTER_DERIVED_TYPE(Picky, NeedsArguments)
BRINDLE_REGISTER_DERIVED_TYPE(Picky, Usable)

TEST(AdKeysTest, TheFirstRegisteredGameClassIsTakenAndTheBuiltInOnesArePassedOver) {
    const auto& all = DerivedTypes<AdKeys>::All();
    ASSERT_GE(all.size(), 4u);
    EXPECT_EQ(all[0].name, "AdKeys");
    EXPECT_EQ(all[1].name, "AdKeysManual");
    auto keys = AdKeys::Instantiate();
    EXPECT_EQ(keys->MaxInterstitialAdUnitId(), TestKeys::interstitial);  // not LaterAdKeys, declared after it
    EXPECT_EQ(keys->AdjustAppToken(), "testapp0tokn");

    AdKeysManual manual("key", "inter", "rewarded", "banner");
    EXPECT_EQ(manual.MaxRewardedAdUnitId(), "rewarded");
    EXPECT_EQ(manual.AdjustAppToken(), "");
}

TEST(AdKeysTest, WithoutADerivedClassTheBaseIsMadeAndTheMissingClassIsLogged) {
    Engine::Log::SetEcho(false);
    Engine::LogCapture log;
    auto lonely = AdKeys::InstantiateDerivative<Lonely>("Lonely");
    EXPECT_EQ(typeid(*lonely), typeid(Lonely));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Lonely の派生クラスが見当たりません。"));
    // A class that needs arguments is passed over for the next one.
    auto picked = AdKeys::InstantiateDerivative<Picky>("Picky");
    EXPECT_EQ(typeid(*picked), typeid(Usable));
    Engine::Log::SetEcho(true);
}

TEST(AdKeySettingsTest, AMissingResourceGivesEmptyKeysAndAMalformedFieldIsNamedButNotShown) {
    Engine::Log::SetEcho(false);
    Engine::Runtime runtime;
    Engine::LogCapture log;
    auto missing = AdKeySettings::Load("Settings/NoSuchKeys");
    EXPECT_TRUE(missing->maxSdkKey.empty());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Settings/NoSuchKeys"));

    AdKeySettings s;
    // This key passes the check, so exactly two warnings are left for the two malformed fields.
    s.maxSdkKey = std::string(86, 'A');
    s.maxInterstitialAdUnitId = "0123456789ABCDEF";  // upper case is not what the vendor issues
    s.adjustAppToken = "short";
    log.Clear();
    EXPECT_FALSE(s.CheckForms("Settings/Hand"));
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 2u);
    EXPECT_TRUE(log.Contains("maxInterstitialAdUnitId"));
    EXPECT_TRUE(log.Contains("adjustAppToken"));
    // The log names the field but must not repeat its value, since keys do not belong in a log.
    EXPECT_FALSE(log.Contains("0123456789ABCDEF"));
    EXPECT_FALSE(log.Contains("short"));
    Engine::Log::SetEcho(true);
}

}  // namespace
