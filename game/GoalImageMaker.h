#pragma once
// Makes the goal image of a level at run time: instantiates the level
// template out of play under its own transform, puts the goal bodies on their
// goals, renders that with the goal camera into a screen-sized render
// texture, cuts out the screen rectangle the level's objects cover and keeps
// it as a texture named after the template. The image then shows as the
// thumbnail and, placed on the silhouette plane over exactly the world
// rectangle it covers on screen, as the studio's silhouette.
//
// One image is current (shown) and one may be prepared in advance for a
// coming level; the maker owns both textures. Images are made one at a time.
// The scene must stand the maker to the goal camera's parent as the studio
// position stands to the main camera's parent; the goal camera draws only the
// "GoalImage" layer, below the main camera in depth.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registration.h"
#include "engine/core/Task.h"
#include "engine/core/Template.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/RawImage.h"

#include <functional>
#include <memory>

namespace Tanglet {

class Level;
class Silhouette;

class GoalImageMaker : public Engine::Component {
    TANGLET_COMPONENT(GoalImageMaker)
public:
    static constexpr float kClothSettleSeconds = 1.0f;  // scaled game time
    static constexpr float kRapidTimeScale = 10.0f;
    // Bodies hanging from the goal bodies (no cloth): damped, they settle in
    // this long (game time) when the image is wanted now.
    static constexpr float kRapidSettleSeconds = 0.3f;
    static constexpr float kSettleDrag = 4.0f;
    static constexpr int kDepthBits = 16;

    using Callback = std::function<void(std::shared_ptr<Engine::Texture2D>, const Engine::Rect&)>;

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("_camera", &GoalImageMaker::_camera);
    }

    // The thumbnail (its width now is the image's longer side from here on)
    // and the world z of the silhouette plane.
    void Initialize(Engine::UI::RawImage* goalImage, float silhouettePositionZ);
    // Makes the template's image in the background, unless it is current or
    // prepared already; returns at once.
    void PrepareGoalImage(std::shared_ptr<Engine::Template> levelTemplate);
    // Shows the template's image on the thumbnail and on the silhouette: at
    // once when it is current or prepared, otherwise once it has been made
    // (rapid). Returns at once.
    void SetGoalImage(std::shared_ptr<Engine::Template> levelTemplate, Silhouette* silhouette);
    // Makes one image and hands it and its world rectangle on the silhouette
    // plane to the callback; waits for any image in the making first.
    // With a preview callback, a first image of the pose as it is put up,
    // before anything has settled, is rendered and read back at once, inside
    // this call when no other image is in the making: the thumbnail then
    // never waits for the settling.
    Engine::Task MakeTexture2D(std::shared_ptr<Engine::Template> levelTemplate, bool rapid, Callback callback,
                               Callback preview = {});
    // The current image on the thumbnail (sized to keep its aspect) and on
    // the silhouette.
    void ChangeGoalImage(Silhouette* silhouette);

    // The screen rectangle (pixels) that world bounds cover through a camera:
    // corners at the bounds' nearest z, the top right rounded up, the bottom
    // left truncated toward zero.
    struct PixelRectangle {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive
        int Width() const { return x1 - x0; }
        int Height() const { return y1 - y0; }
        friend bool operator==(const PixelRectangle&, const PixelRectangle&) = default;
    };
    static PixelRectangle PixelRect(const Engine::Camera& camera, const Engine::Vector3& boundsMin,
                                    const Engine::Vector3& boundsMax);
    // The thumbnail size for an image: the longer side is imageSize.
    static Engine::Vector2 ThumbnailSize(int width, int height, float imageSize);

    Engine::Camera* GoalCamera() const { return _camera.Get(); }
    const std::shared_ptr<Engine::Texture2D>& CurrentTexture() const { return _texture2D; }
    const std::shared_ptr<Engine::Texture2D>& NextTexture() const { return _nextTexture2D; }
    const Engine::Rect& SilhouetteRect() const { return _silhouetteRect; }
    const Engine::Rect& NextSilhouetteRect() const { return _nextSilhouetteRect; }
    bool Running() const { return _running; }
    float ImageSize() const { return _imageSize; }
    // Images made since start (tests, benchmarks).
    int ImagesMade() const { return _imagesMade; }

private:
    Engine::Task PrepareGoalImageInternal(std::shared_ptr<Engine::Template> levelTemplate);
    Engine::Task SetGoalImageInternal(std::shared_ptr<Engine::Template> levelTemplate,
                                      Engine::Ref<Silhouette> silhouette);
    void EnsureRenderTexture();
    // Frames the level's renderers and renders the goal camera once; false
    // when there is nothing to frame (logged).
    bool RenderPose(Level& level, const Engine::Template& levelTemplate, PixelRectangle& pixels, Engine::Rect& worldRect);
    std::shared_ptr<Engine::Texture2D> ReadBack(const PixelRectangle& pixels, const std::string& name);

    Engine::Ref<Engine::Camera> _camera;
    Engine::Ref<Engine::UI::RawImage> _goalImage;
    float _silhouettePositionZ = 0.0f;
    std::shared_ptr<Engine::RenderTexture> _renderTexture;
    std::shared_ptr<Engine::Texture2D> _texture2D;
    std::shared_ptr<Engine::Texture2D> _nextTexture2D;
    Engine::Rect _silhouetteRect;
    Engine::Rect _nextSilhouetteRect;
    bool _running = false;
    float _imageSize = 0.0f;
    int _imagesMade = 0;
};

}  // namespace Tanglet
