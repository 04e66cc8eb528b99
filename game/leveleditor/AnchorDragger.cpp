/*
 * Moves the anchor by the pointer's travel in the world. The press records where anchor and
 * pointer were, and each drag adds the difference to that start, so a press has to come first and
 * rounding does not build up over a stroke.
 */
#include "engine/core/FieldTraits.h"
#include "game/leveleditor/AnchorDragger.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace Tanglet {

TANGLET_REGISTER_COMPONENT(AnchorDragger)

using Engine::Vector3;

bool AnchorDragger::PointerWorldPosition(const Engine::Vector2& screen, Vector3& world) const {
    const Engine::Camera* camera = Engine::Camera::Main();
    if (!camera) return false;
    // Depth is measured along z alone: a camera at z -10 and an anchor at z 2 give 12.
    const float depth = GetTransform().Position().z - camera->GetTransform().Position().z;
    world = camera->ScreenToWorldPoint(Vector3(screen, depth));
    return true;
}

void AnchorDragger::OnPointerDown(Engine::UI::PointerEventData& data) {
    _dragStartPosition = GetTransform().Position();
    if (!PointerWorldPosition(data.position, _dragStartPointerPosition)) _dragStartPointerPosition = _dragStartPosition;
}

void AnchorDragger::OnDrag(Engine::UI::PointerEventData& data) {
    Vector3 pointer;
    if (!PointerWorldPosition(data.position, pointer)) return;
    // With the anchor at x 2, pressed at 2.5 and dragged to 4, the new x is 3.5.
    GetTransform().SetPosition(Vector3(_dragStartPosition.x + pointer.x - _dragStartPointerPosition.x,
                                       _dragStartPosition.y + pointer.y - _dragStartPointerPosition.y,
                                       _dragStartPosition.z));
}

}  // namespace Tanglet
