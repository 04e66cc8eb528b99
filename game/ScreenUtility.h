#pragma once
// Fits a camera and a canvas scaler to the screen's shape: a screen narrower
// than the 9:16 design widens the vertical field of view so that the design's
// horizontal extent stays in view, and lets the interface scale with the
// screen width. Wider screens keep what the scene set. Applied once per scene
// start.

namespace Engine {
class Camera;
namespace UI {
class CanvasScaler;
}
}  // namespace Engine

namespace Tanglet {

class ScreenUtility {
public:
    static constexpr float baseScreenRatio = 0.5625f;  // width / height, 9:16

    // Either may be null (then only the other is fitted).
    static void AdjustCameraAndCanvasScaler(Engine::Camera* camera, Engine::UI::CanvasScaler* canvasScaler);
    // The same for a given screen size in pixels.
    static void AdjustCameraAndCanvasScaler(Engine::Camera* camera, Engine::UI::CanvasScaler* canvasScaler,
                                            int screenWidth, int screenHeight);

    ScreenUtility() = delete;
};

}  // namespace Tanglet
