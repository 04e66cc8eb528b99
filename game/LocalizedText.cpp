/*
 * Picks the label's words by device language and writes them into the Text beside it; without a
 * Text, Apply does nothing.
 */
#include "engine/core/FieldTraits.h"
#include "game/LocalizedText.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace Tanglet {

TANGLET_REGISTER_COMPONENT(LocalizedText)

const std::string& LocalizedText::Current() const {
    // Asked at every call, so nothing cached goes stale.
    const bool japanese = Engine::Application::Current().DeviceLanguage() == Engine::SystemLanguage::Japanese;
    return japanese && !_japanese.empty() ? _japanese : _english;
}

void LocalizedText::Apply() {
    if (auto* text = GetComponent<Engine::UI::Text>()) text->SetText(Current());
}

}  // namespace Tanglet
