/*
 * Puts the product name into the consent message, then holds CoShow in a frame loop until the
 * accept button sets accepted. Awake connects the buttons, so it has to run before a press can end
 * that wait.
 */
#include "hypercasual/GdprDialog.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Waits.h"

namespace Brindle::HyperCasual {

TANGLET_REGISTER_COMPONENT(GdprDialog)

void GdprDialog::Awake() {
    if (auto* b = blackScreen.Get()) b->SetEnabled(false);
    if (auto* b = acceptButton.Get()) b->OnClick().AddListener([this] { OnClickGdprAccept(); });
    if (auto* b = privacyPolicyButton.Get()) b->OnClick().AddListener([this] { OnClickGdprPrivacyPolicy(); });
}

Engine::Task GdprDialog::CoShow() {
    if (auto* text = messageText.Get()) {
        std::string message = text->GetText();
        const std::string placeholder = "${APP_NAME}";
        const std::string& name = Engine::Application::Current().ProductName();
        // The search resumes after the inserted name, so a product name that itself contains the
        // placeholder can't make the loop endless.
        for (size_t at = message.find(placeholder); at != std::string::npos; at = message.find(placeholder, at + name.size()))
            message.replace(at, placeholder.size(), name);
        text->SetText(std::move(message));
    }
    // Kept so that the scale in force before the dialog returns, even if it wasn't 1.
    const float timeScale = Engine::Time::TimeScale();
    if (stopTime) Engine::Time::SetTimeScale(0);
    while (!accepted) co_await Engine::NextFrame{};
    if (stopTime) Engine::Time::SetTimeScale(timeScale);
}

void GdprDialog::OnClickGdprAccept() {
    Engine::Log::Info("OnClickGdprAccept");
    accepted = true;
}

void GdprDialog::OnClickGdprPrivacyPolicy() {
    Engine::Log::Info("OnClickGdprPrivacyPolicy");
    Engine::Application::Current().OpenURL(privacyPolicyUrl);
}

}  // namespace Brindle::HyperCasual
