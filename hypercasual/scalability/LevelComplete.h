#pragma once
// Shows or hides an image (a "level complete" stamp); the image is off from
// the moment the component starts.

#include "engine/core/Ref.h"
#include "engine/core/Registration.h"
#include "engine/ui/Image.h"

namespace Brindle::HyperCasual {

class LevelComplete : public Engine::Component {
    TANGLET_COMPONENT(LevelComplete)
public:
    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) { f("image", &LevelComplete::image); }

    Engine::Ref<Engine::UI::Image> image;

    void Show();
    void Hide();
    void Start() override;
};

}  // namespace Brindle::HyperCasual
