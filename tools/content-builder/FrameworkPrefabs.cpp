/*
 * Builds the framework's UI templates in memory and writes them under the assets folder. Three are
 * assembled here in the same way: a stretched root receives the component, child rectangles are
 * placed inside it, and the component's pointers are set to those children before the tree is
 * written. The no-connection window comes ready-made from its own class.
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

UI::RectTransform& Rect(Transform& parent, const char* name, Vector2 min, Vector2 max) {
    return Ui::MakeRect(parent, name, min, max, 0, true);
}

// Anchors in opposite corners with a zero size delta give the root exactly its parent's size,
// whatever the screen.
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

// The rows are stacked by hand in bands that must not overlap: the versions take 0.82 to 0.92, the
// resolution 0.78 to 0.815, the test groups 0.61 to 0.775, and so on down to Close. A new row
// needs room taken from its neighbours.
GameObject* BuildDebugMenu() {
    GameObject* root = NewRoot("DebugMenu");
    auto& menu = root->AddComponent<DebugMenuBase>();
    auto& visible = Rect(root->GetTransform(), "VisibleRoot", {0, 0}, {1, 1});
    Ui::AddImage(visible, Color{0.05f, 0.06f, 0.08f, 0.92f});  // takes the presses meant for the game below
    Transform& v = visible.GetTransform();
    // The component sits on the root, outside this object, so switching the panel off leaves the
    // menu's own object active.
    menu.visibleRoot = &visible.GetGameObject();

    Ui::AddText(Rect(v, "Title", {0.05f, 0.93f}, {0.95f, 0.98f}), "Debug Menu", 64, kWhite);
    menu.versionsText = &Ui::AddText(Rect(v, "Versions", {0.06f, 0.82f}, {0.94f, 0.92f}), "", 36, kWhite,
                                     TextAlignment::UpperLeft);
    menu.resolutionText = &Ui::AddText(Rect(v, "Resolution", {0.06f, 0.78f}, {0.94f, 0.815f}), "", 36, kWhite,
                                       TextAlignment::UpperLeft);
    menu.testGroupText = &Ui::AddText(Rect(v, "TestGroups", {0.06f, 0.61f}, {0.94f, 0.775f}), "", 34,
                                      Color{0.8f, 0.9f, 1, 1}, TextAlignment::UpperLeft);

    // The frame-time overlay switch: a check box and its label, the whole row toggles.
    auto& fpsRow = Rect(v, "FpsToggle", {0.06f, 0.555f}, {0.94f, 0.6f});
    Ui::AddImage(fpsRow, Color{1, 1, 1, 0.08f});
    auto& toggle = fpsRow.GetGameObject().AddComponent<UI::Toggle>();
    auto& box = Ui::MakeBox(fpsRow.GetTransform(), "Box", {0, 0.5f}, {60, 60}, {50, 0}, true);
    Ui::AddImage(box, Color{1, 1, 1, 0.9f}, false);
    auto& check = Ui::MakeBox(box.GetTransform(), "Check", {0.5f, 0.5f}, {40, 40}, {0, 0}, true);
    toggle.SetCheckGraphic(&Ui::AddImage(check, kAccent, false));
    toggle.SetIsOnWithoutNotify(false);
    auto& fpsLabel = Rect(fpsRow.GetTransform(), "Label", {0, 0}, {1, 1});
    // With a centred pivot, 120 units narrower and 60 to the right moves the left edge in by 120
    // and leaves the right edge where it was. That clears the check box, which is 60 wide and
    // centred 50 from the left, so it ends at 80.
    fpsLabel.SetSizeDelta({-120, 0});
    fpsLabel.SetAnchoredPosition({60, 0});
    Ui::AddText(fpsLabel, "Frame-time overlay", 40, kWhite, TextAlignment::MiddleLeft);
    menu.fpsToggle = &toggle;

    menu.mediationDebuggerButton =
        &TextButton(v, "MediationDebugger", {0.06f, 0.49f}, {0.94f, 0.54f}, "Mediation Debugger", kBlue);
    Ui::AddText(Rect(v, "SimulationTitle", {0.06f, 0.44f}, {0.94f, 0.475f}), "SDK simulation", 40, kAccent,
                TextAlignment::MiddleLeft);
    menu.switchesRoot = &Rect(v, "Switches", {0.06f, 0.09f}, {0.94f, 0.435f});
    menu.closeButton = &TextButton(v, "Close", {0.3f, 0.02f}, {0.7f, 0.07f}, "Close", kAccent);
    return root;
}

GameObject* BuildFpsView() {
    GameObject* root = NewRoot("FpsView");
    auto& view = root->AddComponent<FpsView>();
    // Hung from the top left corner: 440 wide and centred at 250, the box runs from 30 to 470
    // across, and from 35 to 205 below the top edge.
    auto& box = Ui::MakeBox(root->GetTransform(), "Text", {0, 1}, {440, 170}, {250, -120}, true);
    auto& text = Ui::AddText(box, "", 38, Color{0.45f, 1, 0.45f, 1}, TextAlignment::UpperLeft);
    // Stored disabled, so a fresh copy shows no text until something enables it.
    text.SetEnabled(false);
    view.text = &text;
    return root;
}

GameObject* BuildGdprDialog() {
    GameObject* root = NewRoot("GdprDialog");
    auto& dialog = root->AddComponent<GdprDialog>();
    // Made before the window, so that it is drawn behind it.
    auto& black = Rect(root->GetTransform(), "BlackScreen", {0, 0}, {1, 1});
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
    // The fill has zero alpha, so just the blue caption shows, like a link. TextButton would not
    // do here, as it fixes the caption at size 44 in white.
    dialog.privacyPolicyButton = &Ui::AddButton(policy, Color{1, 1, 1, 0}, "Privacy policy", 36, kBlue);
    return root;
}

}  // namespace

bool WriteFrameworkPrefabs(const fs::path& assets) {
    bool ok = WriteTemplate(BuildDebugMenu(), assets, "Brindle/Prefabs/DebugMenu");
    // Each template is attempted even if an earlier one failed. Where the class names its own
    // template path, that constant is used, so the file lands where the class expects it.
    ok &= WriteTemplate(BuildFpsView(), assets, FpsView::kTemplate);
    ok &= WriteTemplate(BuildGdprDialog(), assets, GdprDialog::kTemplate);
    ok &= WriteTemplate(&NoConnectionWindow::Build(nullptr, true).GetGameObject(), assets, std::string(NoConnectionWindow::kTemplate));
    return ok;
}
