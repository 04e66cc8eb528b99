/*
 * Turns a click into a world point and passes it to the level editor together with the rigid body.
 * Initialize must supply both first; until then, or without a main camera, clicks are dropped.
 */
#include "engine/core/FieldTraits.h"
#include "game/leveleditor/ClickNotifier.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/leveleditor/LevelEditor.h"

namespace Tanglet {

TANGLET_REGISTER_COMPONENT(ClickNotifier)

using Engine::Vector3;

void ClickNotifier::Initialize(LevelEditor* levelEditor, Engine::Rigidbody* body) {
    _levelEditor = levelEditor;
    _rigidbody = body;
}

void ClickNotifier::OnPointerClick(Engine::UI::PointerEventData& data) {
    LevelEditor* editor = _levelEditor.Get();
    Engine::Rigidbody* body = _rigidbody.Get();
    const Engine::Camera* camera = Engine::Camera::Main();
    if (!editor || !body || !camera) return;
    // Straight-line distance, used as the point's depth: a camera at (0, 0, -10) and a body at (3,
    // 0, -6) give 5.
    const float distance = glm::distance(camera->GetTransform().Position(), body->GetTransform().Position());
    editor->OnRigidbodyClicked(body, camera->ScreenToWorldPoint(Vector3(data.position, distance)));
}

}  // namespace Tanglet
