// The player bot behind an ad that never reports its end: it closes the ad
// as a player would and, when the game stays held, presses the framework's
// emergency next button, so the run goes on to its last level.

#include "engine/core/Log.h"
#include "game/session/GameSession.h"
#include "sdk/common/Reachability.h"
#include "sdk/common/SimulatorSettings.h"
#include "tests/engine/core/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace Tanglet::Testing {
namespace {

namespace fs = std::filesystem;

TEST(AutoPlayerAds, TheBotGetsPastAnAdThatNeverEndsByItsEmergencyButton) {
    EngineTest::TempFolder folder{"tanglet-bot-ads"};
    const fs::path settings = folder.Path() / "never-ends.json";
    std::ofstream(settings) << R"({"mediation": {"adNeverEnds": true}})";
    GameSession::Settings s;
    s.headless = true;
    s.device = "phone-small";
    s.assets = TANGLET_TEST_ASSETS_DIR;
    s.dataDir = (folder.Path() / "data").string();
    fs::create_directories(s.dataDir);
    s.autoplay = true;
    // Enough levels for more than 30 s of play, so that interstitials come.
    s.levels = 12;
    s.configure = [settings] {
        Sdk::SimulatorSettings::UseFile(settings.string());
        Sdk::SetInternetReachable(true);
    };
    Engine::Log::SetEcho(false);
    const GameSession::Outcome o = GameSession::Play(s);
    Engine::Log::SetEcho(true);
    Sdk::SimulatorSettings::UseFile({});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.cleared.size(), 12u);
    std::ifstream journal(fs::path(s.dataDir) / "sdk" / "ads.jsonl");
    const std::string text{std::istreambuf_iterator<char>(journal), std::istreambuf_iterator<char>()};
    // At least one ad was closed without its end being reported.
    EXPECT_NE(text.find("\"hiddenNotReported\""), std::string::npos);
}

}  // namespace
}  // namespace Tanglet::Testing
