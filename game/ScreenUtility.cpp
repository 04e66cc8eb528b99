/*
 * Takes the screen size from the engine or the caller and changes the camera and scaler only when
 * width over height is below the design ratio.
 */
#include "game/ScreenUtility.h"

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/CanvasScaler.h"

namespace Tanglet {

void ScreenUtility::AdjustCameraAndCanvasScaler(Engine::Camera* camera, Engine::UI::CanvasScaler* canvasScaler) {
    AdjustCameraAndCanvasScaler(camera, canvasScaler, Engine::Screen::Width(), Engine::Screen::Height());
}

void ScreenUtility::AdjustCameraAndCanvasScaler(Engine::Camera* camera, Engine::UI::CanvasScaler* canvasScaler,
                                                int screenWidth, int screenHeight) {
    if (screenHeight <= 0) return;
    const float aspect = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
    if (!(aspect < baseScreenRatio)) return;
    // At 1080 by 2400 the aspect is 0.45, so an angle of 45 becomes 56.25; a second call would
    // widen that again.
    if (camera) camera->SetFieldOfView(camera->FieldOfView() * (baseScreenRatio / aspect));
    if (canvasScaler) canvasScaler->SetMatchWidthOrHeight(0.0f);
}

}  // namespace Tanglet
