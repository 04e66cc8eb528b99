/*
 * Runs the in-game debug panel: version and resolution texts, test groups, an FPS toggle and a
 * paged list of switches. ManualStart wires the controls, builds one row per registered switch and
 * leaves the panel hidden. Each Show then fits the panel to the screen, rereads the switch states
 * and lays out the current page. The page layout depends on the row count that fitting computes,
 * so fitting has to come first. Rows are matched to DebugSwitches::All() by index, so that list
 * must keep its order after the rows are built.
 */
#include "hypercasual/debug/DebugMenuBase.h"

#include "hypercasual/SystemService.h"
#include "hypercasual/debug/DebugSwitches.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/Application.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/ui/Image.h"

#include <algorithm>

#include "sdk/common/SdkUi.h"

#include <fmt/format.h>

namespace Brindle::HyperCasual {

TANGLET_REGISTER_COMPONENT(DebugMenuBase)

namespace {
// The label and version of the engine line in the version text.
constexpr const char* kEngineLabel = "engine:";
constexpr const char* kEngineVersion = "Tanglet engine 0.1.0";
}  // namespace

// Meant to run once per menu, since a second call would add every listener again. The listeners
// capture the bare this pointer, so the controls must not fire after the menu is destroyed.
void DebugMenuBase::ManualStart(SystemService& service) {
    systemService = &service;
    if (auto* t = fpsToggle.Get()) {
        // Set silently, so that the initial state does not reach any value listener.
        t->SetIsOnWithoutNotify(false);
        t->OnValueChanged().AddListener([this](bool on) { OnToggleFpsView(on); });
    }
    if (auto* b = mediationDebuggerButton.Get()) b->OnClick().AddListener([this] { OnClickMediationDebugger(); });
    if (auto* b = closeButton.Get()) b->OnClick().AddListener([this] { OnClickClose(); });
    // The page is read at the moment of the click, and ShowSwitchPage clamps the result, so
    // stepping past either end is harmless.
    if (auto* b = switchesPreviousButton.Get()) b->OnClick().AddListener([this] { ShowSwitchPage(page - 1); });
    if (auto* b = switchesNextButton.Get()) b->OnClick().AddListener([this] { ShowSwitchPage(page + 1); });
    if (auto* text = testGroupText.Get()) {
        std::string lines;
        // Indexes 0 to 5 are listed, and a group with no stored value shows as an empty entry. The
        // text is filled only here, so groups changed later do not appear.
        for (int i = 0; i < 6; ++i) lines += fmt::format("{}: {}\n", i, service.GetTestGroupRawValue(i).value_or(""));
        text->SetText(std::move(lines));
    }
    BuildSwitches();
    Hide();
}

void DebugMenuBase::Show() {
    if (auto* root = visibleRoot.Get()) root->SetActive(true);
    FitPanel();
    if (auto* text = versionsText.Get()) {
        std::string build;
        // When the build resource cannot be loaded, the build line stays empty and the rest of the
        // text still appears.
        if (auto asset = Engine::Resources::Load<Engine::TextAsset>(kBuildVersionResource)) build = asset->Text();
        const auto& app = Engine::Application::Current();
        text->SetText(fmt::format("app: {}\nbuild: {}\n{} {}", app.Version(), build, kEngineLabel, kEngineVersion));
    }
    RefreshSwitches();
    ShowSwitchPage(page);
    RefreshResolutionText();
}

// Anchors are fractions of the screen: on a height of 2000 with a safe area from 100 to 1900 they
// are 0.05 and 0.95. The row count adds one gap to the list height because the last row needs none
// below it: 490 high with a pitch of 100 and a gap of 10 gives (490 + 10) / 100 = 5. At least one
// row is kept, so the page division never gets a zero from here.
void DebugMenuBase::FitPanel() {
    Engine::UI::RectTransform* p = panel.Get();
    const float width = static_cast<float>(Engine::Screen::Width());
    const float height = static_cast<float>(Engine::Screen::Height());
    if (!p || width <= 0 || height <= 0) return;
    const Engine::Rect safe = Engine::Screen::SafeArea();
    p->SetAnchorMin({safe.x / width, safe.y / height});
    p->SetAnchorMax({(safe.x + safe.width) / width, (safe.y + safe.height) / height});
    p->SetPivot({0.5f, 0.5f});
    // Shrinking the height by the clearance and raising the centre by half of it lifts the bottom
    // edge by the full clearance while the top edge stays. With 100, the centre rises 50 and the
    // bottom edge 100.
    p->SetSizeDelta({0, -kBannerClearance});
    p->SetAnchoredPosition({0, kBannerClearance / 2});
    // As many whole rows as the list's rectangle holds at this screen.
    if (Engine::UI::RectTransform* list = switchesRoot.Get())
        rowsPerPage = std::max(1, static_cast<int>((list->GetRect().height + kSwitchRowGap) / kSwitchRowHeight));
}

int DebugMenuBase::SwitchPageCount() const {
    const int rows = static_cast<int>(switchToggles.size());
    // Rounds up: 11 rows at 5 per page give (11 + 4) / 5 = 3 pages. An empty list still counts as
    // one page, which keeps the clamp range in ShowSwitchPage valid.
    return std::max(1, (rows + rowsPerPage - 1) / rowsPerPage);
}

void DebugMenuBase::ShowSwitchPage(int index) {
    const int pages = SwitchPageCount();
    // The clamp also covers a remembered page that no longer exists because more rows now fit on
    // each page.
    page = std::clamp(index, 0, pages - 1);
    for (size_t i = 0; i < switchToggles.size(); ++i) {
        Engine::UI::Toggle* toggle = switchToggles[i].Get();
        if (!toggle) continue;
        // Position within the page: with 5 rows per page, index 7 is row 2 on page 1, while on
        // page 0 it is row 7 and hidden. A destroyed toggle is skipped but keeps its slot.
        const int row = static_cast<int>(i) - page * rowsPerPage;
        const bool shown = row >= 0 && row < rowsPerPage;
        toggle->GetGameObject().SetActive(shown);
        if (auto* rect = toggle->GetGameObject().GetComponent<Engine::UI::RectTransform>(); rect && shown)
            rect->SetAnchoredPosition({0, -static_cast<float>(row) * kSwitchRowHeight});
    }
    if (auto* text = switchesPageText.Get()) text->SetText(pages > 1 ? fmt::format("{}/{}", page + 1, pages) : "");
    if (auto* b = switchesPreviousButton.Get()) b->GetGameObject().SetActive(pages > 1);
    if (auto* b = switchesNextButton.Get()) b->GetGameObject().SetActive(pages > 1);
    if (auto* b = switchesPreviousButton.Get()) b->SetInteractable(page > 0);
    if (auto* b = switchesNextButton.Get()) b->SetInteractable(page + 1 < pages);
}

void DebugMenuBase::Hide() {
    if (auto* root = visibleRoot.Get()) root->SetActive(false);
}

// Looks only at the root's own active flag, so an inactive parent does not change the answer.
bool DebugMenuBase::Visible() const {
    auto* root = visibleRoot.Get();
    return root && root->ActiveSelf();
}

// The density shown is the physical one times the render scale, so 400 at a scale of 0.75 reads
// 300. It is written in the device's number format.
void DebugMenuBase::RefreshResolutionText() {
    auto* text = resolutionText.Get();
    if (!text || !systemService) return;
    text->SetText(fmt::format("{} x {} dpi={}", systemService->ScreenWidth(), systemService->ScreenHeight(),
                              Engine::Application::Current().DeviceCulture().FormatGeneral(
                                  systemService->physicalDpi * systemService->renderScale)));
}

void DebugMenuBase::Update() {
    // Polling every 64th frame picks up resolution changes made elsewhere without rebuilding the
    // text each frame.
    if (Engine::Time::FrameCount() % 64 == 0) RefreshResolutionText();
}

void DebugMenuBase::OnClickMediationDebugger() {
    if (systemService) systemService->ShowMediationDebugger();
    Engine::Log::Info("Show MediationDebugger");
}

void DebugMenuBase::OnClickClose() { Hide(); }

void DebugMenuBase::OnToggleFpsView(bool on) {
    if (systemService) systemService->SetEnableFpsView(on);
}

// Without a list root no rows are made, and the menu works with a single empty page.
void DebugMenuBase::BuildSwitches() {
    switchToggles.clear();
    Engine::UI::RectTransform* root = switchesRoot.Get();
    if (!root) return;
    const std::vector<DebugSwitch> switches = DebugSwitches::All();
    for (size_t i = 0; i < switches.size(); ++i) {
        // One row: a check box on the left, the label beside it; the whole row toggles.
        auto& row = Sdk::Ui::MakeRect(root->GetTransform(), "Switch", {0, 1}, {1, 1});
        // With the pivot on the top edge, a row hangs down from its y position, so row n sits at
        // minus n times the row height. ShowSwitchPage later replaces these positions with ones
        // counted per page.
        row.SetPivot({0.5f, 1});
        row.SetSizeDelta({0, kSwitchRowHeight - kSwitchRowGap});
        row.SetAnchoredPosition({0, -static_cast<float>(i) * kSwitchRowHeight});
        Sdk::Ui::AddImage(row, Engine::Color{1, 1, 1, 0.08f});
        auto& toggle = row.GetGameObject().AddComponent<Engine::UI::Toggle>();
        auto& box = Sdk::Ui::MakeBox(row.GetTransform(), "Box", {0, 0.5f}, {56, 56}, {48, 0});
        Sdk::Ui::AddImage(box, Engine::Color{1, 1, 1, 0.9f}, false);
        auto& check = Sdk::Ui::MakeBox(box.GetTransform(), "Check", {0.5f, 0.5f}, {36, 36});
        toggle.SetCheckGraphic(&Sdk::Ui::AddImage(check, Engine::Color{0.95f, 0.45f, 0.2f, 1}, false));
        auto& label = Sdk::Ui::MakeRect(row.GetTransform(), "Label", {0, 0}, {1, 1});
        // The label stretches with the row but is 112 narrower. With a centred pivot, the shift of
        // 56 puts all of that on the left, clear of the check box.
        label.SetSizeDelta({-112, 0});
        label.SetAnchoredPosition({56, 0});
        Sdk::Ui::AddText(label, switches[i].label, kSwitchFontSize, Engine::Color{1, 1, 1, 1},
                         Engine::TextAlignment::MiddleLeft);
        toggle.SetIsOnWithoutNotify(false);
        auto set = switches[i].set;
        // The setter and label are copied into the listener because the switches vector ends with
        // this method.
        toggle.OnValueChanged().AddListener([set, text = switches[i].label](bool on) {
            Engine::Log::Info("DebugMenu: {} {}", text, on ? "on" : "off");
            if (set) set(on);
        });
        switchToggles.push_back(&toggle);
    }
}

// Sets the toggles silently, so showing a state does not call its setter. A switch without a
// getter keeps what its toggle last showed, and the double bound covers lists of different length.
void DebugMenuBase::RefreshSwitches() {
    const std::vector<DebugSwitch> switches = DebugSwitches::All();
    for (size_t i = 0; i < switches.size() && i < switchToggles.size(); ++i)
        if (auto* t = switchToggles[i].Get(); t && switches[i].get) t->SetIsOnWithoutNotify(switches[i].get());
}

}  // namespace Brindle::HyperCasual
