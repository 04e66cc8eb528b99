#pragma once
// The frame-time overlay: a small text with the smoothed frame rate, a
// spike-weighted frame rate (the 8th-power mean, which single long frames
// pull down hard) and the render resolution. Made from the template
// "Brindle/Prefabs/FpsView" on first use; it measures every frame, shown or
// not, and writes its text only while shown.

#include "engine/core/Ref.h"
#include "engine/core/Registration.h"
#include "engine/ui/Text.h"

namespace Brindle::HyperCasual {

class SystemService;

class FpsView : public Engine::Component {
    TANGLET_COMPONENT(FpsView)
public:
    static constexpr const char* kTemplate = "Brindle/Prefabs/FpsView";

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        f("text", &FpsView::text);
        f("spikePower", &FpsView::spikePower);
        f("interpolation", &FpsView::interpolation);
    }

    Engine::Ref<Engine::UI::Text> text;
    float spikePower = 8;
    float interpolation = 0.05f;

    void Show(SystemService& service);
    void Hide();
    bool Shown() const;
    float FrameTime() const { return frameTime; }
    float FrameTimePowered() const { return frameTimePowered; }

    void Awake() override;
    void Update() override;

private:
    SystemService* systemService = nullptr;
    float frameTime = 1.0f / 60.0f;
    float frameTimePowered = 0;
};

}  // namespace Brindle::HyperCasual
