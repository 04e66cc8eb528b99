/*
 * Sets up a small scene in its constructor and then runs one level in it. The constructor applies
 * the material setting, instantiates and paints the studio, and adds camera and light; what goes
 * wrong with setting or studio is collected in _problems and does not stop it. Load hands the
 * level this stage as its owner, so the level's callbacks come back here and are stored with their
 * game time. The camera made here also serves CutRope, which projects the ropes through it to plan
 * a stroke.
 */
#include "game/Stage.h"

#include <fmt/format.h>
#include <filesystem>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "game/ABTestParameters.h"
#include "game/LevelTable.h"
#include "game/MaterialSetting.h"
#include "game/Rope.h"
#include "game/StrokePlanner.h"

#include <cmath>

namespace Tanglet {

using namespace Engine;

Stage::Stage(const std::string& materialSetting) {
    // The setting has to be chosen before it is read on the next line, as both go through
    // ABTestParameters.
    ABTestParameters::SetMaterialSetting(materialSetting);
    const auto& setting = ABTestParameters::MaterialSetting();
    const std::string settingPath = "MaterialSettings/" + materialSetting;
    // A setting can be present and still not be the one asked for, so its path is compared too;
    // the message then names the one the scene shows.
    if (!setting || setting->ResourcePath() != settingPath)
        _problems.push_back(fmt::format("the material setting {} could not be loaded{}",
                                        Resources::FileFor(settingPath, ".json").string(),
                                        setting ? "; the scene shows " + setting->ResourcePath() : ""));

    if (auto studio = Resources::Load<Template>("Templates/Studio")) {
        GameObject* s = Instantiate(*studio, Vector3(0.0f), Quaternion(1, 0, 0, 0));
        s->SetName("Studio");
        _studio = s;
        // What Studio.Initialize does in the game: the setting paints the set.
        if (setting) {
            if (Transform* g = s->GetTransform().Find("Ground"))
                if (auto* r = g->GetGameObject().GetComponent<MeshRenderer>()) r->SetSharedMaterial(setting->ground.asset);
            if (Transform* w = s->GetTransform().Find("Wall"))
                if (auto* r = w->GetGameObject().GetComponent<MeshRenderer>()) r->SetSharedMaterial(setting->wall.asset);
        }
    } else {
        // An existing file means the template is there but did not load, and the message tells
        // that apart from a missing one. The error_code form keeps the check from throwing.
        const auto file = Resources::FileFor("Templates/Studio", ".json");
        std::error_code ec;
        _problems.push_back(std::filesystem::exists(file, ec)
                                ? fmt::format("the studio {} could not be loaded (see the error above)", file.string())
                                : fmt::format("the studio {} is missing", file.string()));
        Log::Error("Stage: {}; the level plays without a floor", _problems.back());
    }

    GameObject* camera = new GameObject("Main Camera");
    const Transform* point = _studio ? _studio->GetTransform().Find("CameraPoint") : nullptr;
    // Without a studio, or without a CameraPoint in it, the camera takes this fixed position, so a
    // level can still be seen and cut.
    camera->GetTransform().SetPosition(point ? point->Position() : Vector3(0.0f, 1.3f, -8.8f));
    auto& cam = camera->AddComponent<Camera>();
    cam.SetFieldOfView(45.0f);
    cam.SetIsMainCamera(true);
    cam.SetBackgroundColor({0.99f, 0.96f, 0.94f, 1.0f});
    // Everything is drawn except the GoalImage layer.
    cam.SetCullingMask(~Layers::Mask({"GoalImage"}));
    _cameraObject = camera;

    GameObject* light = new GameObject("Light");
    light->GetTransform().SetRotation(Math::Euler(45.0f, 25.0f, 0.0f));
    auto& sun = light->AddComponent<Light>();
    sun.SetShadows(true);
    sun.SetShadowStrength(0.35f);
}

Camera* Stage::GetCamera() const { return _cameraObject ? _cameraObject->GetComponent<Camera>() : nullptr; }

bool Stage::Load(const std::shared_ptr<Template>& levelTemplate) {
    // Checked before anything changes: after a refusal the current level and its reports are still
    // as they were.
    if (!levelTemplate || !levelTemplate->Root() || !levelTemplate->Root()->GetComponent<Level>()) {
        Log::Error("Stage: \"{}\" is not a level template (no Level on its root)",
                   levelTemplate ? levelTemplate->ResourcePath() : std::string("?"));
        return false;
    }
    // Cleared before Initialize, so that a report the level makes while it initializes is kept. An
    // earlier level is not destroyed here; call Unload before loading the next.
    _reports = {};
    GameObject* instance = Instantiate(*levelTemplate, Vector3(0.0f), Quaternion(1, 0, 0, 0));
    instance->SetName(levelTemplate->Root()->Name());
    _level = instance->GetComponent<Level>();
    _level->SetCamera(GetCamera());
    _level->Initialize(this);
    return true;
}

void Stage::Unload() {
    if (_level) Object::Destroy(&_level->GetGameObject());
    // Destruction waits for the end of the frame, but GetLevel returns null from here on.
    _level = nullptr;
}

void Stage::SetDrawing(bool drawing) {
    RenderSystem::Current().SetDrawingFrames(drawing);
}

bool Stage::AtRest(float speed) const {
    // An empty stage counts as at rest. Kinematic bodies are ignored below, and a body at exactly
    // the given speed still counts as moving, so with speed 0 a single non-kinematic body is
    // enough for false.
    if (!_level) return true;
    for (Rigidbody* body : _level->GetObjectBodies())
        if (!body->IsKinematic() && glm::length(body->Velocity()) >= speed) return false;
    return true;
}

bool Stage::CutRope(const Rope& rope) {
    Camera* camera = GetCamera();
    if (!_level || !camera || rope.HasBeenCut()) return false;
    const std::optional<Stroke> stroke = PlanStroke(*_level, rope, camera->Parameters(), StrokeRules{});
    if (!stroke) return false;
    // The stroke is in screen pixels, hence the z of 0.
    _level->Cut(Vector3(stroke->start, 0.0f), Vector3(stroke->end, 0.0f));
    // The answer comes from the rope itself after the cut, not from the fact that a stroke was
    // planned.
    return rope.HasBeenCut();
}

void Stage::OnLevelComplete() {
    // Stored before the callback runs, so a listener that reads Reports() finds this entry; the
    // other two timed reports do the same.
    _reports.complete.push_back(Time::GameTime());
    if (onReport) onReport("complete");
}
void Stage::OnLevelFail() {
    _reports.fail.push_back(Time::GameTime());
    if (onReport) onReport("fail");
}
void Stage::OnLevelDeadlock() {
    _reports.deadlock.push_back(Time::GameTime());
    if (onReport) onReport("deadlock");
}
// Only the latest value is kept, and onReport is not called for it.
void Stage::OnLevelProgressUpdated(float progress) { _reports.progress = progress; }

}  // namespace Tanglet
