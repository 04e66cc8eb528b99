/*
 * Turns a level's goal pose into a texture and shows it on a UI thumbnail and a silhouette. Both
 * request methods start coroutines that end in MakeTexture2D, which instantiates the template,
 * lets loose parts settle, has RenderPose draw the copy and ReadBack cut out the covered pixels. A
 * texture carries its template's name, and that name is how the coroutines recognise an image that
 * is current or prepared. The _running flag keeps makers apart, since they share one camera and
 * one render texture. Initialize comes first, as it supplies the plane's z and the thumbnail size
 * used later.
 */
#include "engine/core/FieldTraits.h"
#include "game/GoalImageMaker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Waits.h"
#include "engine/physics/Cloth.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RendererComponent.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "game/Level.h"
#include "game/Silhouette.h"

#include <cmath>
#include <limits>
#include <vector>

namespace Tanglet {

TANGLET_REGISTER_COMPONENT(GoalImageMaker)

using Engine::Rect;
using Engine::Vector3;

namespace {

// Compares names only, so templates need distinct names for their images to be told apart. A null
// texture matches no template.
bool Names(const std::shared_ptr<Engine::Texture2D>& texture, const Engine::Template& levelTemplate) {
    return texture && texture->Name() == levelTemplate.Name();
}

}  // namespace

void GoalImageMaker::Initialize(Engine::UI::RawImage* goalImage, float silhouettePositionZ) {
    _goalImage = goalImage;
    _silhouettePositionZ = silhouettePositionZ;
    // Read once, before ChangeGoalImage first resizes the thumbnail. Taken later, the width could
    // be the already shortened side of a portrait image, and the thumbnail would shrink.
    _imageSize = goalImage ? goalImage->GetRectTransform().SizeDelta().x : 0.0f;
    if (!goalImage) Engine::Log::Warning("GoalImageMaker \"{}\": no goal thumbnail; images show only in the studio", Name());
    // MakeTexture2D switches the camera on for the length of one image and off again after
    // rendering it.
    if (Engine::Camera* camera = _camera.Get()) camera->SetEnabled(false);
}

void GoalImageMaker::PrepareGoalImage(std::shared_ptr<Engine::Template> levelTemplate) {
    StartTask(PrepareGoalImageInternal(std::move(levelTemplate)));
}

void GoalImageMaker::SetGoalImage(std::shared_ptr<Engine::Template> levelTemplate, Silhouette* silhouette) {
    StartTask(SetGoalImageInternal(std::move(levelTemplate), silhouette));
}

Engine::Task GoalImageMaker::PrepareGoalImageInternal(std::shared_ptr<Engine::Template> levelTemplate) {
    if (!levelTemplate) co_return;
    if (Names(_texture2D, *levelTemplate)) co_return;
    if (_nextTexture2D) {
        if (Names(_nextTexture2D, *levelTemplate)) co_return;
        // An image prepared for some other template is given up before the new one is made, so at
        // most one is held in reserve.
        _nextTexture2D.reset();
    }
    // With rapid false the time scale is left alone, so preparing an image does not speed up the
    // level in play. If the making fails, the callback stores null, and a later SetGoalImage makes
    // the image itself.
    co_await MakeTexture2D(levelTemplate, false, [this](std::shared_ptr<Engine::Texture2D> texture, const Rect& rect) {
        _nextTexture2D = std::move(texture);
        _nextSilhouetteRect = rect;
    });
}

// The silhouette is held as a Ref and looked up again after every wait, because it may be gone by
// then. ChangeGoalImage accepts null for it.
Engine::Task GoalImageMaker::SetGoalImageInternal(std::shared_ptr<Engine::Template> levelTemplate,
                                                  Engine::Ref<Silhouette> silhouette) {
    if (!levelTemplate) co_return;
    if (_texture2D) {
        if (Names(_texture2D, *levelTemplate)) {
            ChangeGoalImage(silhouette.Get());
            co_return;
        }
        // Another template's picture is taken down first, so the thumbnail does not show the wrong
        // goal while the new image is being made.
        if (Engine::UI::RawImage* thumbnail = _goalImage.Get()) thumbnail->SetTexture2D(nullptr);
        _texture2D.reset();
    }
    if (!Names(_nextTexture2D, *levelTemplate)) {
        auto store = [this](std::shared_ptr<Engine::Texture2D> texture, const Rect& rect) {
            _texture2D = std::move(texture);
            _silhouetteRect = rect;
        };
        // The first image goes up as soon as it is read back, the settled
        // one replaces it when it is ready.
        auto preview = [this, store, silhouette](std::shared_ptr<Engine::Texture2D> texture, const Rect& rect) {
            // Stored before showing, because ChangeGoalImage takes the picture and its rectangle
            // from the members.
            store(std::move(texture), rect);
            ChangeGoalImage(silhouette.Get());
        };
        co_await MakeTexture2D(levelTemplate, true, store, preview);
        // Needed on failure too: the store has then put null into _texture2D, and this call clears
        // the thumbnail and hides the silhouette.
        ChangeGoalImage(silhouette.Get());
        co_return;
    }
    // The texture and its rectangle have to move together: the rectangle says where on the
    // silhouette plane exactly this cut-out belongs.
    _texture2D = std::move(_nextTexture2D);
    _silhouetteRect = _nextSilhouetteRect;
    _nextTexture2D.reset();
    ChangeGoalImage(silhouette.Get());
}

// Keeps the target the size of the screen, because PixelRect yields screen pixels and ReadBack
// uses them unchanged as coordinates in this target.
void GoalImageMaker::EnsureRenderTexture() {
    const int width = Engine::Screen::Width();
    const int height = Engine::Screen::Height();
    if (_renderTexture && (_renderTexture->Width() != width || _renderTexture->Height() != height))
        _renderTexture.reset();
    if (!_renderTexture) {
        _renderTexture = std::make_shared<Engine::RenderTexture>(width, height, kDepthBits);
        _renderTexture->SetName("GoalImage");
        // A new target must be handed to the camera here, or the camera would go on using the
        // previous one.
        if (Engine::Camera* camera = _camera.Get()) camera->SetTargetTexture(_renderTexture);
    }
}

GoalImageMaker::PixelRectangle GoalImageMaker::PixelRect(const Engine::Camera& camera, const Vector3& boundsMin,
                                                         const Vector3& boundsMax) {
    // Both corners use the smallest z of the bounds, so the depth of the objects does not enter
    // into the rectangle.
    const Vector3 upper = camera.WorldToScreenPoint({boundsMax.x, boundsMax.y, boundsMin.z});
    const Vector3 lower = camera.WorldToScreenPoint({boundsMin.x, boundsMin.y, boundsMin.z});
    PixelRectangle r;
    // Rounding outward keeps partly covered edge pixels: corners at (100.7, 50.2) and (300.1,
    // 200.0) give x 100 to 301 and y 50 to 200, that is 201 by 150 pixels. Below zero truncation
    // goes inward, so -3.4 becomes -3.
    r.x1 = static_cast<int>(std::ceil(upper.x));
    r.y1 = static_cast<int>(std::ceil(upper.y));
    r.x0 = static_cast<int>(std::trunc(lower.x));
    r.y0 = static_cast<int>(std::trunc(lower.y));
    return r;
}

// With imageSize 200, a 300 by 600 image gives 100 by 200 and a 600 by 300 image gives 200 by 100.
// An empty image gets the full square, which also avoids dividing by zero.
Engine::Vector2 GoalImageMaker::ThumbnailSize(int width, int height, float imageSize) {
    if (width <= 0 || height <= 0) return {imageSize, imageSize};
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    if (width < height) return {imageSize * w / h, imageSize};
    return {imageSize, imageSize * h / w};
}

// The two output arguments are meaningful only when this returns true. ReadBack must follow before
// anything else draws into the target.
bool GoalImageMaker::RenderPose(Level& level, const Engine::Template& levelTemplate, PixelRectangle& pixels,
                                Rect& worldRect) {
    // Checked for each pose, so a screen resized between the preview and the settled image is
    // noticed.
    EnsureRenderTexture();
    Engine::Camera* goalCamera = _camera.Get();
    Engine::Camera* mainCamera = Engine::Camera::Main();
    if (!goalCamera || !mainCamera) return false;
    // Inverted infinities make the first renderer replace every limit that is tracked. The upper z
    // is not tracked, because PixelRect reads only the lower one.
    Vector3 boundsMax(-std::numeric_limits<float>::infinity());
    Vector3 boundsMin(std::numeric_limits<float>::infinity());
    int renderers = 0;
    for (const Engine::RendererComponent* renderer : level.GetObjectRenderers()) {
        const Engine::Bounds b = renderer->GetBounds();
        boundsMax.x = std::max(boundsMax.x, b.center.x + b.extents.x);
        boundsMax.y = std::max(boundsMax.y, b.center.y + b.extents.y);
        boundsMin.x = std::min(boundsMin.x, b.center.x - b.extents.x);
        boundsMin.y = std::min(boundsMin.y, b.center.y - b.extents.y);
        boundsMin.z = std::min(boundsMin.z, b.center.z - b.extents.z);
        ++renderers;
    }
    pixels = {};
    // Without a renderer the limits are still infinite, and converting their projection to int
    // would be undefined. The rectangle then stays zero and takes the error path below.
    if (renderers > 0) pixels = PixelRect(*goalCamera, boundsMin, boundsMax);
    if (pixels.Width() <= 0 || pixels.Height() <= 0) {
        Engine::Log::Error("GoalImageMaker \"{}\": \"{}\" has no renderer to frame; its goal image is empty", Name(),
                           levelTemplate.Name());
        return false;
    }
    // The goal pose casts no shadows and is lit alone: the main light's
    // shadow pass would only cost time here.
    Engine::Light* sun = Engine::RenderSystem::Current().MainLight();
    const bool shadows = sun && sun->Shadows();
    if (shadows) sun->SetShadows(false);
    goalCamera->Render();
    if (Engine::Renderer* renderer = Engine::RenderSystem::Current().GetRenderer()) renderer->Flush();
    // Switched back on only if this method switched it off, so a light without shadows stays
    // without.
    if (shadows) sun->SetShadows(true);

    // Distance along world z from the main camera to the silhouette plane: a plane at 5 and a
    // camera at -10 give 15. The main camera is used because the silhouette has to line up in its
    // view, not in the goal camera's.
    const float depth = _silhouettePositionZ - mainCamera->GetTransform().Position().z;
    const Vector3 p0 =
        mainCamera->ScreenToWorldPoint({static_cast<float>(pixels.x0), static_cast<float>(pixels.y0), depth});
    const Vector3 p1 =
        mainCamera->ScreenToWorldPoint({static_cast<float>(pixels.x1), static_cast<float>(pixels.y1), depth});
    // The lower left corner followed by width and height, in world units on the silhouette plane.
    worldRect = {p0.x, p0.y, p1.x - p0.x, p1.y - p0.y};
    return true;
}

// Relies on RenderPose having created and filled the render texture. The name given here is what
// Names later compares.
std::shared_ptr<Engine::Texture2D> GoalImageMaker::ReadBack(const PixelRectangle& pixels, const std::string& name) {
    auto texture = std::make_shared<Engine::Texture2D>(pixels.Width(), pixels.Height());
    texture->SetName(name);
    // ReadPixels is given no source, it copies from the active render texture. The setting is
    // global, so it is cleared again once the copy is done.
    Engine::RenderTexture::SetActive(_renderTexture.get());
    // The rectangle may reach past the screen edges: the copy is clamped.
    texture->ReadPixels({static_cast<float>(pixels.x0), static_cast<float>(pixels.y0),
                         static_cast<float>(pixels.Width()), static_cast<float>(pixels.Height())},
                        0, 0);
    texture->Apply();
    Engine::RenderTexture::SetActive(nullptr);
    return texture;
}

// Each way out clears _running and then calls the callback, with a null texture on failure, so a
// caller is not left waiting for an answer.
Engine::Task GoalImageMaker::MakeTexture2D(std::shared_ptr<Engine::Template> levelTemplate, bool rapid,
                                           Callback callback, Callback preview) {
    while (_running) co_await Engine::NextFrame{};
    // No wait lies between the loop's last test and this line, so another waiting task resumed on
    // the same thread cannot claim the flag in between.
    _running = true;

    Engine::Camera* goalCamera = _camera.Get();
    Engine::Camera* mainCamera = Engine::Camera::Main();
    if (!levelTemplate || !levelTemplate->Root() || !goalCamera || !mainCamera) {
        Engine::Log::Error("GoalImageMaker \"{}\": cannot make the goal image of \"{}\" ({})", Name(),
                           levelTemplate ? levelTemplate->Name() : std::string("?"),
                           !goalCamera ? "no goal camera" : !mainCamera ? "no main camera"
                                                                        : "no template");
        _running = false;
        if (callback) callback(nullptr, {});
        co_return;
    }
    // The local pose is copied, not the world pose, so the goal camera sees the copy under this
    // transform just as the main camera sees the level in play.
    goalCamera->GetTransform().SetLocalPositionAndRotation(mainCamera->GetTransform().LocalPosition(),
                                                           mainCamera->GetTransform().LocalRotation());
    goalCamera->SetFieldOfView(mainCamera->FieldOfView());
    goalCamera->SetEnabled(true);

    Engine::GameObject* instance = Engine::Instantiate(*levelTemplate, &GetTransform());
    instance->SetName(levelTemplate->Name());
    // The copy can be destroyed during the waits below, so it and its Level are kept as Refs and
    // tested again before use.
    Engine::Ref<Engine::GameObject> instanceRef = instance;
    Engine::Ref<Level> level = instance->GetComponent<Level>();
    if (Level* l = level.Get()) l->InitializeForGoalImage();
    if (preview && level) {
        // The pose as it is put up, read back at once: the thumbnail is not
        // left empty while the hanging parts settle.
        PixelRectangle pixels;
        Rect worldRect;
        // A preview that cannot be framed is skipped, and the settled render further down still
        // gets its turn.
        if (RenderPose(*level, *levelTemplate, pixels, worldRect))
            preview(ReadBack(pixels, levelTemplate->Name()), worldRect);
    }

    bool cloth = false;
    for (const Engine::Cloth* c : instance->GetComponentsInChildren<Engine::Cloth>())
        if (c->IsActiveAndEnabled()) cloth = true;
    std::vector<Engine::Rigidbody*> hanging;
    // InitializeForGoalImage has made the goal bodies kinematic, so only the bodies that are free
    // to move are collected.
    for (Engine::Rigidbody* body : instance->GetComponentsInChildren<Engine::Rigidbody>())
        if (!body->IsKinematic()) hanging.push_back(body);
    if (cloth) {
        // The wait counts scaled time: one second at scale 10 passes in about a tenth of a real
        // second.
        if (rapid) Engine::Time::SetTimeScale(kRapidTimeScale);
        co_await Engine::WaitForSeconds{kClothSettleSeconds};
        if (rapid) Engine::Time::SetTimeScale(1.0f);
    } else if (!hanging.empty()) {
        // Bodies that hang from the goal bodies settle into the goal pose,
        // damped hard so that they come to rest rather than swing. This
        // leaves the time scale alone: it would hurry the level in play too.
        for (Engine::Rigidbody* body : hanging) {
            body->SetDrag(kSettleDrag);
            body->SetAngularDrag(kSettleDrag);
        }
        co_await Engine::WaitForSeconds{rapid ? kRapidSettleSeconds : kClothSettleSeconds};
    }
    // With neither cloth nor loose bodies this is the only wait, and it still gives the new copy a
    // frame before it is rendered.
    co_await Engine::NextFrame{};
    co_await Engine::EndOfFrame{};

    // Looked up again, because the pointer from before the waits may no longer be valid.
    goalCamera = _camera.Get();
    PixelRectangle pixels;
    Rect worldRect;
    const bool rendered = level && RenderPose(*level, *levelTemplate, pixels, worldRect);
    if (goalCamera) goalCamera->SetEnabled(false);
    // The copy can go as soon as it is rendered: the picture is in the target, and both rectangles
    // are locals that survive the next waits.
    if (Engine::GameObject* g = instanceRef.Get()) Engine::Object::Destroy(g);

    std::shared_ptr<Engine::Texture2D> texture;
    if (rendered) {
        // Read back a frame later: by then the GPU has drawn the target, and
        // the read does not stall this frame on it. The goal camera is off,
        // so nothing draws into the target meanwhile.
        co_await Engine::NextFrame{};
        co_await Engine::EndOfFrame{};
        texture = ReadBack(pixels, levelTemplate->Name());
        ++_imagesMade;
    }

    // Cleared only after the read-back, since another maker would draw over the target. It
    // precedes the callback, so Running() is already false when the callback runs.
    _running = false;
    if (callback) callback(std::move(texture), worldRect);
}

// Without a current texture the thumbnail is emptied but keeps its size, and the silhouette is
// hidden.
void GoalImageMaker::ChangeGoalImage(Silhouette* silhouette) {
    if (Engine::UI::RawImage* thumbnail = _goalImage.Get()) {
        thumbnail->SetTexture2D(_texture2D);
        if (_texture2D) {
            const Engine::Vector2 size = ThumbnailSize(_texture2D->Width(), _texture2D->Height(), _imageSize);
            thumbnail->GetRectTransform().SetSizeDelta(size);
        }
    }
    if (!silhouette) return;
    if (_texture2D)
        silhouette->Show(_texture2D, _silhouetteRect);
    else
        silhouette->Hide();
}

}  // namespace Tanglet
