#pragma once
// The game's own words for one label: English everywhere, Japanese on a
// Japanese phone. Sets the text of the Text on the same object when it
// becomes active; the font chain draws either script.

#include "engine/core/Component.h"
#include "engine/core/Registration.h"

#include <string>

namespace Tanglet {

class LocalizedText : public Engine::Component {
    TANGLET_COMPONENT(LocalizedText)
public:
    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("_english", &LocalizedText::_english);
        f("_japanese", &LocalizedText::_japanese);
    }

    // The words for the device's language (English when there is no Japanese).
    const std::string& Current() const;
    // Writes them into the Text again (after a language change).
    void Apply();

protected:
    void Awake() override { Apply(); }

private:
    std::string _english;
    std::string _japanese;
};

}  // namespace Tanglet
