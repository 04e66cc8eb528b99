// The game as a player meets it, on the real scene "Main" with the real
// framework and SDK stand-ins: the hidden codes, the debug menu's layout and
// its network switch, the banner against every button on every device, the
// back key and F1, the emergency button over the ad, the sound during an
// ad, and the goal thumbnail on the first frame of play.

#include "engine/audio/AudioSource.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/Level.h"
#include "game/myroom/FurnitureButton.h"
#include "game/myroom/MyRoomManager.h"
#include "hypercasual/AdService.h"
#include "hypercasual/NoConnectionWindow.h"
#include "hypercasual/SoundManager.h"
#include "hypercasual/debug/DebugMenuBase.h"
#include "hypercasual/debug/DebugSwitches.h"
#include "hypercasual/debug/DeveloperOverlay.h"
#include "hypercasual/scalability/debug/HiddenCommand.h"
#include "sdk/mediation/AdCard.h"
#include "sdk/mediation/MediationSdk.h"
#include "tests/game/MainRunFixture.h"

#include <algorithm>

namespace Tanglet::Testing {
namespace {

using Brindle::HyperCasual::DebugMenuBase;
using Engine::GameObject;
using Engine::Rect;
using Engine::Vector2;
using Sdk::Mediation::MediationSdk;
using State = GameManager::State;

constexpr const char* kDebugMenuCode = "1379";
constexpr const char* kMediationDebuggerCode = "9731";
const char* const kDevices[] = {"phone", "phone-notch", "phone-tall", "phone-small", "tablet"};

template <class T>
std::vector<T*> AllIn(Engine::Scene* scene, bool includeInactive = false) {
    std::vector<T*> out;
    if (!scene) return out;
    for (GameObject* root : scene->GetRootGameObjects())
        for (T* c : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(c);
    return out;
}

Rect ScreenRectOf(Engine::Component& c) {
    auto* rect = c.GetGameObject().GetComponent<Engine::UI::RectTransform>();
    return rect ? Sdk::Ui::ScreenRect(*rect) : Rect{};
}

// The banner's own parts (made at run time in the active scene).
bool InBanner(Engine::Component& c) {
    const Engine::Transform* t = &c.GetTransform();
    while (t->Parent()) t = t->Parent();
    return t->GetGameObject().Name() == "Banner";
}

std::string Where(const Rect& r) { return fmt::format("({:.0f}, {:.0f}) {:.0f} x {:.0f}", r.x, r.y, r.width, r.height); }

class PlayedMain : public MainRun {
protected:
    DebugMenuBase* Menu() const { return hub ? hub->debugMenu.Get() : nullptr; }
    bool MenuShown() const { return Menu() && Menu()->Visible(); }

    // The stored progress of a player who has cleared four levels: the fifth
    // (index 4, whose result offers My Room) on stage, gems for furniture.
    static void Returning(int gems) {
        PlayData record;
        record.gemAmount = gems;
        record.completedLevelIndex = 3;
        ASSERT_TRUE(record.Save());
        Engine::PreferenceStore::Current().SetInt(GameManager::_prefsKeyLevelIndex, 4);
    }
    void ToResult() {
        gm->OnLevelComplete();
        ASSERT_TRUE(RunUntil([&] { return gm->GetState() == State::Result; }, 4.0f));
    }
    MyRoomManager* ToMyRoom() {
        ToResult();
        Engine::UI::Button* button = gm->MyRoomButton();
        EXPECT_TRUE(button && button->IsActiveAndEnabled());
        if (!button) return nullptr;
        TapCentre(*button->GetGameObject().GetComponent<Engine::UI::RectTransform>());
        EXPECT_TRUE(RunUntil(
            [&] { return gm->MyRoom() && gm->MyRoom()->GetState() == MyRoomManager::State::Viewing; }, 4.0f));
        return gm->MyRoom();
    }
    bool WaitForBanner() {
        return RunUntil([] { return MediationSdk::Current().BannerVisible(); }, 12.0f);
    }
    // Presses the menu's switch with that label, paging to it first.
    void PressSwitch(const std::string& label) {
        const auto switches = Brindle::HyperCasual::DebugSwitches::All();
        for (size_t i = 0; i < switches.size(); ++i) {
            if (switches[i].label != label) continue;
            while (Menu()->SwitchPage() < static_cast<int>(i) / Menu()->SwitchRowsPerPage())
                TapCentre(*Menu()->switchesNextButton->GetGameObject().GetComponent<Engine::UI::RectTransform>());
            Engine::UI::Toggle* toggle = Menu()->SwitchToggles()[i].Get();
            ASSERT_TRUE(toggle->IsActiveAndEnabled()) << label;
            TapCentre(*toggle->GetGameObject().GetComponent<Engine::UI::RectTransform>());
            return;
        }
        FAIL() << "no switch " << label;
    }
    void CloseMenu() { TapCentre(*Menu()->closeButton->GetGameObject().GetComponent<Engine::UI::RectTransform>()); }
    // Plays on to an interstitial: the clock past 30 s, the result, next.
    void ToInterstitial() {
        ASSERT_TRUE(RunUntil([&] { return hub->InterstitialReady(); }, 20.0f));
        gm->SetInterstitialTimer(31.0f);
        ToResult();
        TapCentre(*gm->ActiveNextButton()->GetGameObject().GetComponent<Engine::UI::RectTransform>());
        ASSERT_TRUE(RunUntil([] { return MediationSdk::Current().AdOnScreen(); }, 2.0f));
    }
};

// ---- the hidden codes --------------------------------------------------------------------

TEST_F(PlayedMain, EachHiddenCodeOpensItsOwnWindow) {
    Open();
    // The SDK is up (its start-up takes 1.5 s) and so the debugger may open.
    Seconds(2.0f);
    TapCode(kDebugMenuCode);
    ASSERT_TRUE(MenuShown());
    EXPECT_FALSE(MediationSdk::Current().DebuggerVisible());
    CloseMenu();
    EXPECT_FALSE(MenuShown());

    TapCode(kMediationDebuggerCode);
    Frames(2);
    EXPECT_TRUE(MediationSdk::Current().DebuggerVisible());
    EXPECT_FALSE(MenuShown());
    // The hub's command and the wrapper's are two objects with two codes.
    EXPECT_NE(hub->hiddenCommand.Get(), nullptr);
    int commands = 0;
    for (auto* c : AllIn<Brindle::HyperCasual::HiddenCommand>(scene)) {
        ++commands;
        EXPECT_TRUE(c->password == kDebugMenuCode || c->password == kMediationDebuggerCode) << c->password;
    }
    EXPECT_EQ(commands, 2);
}

// ---- the debug menu's layout -------------------------------------------------------------

class DebugMenuLayout : public PlayedMain, public ::testing::WithParamInterface<const char*> {};

TEST_P(DebugMenuLayout, EveryRowIsReadableInsideTheSafeAreaAndNothingUnderClose) {
    Open(GetParam());
    TapCode(kDebugMenuCode);
    ASSERT_TRUE(MenuShown());
    DebugMenuBase& menu = *Menu();
    const Rect safe = Engine::Screen::SafeArea();
    const float scale = static_cast<float>(Engine::Screen::Width()) / Sdk::Ui::kReferenceWidth;
    const Rect close = ScreenRectOf(*menu.closeButton);
    // The banner's strip stays clear: the panel ends above it.
    const float bannerTop = safe.y + DebugMenuBase::kBannerClearance * scale;
    EXPECT_GE(close.y, bannerTop - 0.5f) << Where(close);
    int rowsSeen = 0;
    for (int page = 0; page < menu.SwitchPageCount(); ++page) {
        menu.ShowSwitchPage(page);
        Frames(1);
        std::vector<Rect> rows;
        for (Engine::UI::Text* text : menu.visibleRoot->GetComponentsInChildren<Engine::UI::Text>()) {
            if (text->GetText().empty()) continue;
            const Rect r = ScreenRectOf(*text);
            const int lines = 1 + static_cast<int>(std::count(text->GetText().begin(), text->GetText().end(), '\n')) -
                              (text->GetText().back() == '\n' ? 1 : 0);
            SCOPED_TRACE(text->GetText() + " at " + Where(r));
            EXPECT_GE(r.height + 0.5f, lines * text->FontSize() * scale);
            EXPECT_TRUE(Inside(r, safe));
            EXPECT_GE(r.y, bannerTop - 0.5f);
        }
        for (const auto& t : menu.SwitchToggles())
            if (t && t->IsActiveAndEnabled()) {
                rows.push_back(ScreenRectOf(*t));
                ++rowsSeen;
            }
        rows.push_back(ScreenRectOf(*menu.fpsToggle));
        rows.push_back(ScreenRectOf(*menu.mediationDebuggerButton));
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_FALSE(Overlaps(rows[i], close)) << Where(rows[i]);
            EXPECT_TRUE(Inside(rows[i], safe)) << Where(rows[i]);
            for (size_t j = i + 1; j < rows.size(); ++j) EXPECT_FALSE(Overlaps(rows[i], rows[j])) << Where(rows[i]);
        }
    }
    // Paging shows every switch once.
    EXPECT_EQ(rowsSeen, static_cast<int>(menu.SwitchToggles().size()));
}

INSTANTIATE_TEST_SUITE_P(Devices, DebugMenuLayout, ::testing::ValuesIn(kDevices));

// ---- offline -------------------------------------------------------------------------------

TEST_F(PlayedMain, TheMenusNetworkSwitchBringsTheConnectionBackAndTheWindowGoes) {
    Open("phone", [] { Sdk::SetInternetReachable(false); });
    Seconds(31.0f);
    ToResult();
    TapCentre(*gm->ActiveNextButton()->GetGameObject().GetComponent<Engine::UI::RectTransform>());
    auto windows = AllIn<Brindle::HyperCasual::NoConnectionWindow>(scene, true);
    ASSERT_EQ(windows.size(), 1u);
    Brindle::HyperCasual::NoConnectionWindow& window = *windows[0];
    Frames(2);
    ASSERT_TRUE(window.Visible());
    EXPECT_EQ(gm->CurrentLevelIndex(), 0);  // held

    TapCode(kDebugMenuCode);
    ASSERT_TRUE(MenuShown());
    PressSwitch("Offline (no internet)");
    EXPECT_TRUE(Sdk::IsInternetReachable());
    CloseMenu();
    EXPECT_TRUE(RunUntil([&] { return !window.Visible(); }, 3.0f));
    EXPECT_TRUE(RunUntil([&] { return gm->CurrentLevelIndex() == 1 && gm->GetState() == State::Playing; }, 3.0f));
}

// ---- the banner ------------------------------------------------------------------------------

class BannerClear : public PlayedMain, public ::testing::WithParamInterface<const char*> {};

// Every button and every text of the game and of My Room lies clear of the
// banner, and the banner lies inside the safe area.
TEST_P(BannerClear, NothingToReadOrPressSitsUnderTheBanner) {
    Open(GetParam(), [] { Returning(500); });
    ASSERT_TRUE(WaitForBanner());
    const Rect banner = *MediationSdk::Current().BannerRect();
    EXPECT_TRUE(Inside(banner, Engine::Screen::SafeArea())) << Where(banner);

    auto check = [&](Engine::Scene* s, const char* when) {
        SCOPED_TRACE(when);
        int seen = 0;
        for (auto* button : AllIn<Engine::UI::Button>(s)) {
            if (InBanner(*button)) continue;
            const Rect r = ScreenRectOf(*button);
            EXPECT_FALSE(Overlaps(r, banner)) << button->GetGameObject().Name() << " at " << Where(r);
            ++seen;
        }
        for (auto* text : AllIn<Engine::UI::Text>(s)) {
            if (text->GetText().empty() || !text->IsActiveAndEnabled() || InBanner(*text)) continue;
            const Rect r = ScreenRectOf(*text);
            EXPECT_FALSE(Overlaps(r, banner)) << text->GetText() << " at " << Where(r);
        }
        EXPECT_GT(seen, 0);
    };
    check(scene, "playing");
    ToResult();
    check(scene, "result");
    MyRoomManager* room = ToMyRoom();
    ASSERT_NE(room, nullptr);
    check(Engine::SceneManager::GetSceneByName("MyRoom"), "my room");
    // The prices in particular.
    for (const auto& b : room->FurnitureButtons()) {
        if (b && b->IsActiveAndEnabled()) {
            EXPECT_FALSE(Overlaps(ScreenRectOf(*b), banner));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, BannerClear, ::testing::ValuesIn(kDevices));

// ---- the back key and F1 -----------------------------------------------------------------

TEST_F(PlayedMain, TheBackKeyClosesTheMenuThenMyRoomThenQuits) {
    Open("phone", [] { Returning(500); });
    MyRoomManager* room = ToMyRoom();
    ASSERT_NE(room, nullptr);
    TapCode(kDebugMenuCode);
    ASSERT_TRUE(MenuShown());

    PressKey(Engine::Key::Escape);
    EXPECT_FALSE(MenuShown());
    EXPECT_EQ(gm->GetState(), State::MyRoom);
    EXPECT_FALSE(app->IsQuitRequested());
    // The code's taps in the bottom corners bought a piece: the room closes
    // once its reveal is over.
    ASSERT_TRUE(RunUntil([&] { return room->GetState() == MyRoomManager::State::Viewing; }, 5.0f));

    PressKey(Engine::Key::Escape);
    EXPECT_EQ(gm->GetState(), State::Result);
    EXPECT_FALSE(app->IsQuitRequested());

    PressKey(Engine::Key::Escape);
    EXPECT_TRUE(app->IsQuitRequested());
    EXPECT_EQ(app->ExitCode(), 0);
}

TEST_F(PlayedMain, TheBackKeyWaitsForAPurchaseToBeRevealed) {
    Open("phone", [] { Returning(500); });
    MyRoomManager* room = ToMyRoom();
    ASSERT_NE(room, nullptr);
    FurnitureButton* offer = room->FurnitureButtons()[0].Get();
    TapCentre(*offer->GetComponent<Engine::UI::RectTransform>());
    ASSERT_EQ(room->GetState(), MyRoomManager::State::Unlocking);
    EXPECT_EQ(entry->OnBackKey(), Main::Back::Nothing);
    EXPECT_EQ(gm->GetState(), State::MyRoom);
    EXPECT_FALSE(app->IsQuitRequested());
}

TEST_F(PlayedMain, F1ShowsAndHidesTheDeveloperOverlay) {
    Open();
    auto overlays = AllIn<Brindle::HyperCasual::DeveloperOverlay>(scene);
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_FALSE(overlays[0]->Visible());
    PressKey(Engine::Key::F1);
    EXPECT_TRUE(overlays[0]->Visible());
    PressKey(Engine::Key::F1);
    EXPECT_FALSE(overlays[0]->Visible());
    EXPECT_FALSE(app->IsQuitRequested());
}

// ---- ads ------------------------------------------------------------------------------------

TEST_F(PlayedMain, TheEmergencyButtonLiesOverTheAdAndItsBackdrop) {
    Open("phone", [] { MediationSdk::Current().Settings().adNeverEnds = true; });
    ToInterstitial();
    ASSERT_TRUE(RunUntil([&] { return hub->adService->EmergencyNextButtonVisible(); }, 7.0f));
    Engine::UI::Button& next = *hub->adService->emergencyNextButton;
    // Drawn after the ad's canvas, so on top of it and its backdrop.
    Engine::UI::Canvas* buttonCanvas = next.GetGameObject().GetComponentInParent<Engine::UI::Canvas>();
    ASSERT_NE(buttonCanvas, nullptr);
    EXPECT_GT(buttonCanvas->SortingOrder(), Sdk::Mediation::AdCard::kSortingOrder);
    // A press at its centre reaches it, not the ad.
    const Rect r = ScreenRectOf(next);
    GameObject* hit = UiHit({r.x + r.width / 2, r.y + r.height / 2});
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == &next.GetGameObject() || hit->GetTransform().Parent() == &next.GetTransform()) << hit->Name();
    TapCentre(*next.GetGameObject().GetComponent<Engine::UI::RectTransform>());
    EXPECT_FALSE(hub->AdPlaying());
    EXPECT_TRUE(RunUntil([&] { return gm->CurrentLevelIndex() == 1; }, 2.0f));
}

TEST_F(PlayedMain, TheMusicGoesQuietWhileAnAdShowsAndComesBackAfter) {
    Open();
    Brindle::HyperCasual::SoundManager* sound = hub->SoundManager();
    ASSERT_NE(sound, nullptr);
    auto tuneGain = [&] {
        float gain = 0;
        for (int i = 0; i < 2; ++i)
            if (const Engine::AudioSource* s = sound->BgmChannel(i).Source(); s && s->IsPlaying())
                gain = std::max(gain, s->Volume());
        return gain;
    };
    // The tune fades in over 2 s.
    Seconds(3.0f);
    const float before = tuneGain();
    EXPECT_GT(before, 0.1f);
    ToInterstitial();
    ASSERT_TRUE(RunUntil([&] { return hub->AdPlaying(); }, 1.0f));
    Frames(2);
    EXPECT_LT(tuneGain(), before * 1e-3f);
    // The ad's close button, as a player presses it.
    ASSERT_TRUE(RunUntil([] { return MediationSdk::Current().AdCloseButtonRect().has_value(); }, 5.0f));
    Frames(1);
    const Rect close = *MediationSdk::Current().AdCloseButtonRect();
    Tap({close.x + close.width / 2, close.y + close.height / 2});
    ASSERT_TRUE(RunUntil([&] { return !hub->AdPlaying(); }, 2.0f));
    Frames(2);
    EXPECT_NEAR(tuneGain(), before, before * 0.01f);
}

// ---- the goal thumbnail ---------------------------------------------------------------------

TEST_F(PlayedMain, TheGoalIsOnTheThumbnailWithTheFirstFrameOfPlay) {
    Open();
    ASSERT_EQ(gm->GetState(), State::Playing);
    Engine::UI::RawImage* thumbnail = nullptr;
    for (auto* image : AllIn<Engine::UI::RawImage>(scene))
        if (image->GetGameObject().Name() == "Goal Image") thumbnail = image;
    ASSERT_NE(thumbnail, nullptr);
    ASSERT_NE(thumbnail->GetTexture2D(), nullptr);
    EXPECT_EQ(thumbnail->GetTexture2D()->Name(), gm->CurrentLevel()->GetGameObject().Name());
    // Not a blank box: the puppet's pixels are there.
    const auto& texture = *thumbnail->GetTexture2D();
    int opaque = 0;
    for (int y = 0; y < texture.Height(); y += 4)
        for (int x = 0; x < texture.Width(); x += 4) opaque += texture.GetPixel(x, y).a > 0.5f;
    EXPECT_GT(opaque, 10);
}


// ---- My Room's camera ------------------------------------------------------------------------

class RoomView : public PlayedMain, public ::testing::WithParamInterface<const char*> {};

// At both ends of the swing, at every device's shape, the room
// camera sees room only: nothing of its clear colour, which stands for the
// empty space beyond the walls, reaches the screen.
TEST_P(RoomView, TheSwingStaysInsideTheRoom) {
    Open(GetParam(), [] { Returning(500); });
    MyRoomManager* room = ToMyRoom();
    ASSERT_NE(room, nullptr);
    Engine::Camera* camera = room->Camera()->Camera();
    ASSERT_NE(camera, nullptr);
    const Engine::Color beyond{1.0f, 0.0f, 1.0f, 1.0f};
    camera->SetBackgroundColor(beyond);
    const float width = static_cast<float>(Engine::Screen::Width());
    // A drag across four widths turns past the limit, which holds it.
    for (const float toward : {-1.0f, 1.0f}) {
        const float y = Engine::Screen::Height() * 0.6f;
        room->OnPointerDown({width / 2, y, 0});
        room->OnDrag({width / 2 - toward * 4 * width, y, 0});
        room->OnPointerUp({width / 2 - toward * 4 * width, y, 0});
        EXPECT_NEAR(room->Camera()->RotationY(), 55.0f * toward, 0.01f);
        Engine::RenderSystem::Current().SetDrawingFrames(true);
        Frame();
        const Engine::Bitmap shot = Engine::RenderSystem::Current().CaptureScreen();
        Engine::RenderSystem::Current().SetDrawingFrames(false);
        ASSERT_FALSE(shot.Empty());
        int empty = 0;
        for (int py = 0; py < shot.Height(); py += 3)
            for (int px = 0; px < shot.Width(); px += 3) {
                const Engine::Rgba8 c = shot.GetPixel(px, py);
                empty += c.r > 250 && c.g < 5 && c.b > 250;
            }
        EXPECT_EQ(empty, 0) << "yaw " << room->Camera()->RotationY();
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, RoomView, ::testing::ValuesIn(kDevices));

}  // namespace
}  // namespace Tanglet::Testing
