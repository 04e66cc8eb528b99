/*
 * Eases an offline overlay in and out and tracks how long the network has been unreachable.
 * ManualUpdate moves animCurrent toward animGoal and adds up disconnection at each failed check;
 * TryShow compares that sum with the tolerance, and Show sets the goal to 1. A check that finds
 * the network sets the goal back to 0, and ApplyLook switches the objects off once the fade is
 * nearly done. The frame object's active flag is the shared record of visibility, which CoTryShow
 * waits on.
 */
#include "hypercasual/NoConnectionWindow.h"

#include "sdk/common/SdkUi.h"

#include "engine/core/Application.h"
#include "engine/core/HierarchyFile.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/Waits.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Brindle::HyperCasual {

TANGLET_REGISTER_COMPONENT(NoConnectionWindow)

using Engine::Color;
namespace Ui = Sdk::Ui;

NoConnectionWindow& NoConnectionWindow::Build(Engine::Transform* parent, bool detached) {
    Engine::GameObject* root = detached ? Engine::HierarchyFile::NewDetached("NoConnectionWindow", parent)
                                        : new Engine::GameObject("NoConnectionWindow", parent);
    auto& rect = root->AddComponent<Engine::UI::RectTransform>();
    // Anchors at the parent's corners with no extra size make the root fill the parent.
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({1, 1});
    rect.SetSizeDelta({0, 0});
    auto& window = root->AddComponent<NoConnectionWindow>();
    Engine::Transform& top = root->GetTransform();

    window.blackScreen = &Ui::AddImage(Ui::MakeRect(top, "BlackScreen", {0, 0}, {1, 1}, 0, detached), Color{0, 0, 0, 0});
    auto& frame = Ui::MakeRect(top, "Frame", {0.08f, 0.36f}, {0.92f, 0.64f}, 0, detached);
    Ui::AddImage(frame, Color{0.97f, 0.97f, 0.96f, 1});
    window.frameTransform = &frame.GetTransform();
    Engine::Transform& f = frame.GetTransform();
    auto& icon = Ui::MakeBox(f, "Icon", {0.5f, 0.74f}, {150, 150}, {0, 0}, detached);
    window.icon = &Ui::AddImage(icon, Color{0.2f, 0, 0, 1}, false);
    Ui::AddText(Ui::MakeRect(icon.GetTransform(), "Mark", {0, 0}, {1, 1}, 0, detached), "!", 110, Color{1, 1, 1, 1});
    // Left empty because Show picks the message by device language.
    window.text = &Ui::AddText(Ui::MakeRect(f, "Text", {0.06f, 0.08f}, {0.94f, 0.5f}, 0, detached), "", 52,
                               Color{0.12f, 0.12f, 0.14f, 1});
    return window;
}

NoConnectionWindow* NoConnectionWindow::Instantiate(Engine::Transform* parent) {
    const auto file = Engine::Resources::FileFor(kTemplate, ".json");
    if (auto t = Engine::Resources::Load<Engine::Template>(kTemplate)) {
        if (Engine::GameObject* made = Engine::Instantiate(*t, parent)) {
            if (auto* window = made->GetComponent<NoConnectionWindow>()) return window;
            Engine::Log::Error("NoConnectionWindow: template {} has no NoConnectionWindow on its root; using the built-in overlay",
                               file.string());
            // Removes the unusable copy before Build makes its replacement under the same parent.
            Engine::Object::Destroy(made);
        }
    } else {
        Engine::Log::Error("NoConnectionWindow: template {} is missing or unreadable; using the built-in overlay", file.string());
    }
    return &Build(parent, false);
}

// With animGoal at its initial 0, the ApplyLook call here is what switches the backdrop and frame
// off.
void NoConnectionWindow::ManualStart(int tolerance) {
    toleranceSeconds = static_cast<float>(tolerance);
    animCurrent = 0;
    ApplyLook();
}

void NoConnectionWindow::ManualUpdate(float deltaTime) {
    // The step is capped at the whole distance: a long frame (dt above 1/16 s)
    // would otherwise overshoot the goal and blow the frame up past full size.
    animCurrent += (animGoal - animCurrent) * std::min(deltaTime * 16, 1.0f);
    if (Visible()) ApplyLook();
    checkTimer += deltaTime;
    if (checkTimer >= checkInterval) {
        if (Engine::Application::Current().InternetReachability() != Engine::NetworkReachability::NotReachable) {
            disconnection = 0;
            animGoal = 0;
        } else {
            // Adds the time really passed, not checkInterval. With steps of exactly 1 and a
            // tolerance of 3, the third failed check gives 3, which isn't above it; the fourth
            // lets TryShow show the overlay.
            disconnection += checkTimer;
        }
        checkTimer = 0;
    }
}

void NoConnectionWindow::ApplyLook() {
    if (auto* black = blackScreen.Get()) black->SetColor(Color{0, 0, 0, animCurrent * 0.5f});
    if (auto* frame = frameTransform.Get()) frame->SetLocalScale({animCurrent * 0.75f, animCurrent * 0.75f, 1});
    if (auto* image = icon.Get()) {
        const double t = Engine::Time::UnscaledTime();
        // The sine swings between -1 and 1 every 2 seconds, so red runs from 0 to 0.4.
        image->SetColor(Color{0.2f * (1 + static_cast<float>(std::sin(t * std::numbers::pi))), 0, 0, 1});
    }
    // The easing only nears 0, so a threshold ends it: from 1 at 60 frames a second, each frame
    // keeps about 73% and the 21st falls below 1/512. The goal test keeps a fade-in, which starts
    // just as small, from being switched off.
    if (animGoal == 0 && animCurrent < 1.0f / 512) {
        if (auto* black = blackScreen.Get()) black->SetEnabled(false);
        if (auto* frame = frameTransform.Get()) frame->GetGameObject().SetActive(false);
    }
}

bool NoConnectionWindow::TryShow() {
    if (Engine::Application::Current().InternetReachability() != Engine::NetworkReachability::NotReachable) return false;
    const Engine::Culture& culture = Engine::Application::Current().DeviceCulture();
    Engine::Log::Info("CheckConnection : " + culture.FormatGeneral(disconnection) + " <> " + culture.FormatGeneral(toleranceSeconds));
    if (disconnection > toleranceSeconds) {
        Show();
        return true;
    }
    return false;
}

// Also waits when TryShow returns false but the overlay is still fading out; ManualUpdate has to
// keep running for the wait to end.
Engine::Task NoConnectionWindow::CoTryShow() {
    TryShow();
    while (Visible()) co_await Engine::NextFrame{};
}

void NoConnectionWindow::Show() {
    if (auto* black = blackScreen.Get()) black->SetEnabled(true);
    // Activated here because ManualUpdate calls ApplyLook only while the frame is active.
    if (auto* frame = frameTransform.Get()) frame->GetGameObject().SetActive(true);
    animGoal = 1;
    if (auto* message = text.Get()) {
        switch (Engine::Application::Current().DeviceLanguage()) {
            case Engine::SystemLanguage::Chinese:
            case Engine::SystemLanguage::ChineseSimplified:
                message->SetText("读取数据失败\n请检查您的网络连接状态");
                break;
            case Engine::SystemLanguage::Japanese: message->SetText("データを読み込めません\n接続を確認してください"); break;
            default: message->SetText("Can't load data\nCheck your connection"); break;
        }
    }
}

bool NoConnectionWindow::Visible() const {
    const Engine::Transform* frame = frameTransform.Get();
    return frame && frame->GetGameObject().ActiveSelf();
}

}  // namespace Brindle::HyperCasual
