// A few simulated minutes of the framework as the game drives it: levels of
// about 20 s, an interstitial offered once 30 s of play have passed since the
// last one, a player who closes every ad as soon as its close button shows
// (and clicks the first ad once), all on the real stand-ins. Checked through
// the JSON lines the stand-ins wrote.

#include "tests/hypercasual/AdTestSupport.h"
#include "tests/hypercasual/HubFixture.h"

#include "hypercasual/AdService.h"
#include "hypercasual/scalability/ScalabilityAdWrapper.h"

#include "sdk/mediation/MediationSdk.h"

#include "engine/core/Waits.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"

#include <fstream>
#include <map>

namespace {

using namespace HubTest;
using namespace Brindle::HyperCasual;
using Engine::Json;

std::vector<Json> ReadJournal(const std::filesystem::path& file) {
    std::vector<Json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    return lines;
}

std::vector<Json> Select(const std::vector<Json>& lines, const std::string& op, const std::string& name = {}) {
    std::vector<Json> out;
    for (const Json& l : lines)
        if (l["op"] == op && (name.empty() || l.value("name", "") == name)) out.push_back(l);
    return out;
}

// A parameter of a journaled event, by name.
Json ParamNamed(const Json& event, const std::string& name) {
    for (const Json& p : event["params"])
        if (p["name"] == name) return p;
    return nullptr;
}

struct FrameworkSoak : HubFixture {
    AdService* ads = nullptr;
    Sdk::Mediation::MediationSdk* mediation = nullptr;
    float interstitialTimer = 0;
    int levelsEnded = 0;
    int attempts = 0;
    int adFrames = 0;
    bool pressed = false;
    bool clickedOnce = false;
    Engine::Vector2 pressAt;

    std::string SimulatorText() const override {
        return R"({"seed": 7,
                   "analytics": {"dependencyCheckDelay": 0.3},
                   "mediation": {"initDelay": 0.5, "loadLatency": 1.0, "loadLatencyJitter": 0.5, "fillRate": 1,
                                 "closeDelay": 3, "bannerRefreshInterval": 30}})";
    }

    void SetUp() override {
        AdTest::TestKeys::Reset();
        HubFixture::SetUp();
        Engine::UI::UiSystem::Current().SetScreenSize({1080, 2340});
        hubObject->AddComponent<ScalabilityAdWrapper>();
        ads = &hubObject->AddComponent<AdService>();
        hub->adService = ads;
        mediation = &Sdk::Mediation::MediationSdk::Current();
    }

    // The game manager's part: level start, play, level end, the paced interstitial.
    Engine::Task Levels() {
        for (int level = 0;; ++level) {
            hub->OnLevelStart(true);
            co_await Engine::WaitForSeconds{18.0f + static_cast<float>(level % 3) * 2.0f};
            hub->OnLevelEnd(true, 0);
            ++levelsEnded;
            if (interstitialTimer >= 30) {
                ++attempts;
                co_await hub->CoShowInterstitial();
                hub->OnInterstitialAdEnd();
                if (hub->LastAdShown()) interstitialTimer = 0;
            }
        }
    }

    // The player's part: one click on the first ad, then the close button.
    void Player() {
        auto& events = Engine::UI::EventSystem::Current();
        if (pressed) {
            events.PointerUp(pressAt);
            pressed = false;
            return;
        }
        if (!mediation->AdOnScreen()) return;
        if (!clickedOnce) {
            if (auto card = mediation->AdCardRect()) {
                pressAt = card->Center();
                clickedOnce = true;
                events.PointerDown(pressAt);
                pressed = true;
            }
        } else if (auto close = mediation->AdCloseButtonRect()) {
            pressAt = close->Center();
            events.PointerDown(pressAt);
            pressed = true;
        }
    }
};

TEST_F(FrameworkSoak, ThreeMinutesOfLevelsWithInterstitialsShownAndClosed) {
    Frames(1);  // the wrapper starts the SDKs
    hub->ManualStart({AbTestEntry(0, "Data", {"1"})});
    hub->StartTask(Levels());
    const int frames = 3 * 60 * 60;
    for (int i = 0; i < frames; ++i) {
        if (hub->AdPlaying()) ++adFrames;
        else interstitialTimer += kStep;
        Player();
        Frames(1);
    }
    Sdk::Journal::FlushAll();
    const auto dir = folder.Path() / "data" / "sdk";
    const auto adsLines = ReadJournal(dir / "ads.jsonl");
    const auto analytics = ReadJournal(dir / "analytics.jsonl");
    const auto attribution = ReadJournal(dir / "attribution.jsonl");

    // Interstitials: shown, closed by the player, reported hidden, every one.
    const auto shown = Select(adsLines, "showInterstitial");
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(Select(adsLines, "adClosed").size(), shown.size());
    EXPECT_EQ(Select(adsLines, "onAdHidden").size(), shown.size());
    EXPECT_EQ(Select(adsLines, "adClicked").size(), 1u);
    EXPECT_EQ(hub->saveData->interstitialCount, attempts);

    // Analytics: one "br_ad_hidden" per close with its 7 parameters, the
    // revenue that came before the close, and the first ad's click.
    const auto hidden = Select(analytics, "logEvent", "br_ad_hidden");
    ASSERT_EQ(hidden.size(), shown.size());
    std::vector<std::string> names;
    for (const Json& p : hidden[0]["params"]) names.push_back(p["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"placement", "revenue", "click", "duration", "network", "creative", "play_time"}));
    EXPECT_EQ(ParamNamed(hidden[0], "click")["value"], 1);
    for (size_t i = 0; i < hidden.size(); ++i) {
        EXPECT_EQ(ParamNamed(hidden[i], "placement")["value"], "interstitial");
        EXPECT_GT(ParamNamed(hidden[i], "revenue")["value"].get<double>(), 0) << i;
        EXPECT_GE(ParamNamed(hidden[i], "duration")["value"].get<double>(), 3.0) << i;
        EXPECT_EQ(ParamNamed(hidden[i], "duration")["type"], "double");
    }
    int interstitialRevenues = 0;
    for (const Json& r : Select(analytics, "logEvent", "br_revenue"))
        interstitialRevenues += ParamNamed(r, "placement")["value"] == "interstitial";
    EXPECT_EQ(static_cast<size_t>(interstitialRevenues), shown.size());
    EXPECT_EQ(Select(analytics, "logEvent", "level_end").size(), static_cast<size_t>(levelsEnded));
    EXPECT_EQ(Select(analytics, "logEvent", "app_open").size(), 1u);
    EXPECT_EQ(Select(analytics, "setUserProperty").size(), 1u);

    // Every paid impression, of every format, reached the attribution stand-in.
    EXPECT_EQ(Select(attribution, "trackAdRevenue").size(), Select(adsLines, "onAdRevenuePaid").size());
    EXPECT_FALSE(Select(adsLines, "showBanner").empty());

    // Play time left out the seconds the ads were up.
    EXPECT_GT(adFrames, static_cast<int>(shown.size()) * 180);
    EXPECT_NEAR(hub->TotalPlayTime(), (frames + 1 - adFrames) * kStep, 0.1);
}

}  // namespace
