#include "apps/tanglet-author/SilhouetteCheck.h"

#include "apps/tanglet-author/AuthorStage.h"
#include "engine/core/Layers.h"
#include "engine/core/Runtime.h"
#include "engine/core/Template.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/ProgramStartup.h"
#include "engine/render/Camera.h"
#include "engine/render/Bitmap.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RendererComponent.h"
#include "game/GoalImageMaker.h"
#include "game/Level.h"
#include "game/Marionette.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace Tanglet::Author {

using namespace Engine;

namespace {

constexpr const char* kScreen = "phone-small";  // the masks need shapes, not detail
constexpr float kStep = 0.02f;                  // s per frame, as in the trials
const Color kBackground{1.0f, 0.0f, 1.0f, 1.0f};
constexpr int kTolerance = 24;  // per channel, from the background: antialiased edges count half-way
// The masks are compared in cells of this many pixels, about 0.09 m at the
// puppet: what the level itself tolerates at completion (0.1 m), and about
// a pixel of the goal thumbnail the player compares with.
constexpr int kCell = 16;
constexpr int kWiden = 1;  // cells

std::string PathBelow(const Transform& root, const Transform& t) {
    std::string path;
    for (const Transform* p = &t; p && p != &root; p = p->Parent())
        path = path.empty() ? p->GetGameObject().Name() : p->GetGameObject().Name() + "/" + path;
    return path;
}

// A cell is covered when any of its pixels shows something.
std::vector<bool> Mask(const Bitmap& shot) {
    const int columns = (shot.Width() + kCell - 1) / kCell, rows = (shot.Height() + kCell - 1) / kCell;
    std::vector<bool> mask(size_t(columns * rows));
    const Rgba8 bg = ToRgba8(kBackground);
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x) {
            const Rgba8 p = shot.Pixels()[size_t(y * shot.Width() + x)];
            if (std::abs(int(p.r) - bg.r) > kTolerance || std::abs(int(p.g) - bg.g) > kTolerance ||
                std::abs(int(p.b) - bg.b) > kTolerance)
                mask[size_t((y / kCell) * columns + x / kCell)] = true;
        }
    return mask;
}

// Each covered cell also covers its neighbours: a limb off by less than the
// level's tolerance still overlaps its place in the picture.
std::vector<bool> Widened(const std::vector<bool>& mask, int columns) {
    const int rows = int(mask.size()) / columns;
    std::vector<bool> out(mask.size());
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            if (!mask[size_t(y * columns + x)]) continue;
            for (int dy = -kWiden; dy <= kWiden; ++dy)
                for (int dx = -kWiden; dx <= kWiden; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < columns && ny < rows) out[size_t(ny * columns + nx)] = true;
                }
        }
    return out;
}

float Overlap(const std::vector<bool>& a, const std::vector<bool>& b) {
    size_t both = 0, either = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either == 0 ? 1.0f : float(double(both) / double(either));
}

}  // namespace

PuppetPlacement PlacementOf(Level& level) {
    PuppetPlacement placement;
    const Transform& space = level.GetTransform();
    const Quaternion inverse = glm::inverse(space.Rotation());
    for (Rigidbody* body : level.GetObjectBodies())
        placement.push_back({PathBelow(space, body->GetTransform()), space.InverseTransformPoint(body->GetTransform().Position()),
                             inverse * body->GetTransform().Rotation()});
    return placement;
}

SilhouetteComparison CompareSilhouettes(const std::shared_ptr<Template>& levelTemplate,
                                        const std::vector<PuppetPlacement>& placements, const std::string& pictures) {
    SilhouetteComparison result;
    if (!levelTemplate || placements.empty()) return result;
    Runtime runtime(RuntimeOptions());
    if (!ProgramStartup::SetUpScreen({DeviceProfiles::Find(kScreen), true}, "validate", true)) {
        result.problem = "no headless screen could be opened for the silhouettes";
        return result;
    }
    RenderSystem& rs = RenderSystem::Current();
    rs.SetDrawingFrames(false);
    AuthorStage stage;
    Camera* camera = stage.GetCamera();
    if (!camera) {
        result.problem = "the stage has no camera";
        return result;
    }
    // What the goal camera draws: the level's objects alone.
    camera->SetCullingMask(Layers::Mask({"GoalImage"}));
    camera->SetBackgroundColor(kBackground);

    // A fresh instance made a still goal pose, as the goal image maker makes it.
    auto shoot = [&](const PuppetPlacement* placement) {
        GameObject* instance = Instantiate(*levelTemplate, Vector3(0.0f), Quaternion(1, 0, 0, 0));
        Level* level = instance->GetComponent<Level>();
        level->InitializeForGoalImage();
        if (!placement) {
            // What hangs from the goal bodies settles, damped hard, as the
            // goal image maker lets it before it draws.
            for (Rigidbody* body : instance->GetComponentsInChildren<Rigidbody>())
                if (!body->IsKinematic()) {
                    body->SetDrag(GoalImageMaker::kSettleDrag);
                    body->SetAngularDrag(GoalImageMaker::kSettleDrag);
                }
            runtime.RunFrames(int(GoalImageMaker::kClothSettleSeconds / kStep + 0.5f), kStep);
        } else {
            std::map<std::string, const BodyPlacement*> where;
            for (const BodyPlacement& b : *placement) where[b.path] = &b;
            const Transform& space = instance->GetTransform();
            for (Rigidbody* body : level->GetObjectBodies()) {
                const auto found = where.find(PathBelow(space, body->GetTransform()));
                if (found == where.end()) continue;
                body->SetIsKinematic(true);
                body->GetTransform().SetPosition(found->second->position);
                body->GetTransform().SetRotation(found->second->rotation);
                body->SetPosition(found->second->position);
                body->SetRotation(found->second->rotation);
            }
        }
        // The maker waits a frame before it draws.
        runtime.RunFrames(1, kStep);
        // The pose is the puppet's: balloons, cans and their water drift
        // whatever the pose.
        std::vector<RendererComponent*> puppet;
        for (Marionette* m : instance->GetComponentsInChildren<Marionette>())
            for (RendererComponent* r : m->GetComponentsInChildren<RendererComponent>()) puppet.push_back(r);
        for (RendererComponent* r : instance->GetComponentsInChildren<RendererComponent>())
            if (std::find(puppet.begin(), puppet.end(), r) == puppet.end()) r->SetEnabled(false);
        rs.RenderNow();
        Bitmap shot = rs.CaptureScreen();
        Object::DestroyImmediate(instance);
        return shot;
    };
    const Bitmap goal = shoot(nullptr);
    if (goal.Empty()) {
        result.problem = "nothing could be drawn for the silhouettes (no renderer; see the log above)";
        return result;
    }
    if (!pictures.empty()) goal.WritePng(pictures + "-goal.png");
    const int columns = (goal.Width() + kCell - 1) / kCell;
    const std::vector<bool> goalMask = Widened(Mask(goal), columns);
    Bitmap worst;
    for (size_t i = 0; i < placements.size(); ++i) {
        Bitmap won = shoot(&placements[i]);
        result.overlaps.push_back(Overlap(goalMask, Widened(Mask(won), columns)));
        if (i == 0 || result.overlaps.back() < *std::min_element(result.overlaps.begin(), result.overlaps.end() - 1))
            worst = std::move(won);
    }
    if (!pictures.empty()) worst.WritePng(pictures + "-won.png");
    return result;
}

}  // namespace Tanglet::Author
