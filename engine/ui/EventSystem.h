#pragma once
// The pointer event system: one pointer (the mouse or the first finger) in
// screen pixels, origin bottom-left. Each pointer event is raycast against
// the UI first (root canvases from the highest sorting order down, within a
// canvas the topmost raycast-target graphic); only when no UI graphic is
// under the pointer do the world raycasters (3D colliders through a camera)
// get a turn. The object hit, or its nearest ancestor that handles the
// event, receives enter/exit, down, up, click, begin-drag, drag and end-drag.
//
// Listeners see the stream as plain screen points: "NotOverUi" listeners
// hear the strokes whose press no UI element took (the game's cutting
// input); "Everywhere" listeners hear every event without taking any.
//
// Fed by the platform layer (HandleInput with its InputEvents, or Enqueue
// for frame step 1) or directly (PointerDown/PointerMove/PointerUp).

#include "engine/core/EngineSystem.h"
#include "engine/core/InputEvent.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/WorldRaycaster.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Engine::UI {

enum class PointerPhase : int32_t {
    Down = 0,
    Move = 1,  // a move before the drag threshold, or with no button held
    Drag = 2,  // a move of a press beyond the drag threshold
    Up = 3,
};

enum class ListenerScope : int32_t {
    NotOverUi = 0,   // Down, Drag and Up of strokes that began where no UI element was
    Everywhere = 1,  // every event, whatever took it
};

class EventSystem : public EngineSystem {
public:
    using PointerListener = std::function<void(PointerPhase phase, const PointerEventData& data)>;
    // Returns true when it takes the event (a developer overlay under the pointer).
    using Interceptor = std::function<bool(const InputEvent& event)>;

    // The current runtime's system (made on first use); Find does not make one.
    static EventSystem& Current();
    static EventSystem* Find();

    // Pointer events of the platform layer; other kinds are ignored.
    void HandleInput(const InputEvent& event);
    // Held until this system's PollEvents (frame step 1).
    void Enqueue(const InputEvent& event);
    void PointerDown(Vector2 screenPoint);
    void PointerMove(Vector2 screenPoint);
    void PointerUp(Vector2 screenPoint);
    void SetInterceptor(Interceptor interceptor) { _interceptor = std::move(interceptor); }

    // Pixels a press must move before it counts as a drag.
    float DragThreshold() const { return _dragThreshold; }
    void SetDragThreshold(float pixels) { _dragThreshold = pixels < 0 ? 0 : pixels; }

    // Borrowed: a raycaster removes itself before it goes.
    void AddWorldRaycaster(IWorldRaycaster* raycaster);
    void RemoveWorldRaycaster(IWorldRaycaster* raycaster);

    // Everything under the point: UI hits topmost first, then at most one hit per world raycaster.
    void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results);
    // What takes the pointer there: the topmost UI hit, else the first world hit.
    RaycastResult Raycast(Vector2 screenPoint);
    // The pointer's last position was over a UI element.
    bool IsPointerOverUi() const { return _data.pointerCurrentRaycast.IsUi(); }
    const PointerEventData& Pointer() const { return _data; }

    uint32_t AddPointerListener(PointerListener listener, ListenerScope scope);
    void RemovePointerListener(uint32_t id);

    void PollEvents() override;

private:
    void Process(InputEventType type, Vector2 position);
    void UpdateHover(GameObject* over);
    void Press(GameObject* over);
    void Move();
    void Release(GameObject* over);
    void Notify(PointerPhase phase);

    PointerEventData _data;
    float _dragThreshold = 10.0f;
    std::vector<Ref<GameObject>> _hovered;  // the hovered object and its ancestors
    std::vector<IWorldRaycaster*> _worldRaycasters;
    struct Listener {
        uint32_t id;
        ListenerScope scope;
        PointerListener callback;
    };
    std::vector<Listener> _listeners;
    uint32_t _lastListenerId = 0;
    std::vector<InputEvent> _queue;
    Interceptor _interceptor;
    std::vector<RaycastResult> _results;  // scratch
};

}  // namespace Engine::UI
