#pragma once
// CanvasScaler: how big one canvas unit is on screen. Constant pixel size
// uses a fixed scale factor; scale with screen size blends the width ratio
// and the height ratio to the reference resolution on a log scale:
//   scale = 2 ^ ((1 - m) * log2(w / rw) + m * log2(h / rh)),  m = matchWidthOrHeight.

#include "engine/core/StoredEnum.h"
#include "engine/core/Math.h"
#include "engine/core/Registration.h"

#include <cstdint>

namespace Engine::UI {

enum class ScaleMode : int32_t {
    ConstantPixelSize = 0,
    ScaleWithScreenSize = 1,
};
TANGLET_STORED_ENUM(ScaleMode, ConstantPixelSize, ScaleWithScreenSize)

class CanvasScaler : public Component {
    TANGLET_COMPONENT(CanvasScaler)
public:
    template <class Self> static void DeclareFields(FieldList<Self>& f) {
        f("uiScaleMode", &CanvasScaler::_uiScaleMode);
        f("scaleFactor", &CanvasScaler::_scaleFactor);
        f("referenceResolution", &CanvasScaler::_referenceResolution);
        f("matchWidthOrHeight", &CanvasScaler::_matchWidthOrHeight);
    }

    ScaleMode UiScaleMode() const { return _uiScaleMode; }
    void SetUiScaleMode(ScaleMode mode) { _uiScaleMode = mode; }
    float ScaleFactor() const { return _scaleFactor; }
    void SetScaleFactor(float s) { _scaleFactor = s; }
    Vector2 ReferenceResolution() const { return _referenceResolution; }
    void SetReferenceResolution(Vector2 r) { _referenceResolution = r; }
    // 0: follow the width, 1: follow the height; kept within 0..1.
    float MatchWidthOrHeight() const { return _matchWidthOrHeight; }
    void SetMatchWidthOrHeight(float m) { _matchWidthOrHeight = Math::Clamp01(m); }

    // Canvas units to screen pixels for a screen of this size (pixels).
    float ScaleFor(Vector2 screenSize) const;
    // The blend above; 1 when a size is not positive.
    static float ScaleWithScreenSize(Vector2 screenSize, Vector2 referenceResolution, float match);

private:
    ScaleMode _uiScaleMode = ScaleMode::ConstantPixelSize;
    float _scaleFactor = 1.0f;
    Vector2 _referenceResolution{800.0f, 600.0f};
    float _matchWidthOrHeight = 0.0f;
};

}  // namespace Engine::UI
