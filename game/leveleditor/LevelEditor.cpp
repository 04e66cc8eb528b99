/*
 * Readies a level for editing and hangs new ropes in it. Switching edit mode on, or changing level
 * while it is on, leads to Ready, which puts click notifiers on the bodies and draggers on the
 * rope anchors and collects both in one handle list. The mode switch then enables or disables that
 * list as a whole. A notifier is given this editor and its body; OnRigidbodyClicked builds the
 * rope, gives it a dragger of its own and names it with the running number that Ready found.
 */
#include "engine/core/FieldTraits.h"
#include "game/leveleditor/LevelEditor.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/SpringJoint.h"
#include "engine/render/Camera.h"
#include "engine/ui/PhysicsRaycaster.h"
#include "game/leveleditor/AnchorDragger.h"
#include "game/leveleditor/ClickNotifier.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace Tanglet {

TANGLET_REGISTER_COMPONENT(LevelEditor)

using Engine::Vector3;

namespace {

// The number after `base` in a rope's name ("Rope7" -> 7), when all of the
// rest is one.
std::optional<int32_t> NumberAfter(std::string_view name, std::string_view base) {
    // With base "Rope", "Rope12" gives 12, while "Rope", "Rope7b" and a number too large for
    // int32_t give nothing. The end check is what refuses trailing text, since from_chars stops
    // quietly at the first character that is no digit.
    if (!name.starts_with(base)) return std::nullopt;
    const std::string_view rest = name.substr(base.size());
    int32_t value = 0;
    const char* end = rest.data() + rest.size();
    const auto [last, error] = std::from_chars(rest.data(), end, value);
    if (rest.empty() || error != std::errc() || last != end) return std::nullopt;
    return value;
}

}  // namespace

void LevelEditor::SetReferences(Engine::UI::Text* headerText, std::shared_ptr<Engine::Template> rope) {
    _headerText = headerText;
    ropeTemplate = Engine::AssetRef<Engine::Template>(std::move(rope));
}

void LevelEditor::Initialize(UserInput* userInput) {
    _userInput = userInput;
    if (_headerText) _headerText->GetGameObject().SetActive(false);
}

std::string LevelEditor::RopeBaseName() const {
    const Engine::Template* rope = ropeTemplate.Get();
    // An empty name tells Ready to skip the numbering.
    if (!rope) return {};
    if (rope->Root() && !rope->Root()->Name().empty()) return rope->Root()->Name();
    return rope->Name();
}

void LevelEditor::SetInEditMode(bool on) {
    // Set before Ready runs, because AddAnchorDragger enables each new dragger according to this
    // flag.
    _inEditMode = on;
    if (_headerText) _headerText->GetGameObject().SetActive(on);
    // A press on a body or an anchor must not also cut what the pointer crosses.
    if (_userInput) _userInput->SetEnabled(!on);
    if (on) Ready();
    EnableHandles(on);
}

void LevelEditor::EnableHandles(bool on) {
    // Handles are weak here: one whose object has gone reads as null and is passed over.
    for (const Engine::Ref<Engine::Component>& handle : _handles)
        if (Engine::Component* c = handle.Get()) c->SetEnabled(on);
}

void LevelEditor::ChangeLevel(std::shared_ptr<Engine::Template> levelTemplate, Level* levelInstance) {
    _levelTemplate = std::move(levelTemplate);
    _levelInstance = levelInstance;
    // Forgetting the old level's handles and count makes Ready walk the new one. With edit mode
    // off that walk waits until the mode is switched on.
    _readyLevel = false;
    _ropeNumber = 0;
    _rigidbodies.clear();
    _handles.clear();
    if (_inEditMode) Ready();
}

void LevelEditor::Ready() {
    // Two separate flags: _ready covers the camera's raycaster, wanted once, and _readyLevel the
    // components added to the current level. Without a main camera the level is still prepared,
    // and the camera is looked for again at the next call.
    if (!_ready) {
        Engine::Camera* camera = Engine::Camera::Main();
        if (!camera) {
            Engine::Log::Warning("LevelEditor: there is no main camera; bodies and anchors cannot be picked");
        } else {
            // Pointer events reach 3D colliders only through a raycaster on the camera.
            if (!camera->GetComponent<Engine::PhysicsRaycaster>())
                camera->GetGameObject().AddComponent<Engine::PhysicsRaycaster>();
            _ready = true;
        }
    }
    // A second walk over the same level would add a second notifier and dragger to each object.
    if (_readyLevel) return;
    Level* level = _levelInstance.Get();
    if (!level) return;

    _rigidbodies.clear();
    for (Engine::Rigidbody* body : level->GetObjectBodies()) {
        _rigidbodies.emplace_back(body);
        // Kinematic bodies are listed but get no notifier, so a click hangs no rope on them.
        if (body->IsKinematic()) continue;
        auto& notifier = body->GetGameObject().AddComponent<ClickNotifier>();
        notifier.Initialize(this, body);
        _handles.emplace_back(&notifier);
    }
    const std::string base = RopeBaseName();
    // Copied: adding components must not disturb the walk.
    const std::vector<Engine::Transform*> children = level->GetTransform().Children();
    for (Engine::Transform* child : children) {
        Engine::GameObject& object = child->GetGameObject();
        if (!object.GetComponent<Rope>()) continue;
        AddAnchorDragger(object);
        if (base.empty()) continue;
        // Keeps the highest number in use, not the count: with Rope1, Rope2 and Rope7 present the
        // next rope becomes Rope8.
        if (const auto number = NumberAfter(object.Name(), base)) _ropeNumber = std::max(_ropeNumber, *number);
    }
    _readyLevel = true;
}

void LevelEditor::AddAnchorDragger(Engine::GameObject& target) {
    auto& dragger = target.AddComponent<AnchorDragger>();
    // The sphere gives the pointer's ray something to hit at the anchor; as a trigger it does not
    // push the bodies around it.
    auto& sphere = target.AddComponent<Engine::SphereCollider>();
    sphere.SetCenter(Vector3(0.0f));
    sphere.SetRadius(kAnchorPickRadius);
    sphere.SetIsTrigger(true);
    _handles.emplace_back(&dragger);
    dragger.SetEnabled(_inEditMode);
}

Rope* LevelEditor::OnRigidbodyClicked(Engine::Rigidbody* body, const Vector3& position) {
    Level* level = _levelInstance.Get();
    const Engine::Template* rope = ropeTemplate.Get();
    if (!body || !level) return nullptr;
    const Engine::GameObject* root = rope ? rope->Root() : nullptr;
    const Engine::SpringJoint* templateJoint = root ? root->GetComponent<Engine::SpringJoint>() : nullptr;
    // Both components are checked on the template before anything is created, as the code below
    // uses the instance's joint and rope without testing them.
    if (!templateJoint || !root->GetComponent<Rope>()) {
        Engine::Log::Error("LevelEditor: the rope template \"{}\" is no rope with a spring joint; no rope is added",
                           ropeTemplate.path);
        return nullptr;
    }
    const float length = templateJoint->MaxDistance();
    // The anchor goes one rope length above the clicked point: with a length of 2 and a click at
    // (1, 3, 0) it hangs at (1, 5, 0).
    Engine::GameObject* instance = Engine::Instantiate(*rope, position + Vector3(0.0f, length, 0.0f),
                                                       root->GetTransform().Rotation(), &level->GetTransform());
    if (!instance) return nullptr;
    auto* joint = instance->GetComponent<Engine::SpringJoint>();
    joint->SetConnectedBody(body);
    // The click is in world space; converted to the body's own space, the held point moves and
    // turns with the body.
    joint->SetConnectedAnchor(body->GetTransform().InverseTransformPoint(position));
    Rope* added = instance->GetComponent<Rope>();
    added->Initialize(kRopePoints);
    AddAnchorDragger(*instance);
    ++_ropeNumber;
    instance->SetName(RopeBaseName() + std::to_string(_ropeNumber));
    Engine::Log::Info("LevelEditor: {} added to \"{}\", holding \"{}\"", instance->Name(), level->GetGameObject().Name(),
                      body->GetGameObject().Name());
    return added;
}

}  // namespace Tanglet
