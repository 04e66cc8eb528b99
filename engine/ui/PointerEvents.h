#pragma once
// Pointer event data and the handler interfaces that components implement
// to take pointer events, from the UI (graphics under a canvas) or from the
// 3D world (colliders found by a world raycaster). A handler receives an
// event when it sits on the object under the pointer or on the nearest
// ancestor that handles that kind of event.

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace Engine::UI {

class Graphic;
class IWorldRaycaster;

// What lies under the pointer: a UI graphic or a 3D collider's object.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Graphic* graphic = nullptr;            // UI hits only
    IWorldRaycaster* raycaster = nullptr;  // world hits only
    int sortingOrder = 0;                  // the canvas's (UI hits)
    float distance = 0;                    // world units from the camera (world hits)
    Vector3 worldPosition{0.0f};           // world hits: the point on the collider
    bool IsUi() const { return graphic != nullptr; }
    bool IsValid() const { return gameObject.Get() != nullptr; }
};

// One pointer's state, passed to every handler. Positions are screen pixels
// with the origin at the bottom-left.
struct PointerEventData {
    Vector2 position{0.0f};
    Vector2 pressPosition{0.0f};  // where the present (or last) press began
    Vector2 delta{0.0f};          // since the previous pointer event
    // A press in progress that may still become a click: set on press,
    // cleared on release and when a drag takes the press away.
    bool eligibleForClick = false;
    bool pressed = false;          // the button is held
    bool dragging = false;         // moved beyond the drag threshold during this press
    Ref<GameObject> pointerEnter;  // the object under the pointer
    Ref<GameObject> pointerPress;  // the object that took the press
    Ref<GameObject> pointerDrag;   // the object that takes the drag
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    // The press began over a UI element (then the not-over-UI listeners
    // hear nothing of this stroke).
    bool pressOverUi = false;
    int clickCount = 0;
};

class IEventHandler {
public:
    virtual ~IEventHandler() = default;
};

class IPointerEnterHandler : public virtual IEventHandler {
public:
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class IPointerExitHandler : public virtual IEventHandler {
public:
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
class IPointerDownHandler : public virtual IEventHandler {
public:
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
// Goes to the object that took the press (a down or click handler).
class IPointerUpHandler : public virtual IEventHandler {
public:
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
// A release over the object that took the press while still click-eligible.
class IPointerClickHandler : public virtual IEventHandler {
public:
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
class IBeginDragHandler : public virtual IEventHandler {
public:
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
// Every pointer move of a press once it has passed the drag threshold.
class IDragHandler : public virtual IEventHandler {
public:
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler : public virtual IEventHandler {
public:
    virtual void OnEndDrag(PointerEventData& data) = 0;
};

}  // namespace Engine::UI
