#pragma once
// A goal panel for the interface: the goal thumbnail and a gauge that eases
// towards a target progress, closing the gap at a rate of 5 per second of
// game time.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registration.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"

namespace Tanglet {

class GoalDisplay : public Engine::Component {
    TANGLET_COMPONENT(GoalDisplay)
public:
    static constexpr float kRate = 5.0f;  // per second

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("_progressImage", &GoalDisplay::_progressImage);
        f("_goalImage", &GoalDisplay::_goalImage);
    }

    // The gauge's fill amount as the scene set it stands for full progress.
    void Initialize();
    // 0 … 1; the gauge heads there from where it is.
    void SetTargetProgress(float progress) { _targetProgress = progress; }
    // Empty at once.
    void ResetProgress();
    Engine::UI::RawImage* GoalImage() const { return _goalImage.Get(); }

    float TargetProgress() const { return _targetProgress; }
    float CurrentProgress() const { return _currentProgress; }
    float ProgressFillMax() const { return _progressFillMax; }

protected:
    void Update() override;

private:
    Engine::Ref<Engine::UI::Image> _progressImage;
    Engine::Ref<Engine::UI::RawImage> _goalImage;
    float _progressFillMax = 1.0f;
    float _targetProgress = 0.0f;
    float _currentProgress = 0.0f;
};

}  // namespace Tanglet
