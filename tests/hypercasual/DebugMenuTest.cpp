/*
 * Drives the debug menu, the frame-rate overlay and the consent dialog through the hub, the way a
 * player would reach them. Controls are pressed by tapping the centre of their screen rectangle,
 * so layout and event routing are exercised along with the handlers. Tests that press something
 * open the view first, then run a frame before the first tap. Results are read back from the
 * fixture's shared hub, mediation SDK, application and captured log.
 */
#include "AdTestSupport.h"

#include "hypercasual/GdprDialog.h"
#include "hypercasual/debug/DebugMenuBase.h"
#include "hypercasual/debug/DebugSwitches.h"
#include "hypercasual/debug/FpsView.h"

#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/ui/Toggle.h"

#include "sdk/common/SdkUi.h"

namespace {

using namespace AdTest;

struct DebugMenuFixture : AdFixture {
    // A plain expectation is used because GoogleTest's fatal assertions only compile in functions
    // returning void.
    DebugMenuBase& OpenMenu() {
        hub->ShowDebugMenu();
        DebugMenuBase* menu = hub->debugMenu.Get();
        EXPECT_NE(menu, nullptr);
        return *menu;
    }
    // The fatal assertion leaves only this helper, so the calling test carries on after a failed
    // press.
    void Press(Engine::Component& c) {
        auto* rect = c.GetGameObject().GetComponent<Engine::UI::RectTransform>();
        ASSERT_NE(rect, nullptr);
        Tap(Sdk::Ui::ScreenRect(*rect).Center());
    }
};

TEST_F(DebugMenuFixture, TheMenuComesFromItsTemplateOnceAndShowsVersionsAndTestGroups) {
    DebugMenuBase& menu = OpenMenu();
    runtime().Frame(kStep);
    EXPECT_TRUE(menu.Visible());
    // A search from position 0 that must return 0 is a prefix test; whatever follows the build
    // line is left open and printed on failure.
    EXPECT_EQ(menu.versionsText->GetText().rfind("app: 0.1.0\nbuild: local\n", 0), 0u) << menu.versionsText->GetText();
    EXPECT_EQ(menu.testGroupText->GetText(), "0: \n1: \n2: \n3: \n4: \n5: \n");
    EXPECT_FALSE(menu.fpsToggle->IsOn());
    Press(*menu.closeButton);
    EXPECT_FALSE(menu.Visible());
    hub->ShowDebugMenu();
    // The same address after closing and reopening shows that the hub hides and reuses one
    // instance instead of building a second.
    EXPECT_EQ(hub->debugMenu.Get(), &menu);
    EXPECT_TRUE(menu.Visible());
}

TEST_F(DebugMenuFixture, TheFpsToggleShowsTheFrameTimeOverlayWhichSpikesPullDown) {
    hub->SetEnableFpsView(false);  // before it exists: nothing
    EXPECT_EQ(hub->fpsView.Get(), nullptr);
    DebugMenuBase& menu = OpenMenu();
    runtime().Frame(kStep);
    Press(*menu.fpsToggle);
    FpsView* view = hub->fpsView.Get();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->Shown());
    RunFrames(120);
    EXPECT_EQ(view->text->GetText().rfind("AVG: 60.0\nSPK: 60.0\n", 0), 0u) << view->text->GetText();
    // One frame of 0.5 s is 2 frames per second on its own, against the steady 60 before it.
    runtime().Frame(0.5f);
    runtime().Frame(kStep);
    const std::string text = view->text->GetText();
    // Skips the five characters of "AVG: "; stod stops at the line break, so the rest of the text
    // does no harm.
    const double avg = std::stod(text.substr(5));
    const double spike = std::stod(text.substr(text.find("SPK: ") + 5));
    // A ratio is compared because the average drops with the long frame too, only by less.
    EXPECT_LT(spike, avg / 2);
    Press(*menu.fpsToggle);
    EXPECT_FALSE(view->Shown());
}

TEST_F(DebugMenuFixture, TheSimulationSwitchesSetTheStandInsAndShowTheirState) {
    DebugMenuBase& menu = OpenMenu();
    runtime().Frame(kStep);
    const auto switches = DebugSwitches::All();
    // Toggles and switches are matched by index below, so both lists must have the same length.
    ASSERT_EQ(menu.SwitchToggles().size(), switches.size());
    // The list size stands for "not found"; the two assertions after the loop catch a label that
    // has changed before it is used as an index.
    size_t offline = switches.size(), display = switches.size();
    for (size_t i = 0; i < switches.size(); ++i) {
        if (switches[i].label == "Offline (no internet)") offline = i;
        if (switches[i].label == "Ad display fails") display = i;
    }
    ASSERT_LT(offline, switches.size());
    ASSERT_LT(display, switches.size());
    // The list pages when the switches do not all fit.
    menu.ShowSwitchPage(static_cast<int>(display) / menu.SwitchRowsPerPage());
    // A tap only lands on a row of the page in view. Integer division picks that page: with 8 rows
    // to a page, index 9 would be on page 1, counting from 0. The toggle list itself is still
    // indexed across all pages.
    Press(*menu.SwitchToggles()[display].Get());
    EXPECT_TRUE(sdk->Settings().displayFails);
    menu.ShowSwitchPage(static_cast<int>(offline) / menu.SwitchRowsPerPage());
    Press(*menu.SwitchToggles()[offline].Get());
    EXPECT_EQ(app.InternetReachability(), Engine::NetworkReachability::NotReachable);

    // Changed elsewhere: the menu shows it when it opens again.
    sdk->Settings().displayFails = false;
    menu.Hide();
    menu.Show();
    EXPECT_FALSE(menu.SwitchToggles()[display]->IsOn());
    // Only the display setting was changed behind the menu's back, so this one has to stay on.
    EXPECT_TRUE(menu.SwitchToggles()[offline]->IsOn());
}

TEST_F(DebugMenuFixture, TheMediationDebuggerButtonOpensTheSdksDebugger) {
    DebugMenuBase& menu = OpenMenu();
    runtime().Frame(kStep);
    Press(*menu.mediationDebuggerButton);
    EXPECT_TRUE(sdk->DebuggerVisible());
    EXPECT_TRUE(log.Contains("Show MediationDebugger"));
}

TEST_F(DebugMenuFixture, MissingTemplatesAreLoggedWithTheirResourceAndNothingOpens) {
    const auto root = Engine::Resources::Root();
    // Pointing the resource root at the temporary folder makes the template lookups fail. The real
    // root is put back before the checks, so later tests find their resources whatever happens
    // here.
    Engine::Resources::SetRoot(temp.Path());
    hub->ShowDebugMenu();
    hub->SetEnableFpsView(true);
    auto task = hub->StartTask(hub->CoShowGdprDialog());
    Engine::Resources::SetRoot(root);
    EXPECT_EQ(hub->debugMenu.Get(), nullptr);
    EXPECT_EQ(hub->fpsView.Get(), nullptr);
    // No frame has run since the task was started, so the coroutine must have ended inside
    // StartTask instead of waiting for an answer that cannot come.
    EXPECT_FALSE(runtime().Tasks().IsRunning(task));
    EXPECT_FALSE(sdk->HasUserConsent());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Brindle/Prefabs/DebugMenu"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Brindle/Prefabs/FpsView"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Brindle/Prefabs/GdprDialog"));
}

TEST_F(DebugMenuFixture, TheConsentDialogStopsTimeUntilAcceptedThenRecordsTheConsent) {
    // Hands the wrapper to the hub, which needs it to log the consent event. The fixture's pointer
    // is empty from here on, and its reset in TearDown does nothing.
    hub->firebase = std::move(firebase);
    Run(0.5f);  // analytics up
    auto task = hub->StartTask(hub->CoShowGdprDialog());
    runtime().Frame(kStep);
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
    // Looks under the services object first, then under each scene root, so the test does not
    // depend on where the dialog is attached.
    GdprDialog* dialog = services->GetComponentInChildren<GdprDialog>();
    if (!dialog) {
        for (auto* root : runtime().ActiveScene()->GetRootGameObjects())
            if (!dialog) dialog = root->template GetComponentInChildren<GdprDialog>();
    }
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog->messageText->GetText().find("Tanglet and its"), std::string::npos);
    EXPECT_TRUE(dialog->blackScreen->Enabled());
    Press(*dialog->acceptButton);
    Run(0.1f);
    EXPECT_FALSE(runtime().Tasks().IsRunning(task));
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
    EXPECT_TRUE(sdk->HasUserConsent());
    EXPECT_TRUE(log.Contains("OnClickGdprAccept"));
    EXPECT_TRUE(log.Contains("Accept Gdpr: True"));
    EXPECT_EQ(Events("br_gdpr_accept").size(), 1u);
}

}  // namespace
