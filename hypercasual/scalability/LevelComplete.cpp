/*
 * Switches the referenced image on or off, starting with it off; without an image, nothing
 * happens.
 */
#include "hypercasual/scalability/LevelComplete.h"

namespace Brindle::HyperCasual {

TANGLET_REGISTER_COMPONENT(LevelComplete)

void LevelComplete::Start() { Hide(); }

void LevelComplete::Show() {
    if (auto* i = image.Get()) i->SetEnabled(true);
}

void LevelComplete::Hide() {
    if (auto* i = image.Get()) i->SetEnabled(false);
}

}  // namespace Brindle::HyperCasual
