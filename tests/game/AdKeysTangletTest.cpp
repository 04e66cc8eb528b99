/*
 * Asks the framework for its ad keys and checks that it gets the game's class, with values of the
 * expected lengths and a quiet log.
 */
#include "game/AdKeysTanglet.h"

#include "hypercasual/scalability/AdKeySettings.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

TEST(AdKeysTangletTest, TheFrameworkFindsTheGamesKeysWithTheShippedWellFormedValues) {
    Engine::Runtime runtime;
    // Capturing starts before the keys are made, so complaints from making them count too.
    Engine::LogCapture log;
    auto keys = Brindle::HyperCasual::AdKeys::Instantiate();
    // typeid of the dereferenced pointer gives the object's dynamic type, so falling back to
    // another key class fails here.
    ASSERT_EQ(typeid(*keys), typeid(Tanglet::AdKeysTanglet));
    EXPECT_EQ(keys->MaxSdkKey().size(), 86u);
    EXPECT_EQ(keys->AdjustAppToken().size(), 12u);
    EXPECT_EQ(keys->MaxInterstitialAdUnitId().size(), 16u);
    EXPECT_EQ(keys->MaxBannerAdUnitId().size(), 16u);
    // No rewarded ad and no attribution events of the game's own.
    EXPECT_TRUE(keys->MaxRewardedAdUnitId().empty());
    EXPECT_TRUE(keys->AdjustEngagementEventToken().empty());
    EXPECT_TRUE(keys->AdjustSessionStartEventToken().empty());
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning) + log.Count(Engine::LogLevel::Error), 0u);
    // The values are settings, never logged.
    for (const auto& e : log.Entries()) EXPECT_EQ(e.text.find(keys->MaxSdkKey()), std::string::npos);
}

}  // namespace
