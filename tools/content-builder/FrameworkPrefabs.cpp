/*
 * Builds three interface hierarchies in memory and has each saved as a template, then does the
 * same with a window that NoConnectionWindow builds itself. Each builder here makes a detached
 * root that fills its parent, adds the component that will run it, then creates the widgets and
 * stores their addresses in that component's fields. Those links must be set before WriteTemplate
 * gets the root, since the template is written from the finished hierarchy. The debug menu is laid
 * out by fixed distances from its top edge, the dialog by fractions of its window.
 */
#include "FrameworkPrefabs.h"

#include "hypercasual/GdprDialog.h"
#include "hypercasual/NoConnectionWindow.h"
#include "hypercasual/debug/DebugMenuBase.h"
#include "hypercasual/debug/FpsView.h"

#include "engine/core/HierarchyFile.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/ui/Toggle.h"

#include "sdk/common/SdkUi.h"
#include "tools/content-builder/Authoring.h"

using namespace Engine;
using namespace Brindle::HyperCasual;
namespace fs = std::filesystem;
namespace Ui = Sdk::Ui;
using Tanglet::Content::WriteTemplate;

namespace {

const Color kWhite{1, 1, 1, 1};
const Color kInk{0.1f, 0.1f, 0.12f, 1};
const Color kAccent{0.95f, 0.45f, 0.2f, 1};
const Color kBlue{0.13f, 0.36f, 0.62f, 1};

// Places a rectangle by its anchors alone, as fractions of the parent. Callers that need a fixed
// height or a margin change the size and position afterwards, as TopRow does.
UI::RectTransform& Rect(Transform& parent, const char* name, Vector2 min, Vector2 max) {
    return Ui::MakeRect(parent, name, min, max, 0, true);
}

// The anchors span the whole parent and the size delta adds nothing to that span, so the root
// takes the size of whatever it is later placed under.
GameObject* NewRoot(const char* name) {
    GameObject* root = HierarchyFile::NewDetached(name, nullptr);
    auto& r = root->AddComponent<UI::RectTransform>();
    r.SetAnchorMin({0, 0});
    r.SetAnchorMax({1, 1});
    r.SetSizeDelta({0, 0});
    return root;
}

UI::Button& TextButton(Transform& parent, const char* name, Vector2 min, Vector2 max, const char* caption, Color fill) {
    auto& rect = Rect(parent, name, min, max);
    return Ui::AddButton(rect, fill, caption, 44, kWhite);
}

// A full-width row of the debug menu's panel, `top` canvas units below the
// panel's top edge and `height` high, with the panel's side margins.
UI::RectTransform& TopRow(Transform& panel, const char* name, float top, float height) {
    auto& rect = Rect(panel, name, {0, 1}, {1, 1});
    // Both anchors lie on the panel's top edge, so the size delta's y is the row's real height.
    // The pivot on the row's own top edge makes -top the distance to that edge, not to the row's
    // centre.
    rect.SetPivot({0.5f, 1});
    rect.SetSizeDelta({-2 * DebugMenuBase::kSideMargin, height});
    rect.SetAnchoredPosition({0, -top});
    return rect;
}

// The menu is one column of fixed-height rows from the top of its panel
// (which the menu keeps inside the safe area and above the banner), the
// switch list takes what is left above the Close button and pages through
// the switches when they do not all fit.
GameObject* BuildDebugMenu() {
    using M = DebugMenuBase;
    GameObject* root = NewRoot("DebugMenu");
    auto& menu = root->AddComponent<DebugMenuBase>();
    auto& visible = Rect(root->GetTransform(), "VisibleRoot", {0, 0}, {1, 1});
    Ui::AddImage(visible, Color{0.05f, 0.06f, 0.08f, 0.96f});  // takes the presses meant for the game below
    // The menu component sits on the root and points at this child, so the child can be switched
    // off without deactivating the object that carries the menu.
    menu.visibleRoot = &visible.GetGameObject();
    auto& panel = Rect(visible.GetTransform(), "Panel", {0, 0}, {1, 1});
    menu.panel = &panel;
    Transform& v = panel.GetTransform();

    // The offsets of the rows are written by hand and must be kept in step: the title covers 20 to
    // 96, the versions 104 to 228, the resolution 232 to 276 and the test groups 282 to 510. A
    // taller row means moving all rows below it and the top of the switch list.
    Ui::AddText(TopRow(v, "Title", 20, 76), "Debug Menu", 56, kWhite);
    menu.versionsText = &Ui::AddText(TopRow(v, "Versions", 104, 124), "", 32, kWhite, TextAlignment::UpperLeft);
    menu.resolutionText = &Ui::AddText(TopRow(v, "Resolution", 232, 44), "", 32, kWhite, TextAlignment::UpperLeft);
    menu.testGroupText =
        &Ui::AddText(TopRow(v, "TestGroups", 282, 228), "", 30, Color{0.8f, 0.9f, 1, 1}, TextAlignment::UpperLeft);

    // The frame-time overlay switch: a check box and its label, the whole row toggles.
    auto& fpsRow = TopRow(v, "FpsToggle", 518, M::kSwitchRowHeight - M::kSwitchRowGap);
    Ui::AddImage(fpsRow, Color{1, 1, 1, 0.08f});
    auto& toggle = fpsRow.GetGameObject().AddComponent<UI::Toggle>();
    auto& box = Ui::MakeBox(fpsRow.GetTransform(), "Box", {0, 0.5f}, {56, 56}, {48, 0}, true);
    Ui::AddImage(box, Color{1, 1, 1, 0.9f}, false);
    auto& check = Ui::MakeBox(box.GetTransform(), "Check", {0.5f, 0.5f}, {36, 36}, {0, 0}, true);
    toggle.SetCheckGraphic(&Ui::AddImage(check, kAccent, false));
    // Stores the off state without raising the toggle's change event while the hierarchy is still
    // being built.
    toggle.SetIsOnWithoutNotify(false);
    auto& fpsLabel = Rect(fpsRow.GetTransform(), "Label", {0, 0}, {1, 1});
    // With a centred pivot, 112 units less width and a shift of 56 move the left edge in by 112
    // and leave the right edge in place, which clears the check box.
    fpsLabel.SetSizeDelta({-112, 0});
    fpsLabel.SetAnchoredPosition({56, 0});
    Ui::AddText(fpsLabel, "Frame-time overlay", M::kSwitchFontSize, kWhite, TextAlignment::MiddleLeft);
    menu.fpsToggle = &toggle;

    menu.mediationDebuggerButton = &Ui::AddButton(TopRow(v, "MediationDebugger", 608, 84), kBlue,
                                                  "Mediation Debugger", 40, kWhite);

    // The switch list's title with its page buttons on the right.
    auto& titleRow = TopRow(v, "SimulationTitle", 704, 64);
    auto& titleLabel = Rect(titleRow.GetTransform(), "Label", {0, 0}, {0.5f, 1});
    Ui::AddText(titleLabel, "SDK simulation", 40, kAccent, TextAlignment::MiddleLeft);
    // The page text and the two buttons share the right half of the row. Each button takes 0.165
    // of the width, with a gap of 0.02 between them.
    menu.switchesPageText = &Ui::AddText(Rect(titleRow.GetTransform(), "Page", {0.5f, 0}, {0.64f, 1}), "", 32,
                                         kWhite, TextAlignment::MiddleCenter);
    menu.switchesPreviousButton =
        &Ui::AddButton(Rect(titleRow.GetTransform(), "Previous", {0.65f, 0}, {0.815f, 1}), kBlue, "Prev", 34, kWhite);
    menu.switchesNextButton =
        &Ui::AddButton(Rect(titleRow.GetTransform(), "More", {0.835f, 0}, {1, 1}), kBlue, "More", 34, kWhite);

    auto& switches = Rect(v, "Switches", {0, 0}, {1, 1});
    // From below the title row down to above the Close button.
    const float top = 780, bottom = M::kCloseHeight + 2 * M::kCloseMargin;
    // The list stretches with the panel, so its two insets become one size change and one shift of
    // the centre. If bottom were 180, the height would shrink by 960 and the centre drop by 300:
    // the top edge then lies 480 + 300 = 780 below the panel's top, the bottom edge 480 - 300 =
    // 180 above its bottom.
    switches.SetSizeDelta({-2 * M::kSideMargin, -(top + bottom)});
    switches.SetAnchoredPosition({0, (bottom - top) / 2});
    menu.switchesRoot = &switches;

    auto& close = Ui::MakeBox(v, "Close", {0.5f, 0}, {440, M::kCloseHeight}, {0, M::kCloseMargin + M::kCloseHeight / 2},
                              true);
    menu.closeButton = &Ui::AddButton(close, kAccent, "Close", 44, kWhite);
    return root;
}

GameObject* BuildFpsView() {
    GameObject* root = NewRoot("FpsView");
    auto& view = root->AddComponent<FpsView>();
    auto& box = Ui::MakeBox(root->GetTransform(), "Text", {0, 1}, {440, 170}, {250, -120}, true);
    auto& text = Ui::AddText(box, "", 38, Color{0.45f, 1, 0.45f, 1}, TextAlignment::UpperLeft);
    // The template stores the text disabled, so nothing is drawn until the text is enabled. The
    // view sits on the root and is not affected.
    text.SetEnabled(false);
    view.text = &text;
    return root;
}

GameObject* BuildGdprDialog() {
    GameObject* root = NewRoot("GdprDialog");
    auto& dialog = root->AddComponent<GdprDialog>();
    auto& black = Rect(root->GetTransform(), "BlackScreen", {0, 0}, {1, 1});
    // Made before the window, so that the window is drawn over it.
    dialog.blackScreen = &Ui::AddImage(black, Color{0, 0, 0, 0.7f});
    auto& window = Rect(root->GetTransform(), "Window", {0.07f, 0.3f}, {0.93f, 0.7f});
    Ui::AddImage(window, kWhite);
    Transform& w = window.GetTransform();
    Ui::AddText(Rect(w, "Title", {0.06f, 0.82f}, {0.94f, 0.95f}), "Your privacy", 56, kInk);
    dialog.messageText = &Ui::AddText(
        Rect(w, "Message", {0.07f, 0.34f}, {0.93f, 0.8f}),
        "${APP_NAME} and its advertising partners use your device's advertising identifier to show ads that "
        "suit you and to measure how they perform. Accept to go on playing.",
        38, kInk, TextAlignment::UpperLeft);
    dialog.acceptButton = &TextButton(w, "Accept", {0.2f, 0.17f}, {0.8f, 0.3f}, "Accept", kAccent);
    auto& policy = Rect(w, "PrivacyPolicy", {0.25f, 0.04f}, {0.75f, 0.14f});
    // The fill has zero alpha, so the button shows as a plain text link.
    dialog.privacyPolicyButton = &Ui::AddButton(policy, Color{1, 1, 1, 0}, "Privacy policy", 36, kBlue);
    return root;
}

}  // namespace

bool WriteFrameworkPrefabs(const fs::path& assets) {
    // Results are joined with &= and not &&, so a failed write does not keep the later templates
    // from being built and written. The return value is true when all four succeed.
    bool ok = WriteTemplate(BuildDebugMenu(), assets, "Brindle/Prefabs/DebugMenu");
    ok &= WriteTemplate(BuildFpsView(), assets, FpsView::kTemplate);
    ok &= WriteTemplate(BuildGdprDialog(), assets, GdprDialog::kTemplate);
    ok &= WriteTemplate(&NoConnectionWindow::Build(nullptr, true).GetGameObject(), assets, std::string(NoConnectionWindow::kTemplate));
    return ok;
}
