#pragma once
// The consent dialog: a message over a dark backdrop with an accept button
// and a link to the privacy policy. While it is up the game's time scale is
// 0 (stopTime). Made from "Brindle/Prefabs/GdprDialog" by
// SystemService::CoShowGdprDialog, which records the consent once accepted,
// and destroyed after.

#include "engine/core/Ref.h"
#include "engine/core/Registration.h"
#include "engine/core/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>

namespace Brindle::HyperCasual {

class GdprDialog : public Engine::Component {
    TANGLET_COMPONENT(GdprDialog)
public:
    static constexpr const char* kTemplate = "Brindle/Prefabs/GdprDialog";

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        f("stopTime", &GdprDialog::stopTime);
        f("messageText", &GdprDialog::messageText);
        f("blackScreen", &GdprDialog::blackScreen);
        f("acceptButton", &GdprDialog::acceptButton);
        f("privacyPolicyButton", &GdprDialog::privacyPolicyButton);
        f("privacyPolicyUrl", &GdprDialog::privacyPolicyUrl);
    }

    bool stopTime = true;
    Engine::Ref<Engine::UI::Text> messageText;  // "${APP_NAME}" becomes the product name
    Engine::Ref<Engine::UI::Image> blackScreen;
    Engine::Ref<Engine::UI::Button> acceptButton;
    Engine::Ref<Engine::UI::Button> privacyPolicyButton;
    std::string privacyPolicyUrl = "https://brindle.example/privacy";
    bool accepted = false;

    // Shows the dialog and waits until it is accepted.
    Engine::Task CoShow();
    void OnClickGdprAccept();
    void OnClickGdprPrivacyPolicy();

    void Awake() override;
};

}  // namespace Brindle::HyperCasual
