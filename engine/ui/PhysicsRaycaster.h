#pragma once
// PhysicsRaycaster: on a camera's object, lets pointer events reach 3D
// colliders. When no UI element is under the pointer, the event system asks
// it for the first collider on the camera's ray through the screen point
// (trigger colliders included), among the layers both the camera draws and
// eventMask allows; that collider's object then receives the pointer calls.

#include "engine/core/Component.h"
#include "engine/core/Registration.h"
#include "engine/ui/WorldRaycaster.h"

namespace Engine {

class PhysicsRaycaster : public Component, public UI::IWorldRaycaster {
    TANGLET_COMPONENT(PhysicsRaycaster)
public:
    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("eventMask", &PhysicsRaycaster::_eventMask);
    }

    uint32_t EventMask() const { return static_cast<uint32_t>(_eventMask); }
    void SetEventMask(uint32_t mask) { _eventMask = static_cast<int64_t>(mask); }

    // The camera's depth: cameras drawn later are asked first.
    int RaycastOrder() const override;
    bool RaycastScreenPoint(Vector2 screenPoint, UI::WorldRaycastHit& hit) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int64_t _eventMask = 0xFFFFFFFF;
    bool _registered = false;
};

}  // namespace Engine
