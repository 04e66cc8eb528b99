/*
 * Turns raw pointer events into handler calls on objects and phase notifications for listeners.
 * Each accepted event is raycast, then updates the hover chain, then runs the press, move or
 * release step, and listeners are told last. One shared pointer record carries the state of the
 * stroke between events and is what handlers and listeners receive, so the order in which its
 * fields change decides what they see. Handlers and listeners may change the scene or the
 * registrations, which is why several loops work on copies.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace Engine::UI {

namespace {

// The handlers of kind H on one object, collected first: a handler may add
// or remove components while it runs.
template <class H>
bool Execute(GameObject* object, PointerEventData& data, void (H::*method)(PointerEventData&)) {
    if (!object) return false;
    // At most 16 handlers per object are called.
    H* handlers[16];
    Ref<Component> owners[16];
    size_t count = 0;
    for (Component* c : object->Components()) {
        if (count == 16) break;
        if (!c->IsActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<H*>(c)) {
            handlers[count] = h;
            owners[count] = c;
            ++count;
        }
    }
    // An owner whose reference has gone empty since the collection, because an earlier handler
    // destroyed it, is skipped.
    for (size_t i = 0; i < count; ++i)
        if (owners[i]) (handlers[i]->*method)(data);
    return count > 0;
}

// Climbs from the object itself to the root and returns the nearest one with an active, enabled
// component of kind H, or null.
template <class H>
GameObject* FindHandler(GameObject* object) {
    for (Transform* t = object ? &object->GetTransform() : nullptr; t; t = t->Parent())
        for (Component* c : t->GetGameObject().Components())
            if (c->IsActiveAndEnabled() && dynamic_cast<H*>(c)) return &t->GetGameObject();
    return nullptr;
}

// Only the nearest handling object is called; the event does not bubble further. That object is
// returned so the caller can remember it.
template <class H>
GameObject* ExecuteHierarchy(GameObject* object, PointerEventData& data, void (H::*method)(PointerEventData&)) {
    GameObject* handler = FindHandler<H>(object);
    if (handler) Execute<H>(handler, data, method);
    return handler;
}

}  // namespace

EventSystem& EventSystem::Current() { return Runtime::Current().System<EventSystem>(); }

EventSystem* EventSystem::Find() { return Runtime::HasCurrent() ? Runtime::Current().FindSystem<EventSystem>() : nullptr; }

// ---- feeding -------------------------------------------------------------------

void EventSystem::HandleInput(const InputEvent& event) {
    if (event.type != InputEventType::PointerDown && event.type != InputEventType::PointerMove &&
        event.type != InputEventType::PointerUp)
        return;
    // A press under way finishes here even if the overlay wants its end.
    if (_interceptor && !_data.pressed && _interceptor(event)) return;
    Process(event.type, event.position);
}

void EventSystem::Enqueue(const InputEvent& event) { _queue.push_back(event); }

// Swapping the queue out first means events enqueued by a handler wait for the next poll instead
// of growing the list being walked.
void EventSystem::PollEvents() {
    std::vector<InputEvent> events;
    events.swap(_queue);
    for (const InputEvent& e : events) HandleInput(e);
}

void EventSystem::PointerDown(Vector2 p) { HandleInput({InputEventType::PointerDown, p, true, Key::Unknown}); }
// The move carries the current button state, so the interceptor sees a held button as held.
void EventSystem::PointerMove(Vector2 p) { HandleInput({InputEventType::PointerMove, p, _data.pressed, Key::Unknown}); }
void EventSystem::PointerUp(Vector2 p) { HandleInput({InputEventType::PointerUp, p, false, Key::Unknown}); }

// ---- raycasts ------------------------------------------------------------------

void EventSystem::AddWorldRaycaster(IWorldRaycaster* raycaster) {
    if (!raycaster || std::find(_worldRaycasters.begin(), _worldRaycasters.end(), raycaster) != _worldRaycasters.end())
        return;
    _worldRaycasters.push_back(raycaster);
}

void EventSystem::RemoveWorldRaycaster(IWorldRaycaster* raycaster) { std::erase(_worldRaycasters, raycaster); }

// Canvases are laid out again before they are tested, so hits match the current screen size. UI
// hits come before world hits.
void EventSystem::RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results) {
    results.clear();
    if (UiSystem* ui = UiSystem::Find()) {
        const std::vector<Canvas*> canvases = ui->RootCanvases();
        std::vector<Graphic*> hits;
        // Highest sorting order first; among equals the later-drawn one.
        for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
            (*it)->UpdateLayout(ui->ScreenSize());
            hits.clear();
            (*it)->RaycastGraphics(screenPoint, hits);
            for (Graphic* g : hits) {
                RaycastResult r;
                r.gameObject = &g->GetGameObject();
                r.graphic = g;
                r.sortingOrder = (*it)->SortingOrder();
                results.push_back(r);
            }
        }
    }
    // Sorting a copy keeps the registration order intact, and the stable sort uses it to break
    // ties: orders 0, 5, 5 run as the first 5, the second 5, then 0.
    std::vector<IWorldRaycaster*> order = _worldRaycasters;
    std::stable_sort(order.begin(), order.end(),
                     [](const IWorldRaycaster* a, const IWorldRaycaster* b) { return a->RaycastOrder() > b->RaycastOrder(); });
    for (IWorldRaycaster* caster : order) {
        WorldRaycastHit hit;
        if (!caster->RaycastScreenPoint(screenPoint, hit) || !hit.gameObject) continue;
        RaycastResult r;
        r.gameObject = hit.gameObject;
        r.raycaster = caster;
        r.distance = hit.distance;
        r.worldPosition = hit.point;
        results.push_back(r);
    }
}

// Takes the front of the list, so between world raycasters the higher order wins, even if another
// one's hit is nearer.
RaycastResult EventSystem::Raycast(Vector2 screenPoint) {
    RaycastAll(screenPoint, _results);
    return _results.empty() ? RaycastResult{} : _results.front();
}

// ---- listeners -----------------------------------------------------------------

uint32_t EventSystem::AddPointerListener(PointerListener listener, ListenerScope scope) {
    _listeners.push_back({++_lastListenerId, scope, std::move(listener)});
    return _lastListenerId;
}

void EventSystem::RemovePointerListener(uint32_t id) {
    std::erase_if(_listeners, [id](const Listener& l) { return l.id == id; });
}

// Plain moves never reach NotOverUi listeners. For the other phases the flag set by the last press
// decides, wherever the pointer is now.
void EventSystem::Notify(PointerPhase phase) {
    const bool notOverUi = !_data.pressOverUi && phase != PointerPhase::Move;
    // A copy: a listener may add or remove listeners.
    const std::vector<Listener> listeners = _listeners;
    for (const Listener& l : listeners)
        if (l.scope == ListenerScope::Everywhere || notOverUi) l.callback(phase, _data);
}

// ---- processing ----------------------------------------------------------------

void EventSystem::Process(InputEventType type, Vector2 position) {
    _data.delta = position - _data.position;
    _data.position = position;
    _data.pointerCurrentRaycast = Raycast(position);
    GameObject* over = _data.pointerCurrentRaycast.gameObject.Get();
    // Hover comes first, so an object gets its enter before its down.
    UpdateHover(over);
    switch (type) {
        case InputEventType::PointerDown:
            if (_data.pressed) Release(over);  // a lost release: end that press first
            Press(over);
            Notify(PointerPhase::Down);
            break;
        case InputEventType::PointerMove:
            // A move without displacement still refreshes the hover above, since objects may have
            // moved under a resting pointer, but drags nothing and tells no listener.
            if (_data.delta == Vector2{0.0f}) break;
            if (!_data.pressed) {
                Notify(PointerPhase::Move);
                break;
            }
            // Runs before the notification because it may start the drag; the move that crosses
            // the threshold is then already reported as Drag.
            Move();
            Notify(_data.dragging ? PointerPhase::Drag : PointerPhase::Move);
            break;
        case InputEventType::PointerUp:
            if (!_data.pressed) break;
            Release(over);
            // Release has already cleared the press and drag objects here, but pressOverUi
            // survives it, which Notify relies on.
            Notify(PointerPhase::Up);
            break;
        default: break;
    }
}

// The hovered list runs from the object under the pointer up to the root. Going from A to its
// sibling B under P, the common object is P: A gets an exit, B an enter, and P and its ancestors
// nothing.
void EventSystem::UpdateHover(GameObject* over) {
    GameObject* previous = _hovered.empty() ? nullptr : _hovered.front().Get();
    // With nothing under the pointer and a non-empty list, the front object may have been
    // destroyed; its surviving ancestors still need their exits.
    if (over == previous && (over != nullptr || _hovered.empty())) return;
    std::vector<GameObject*> chain;
    for (Transform* t = over ? &over->GetTransform() : nullptr; t; t = t->Parent()) chain.push_back(&t->GetGameObject());
    // Objects that stay under the pointer (the common ancestors) hear nothing.
    const std::vector<Ref<GameObject>> old = std::move(_hovered);
    _hovered.clear();
    GameObject* common = nullptr;
    for (const Ref<GameObject>& o : old)
        if (o && std::find(chain.begin(), chain.end(), o.Get()) != chain.end()) {
            common = o.Get();
            break;
        }
    for (const Ref<GameObject>& o : old) {
        // The null test matters: without a common object, a destroyed entry would compare equal to
        // it and cut off the remaining exits.
        if (o.Get() == common && common) break;
        Execute<IPointerExitHandler>(o.Get(), _data, &IPointerExitHandler::OnPointerExit);
    }
    // Set between the two loops, so exit handlers still see the previous object and enter handlers
    // the new one.
    _data.pointerEnter = over;
    for (GameObject* o : chain) {
        if (o == common) break;
        Execute<IPointerEnterHandler>(o, _data, &IPointerEnterHandler::OnPointerEnter);
    }
    for (GameObject* o : chain) _hovered.emplace_back(o);
}

// The stroke's state is reset before any handler runs, so a down handler sees a fresh press with
// no movement.
void EventSystem::Press(GameObject* over) {
    _data.pressed = true;
    _data.eligibleForClick = true;
    _data.dragging = false;
    _data.delta = Vector2{0.0f};
    _data.pressPosition = _data.position;
    _data.pointerPressRaycast = _data.pointerCurrentRaycast;
    _data.pressOverUi = _data.pointerCurrentRaycast.IsUi();
    GameObject* press = ExecuteHierarchy<IPointerDownHandler>(over, _data, &IPointerDownHandler::OnPointerDown);
    // A click handler without a down handler still owns the press.
    if (!press) press = FindHandler<IPointerClickHandler>(over);
    _data.pointerPress = press;
    // Looked up separately from the press, so a child can own the press while an ancestor owns the
    // drag.
    _data.pointerDrag = FindHandler<IDragHandler>(over);
}

void EventSystem::Move() {
    GameObject* drag = _data.pointerDrag.Get();
    if (!_data.dragging) {
        const Vector2 moved = _data.position - _data.pressPosition;
        // Compares squared lengths: with a threshold of 10, a move of (6, 8) gives 100 against 100
        // and starts the drag.
        if (glm::dot(moved, moved) < _dragThreshold * _dragThreshold) return;
        // Set even when no object handles drags, so listeners still get the Drag phase.
        _data.dragging = true;
        Execute<IBeginDragHandler>(drag, _data, &IBeginDragHandler::OnBeginDrag);
    }
    if (!drag) return;
    // Another object took the drag: the press can no longer become a click.
    if (GameObject* press = _data.pointerPress.Get(); press != drag) {
        Execute<IPointerUpHandler>(press, _data, &IPointerUpHandler::OnPointerUp);
        _data.eligibleForClick = false;
        _data.pointerPress = nullptr;
    }
    // The move that begins the drag delivers its first drag call too.
    Execute<IDragHandler>(drag, _data, &IDragHandler::OnDrag);
}

// Handlers hear up, then click, then end-drag. A click needs the release to resolve to the same
// click handler as the press; a drag on that same object does not cancel it.
void EventSystem::Release(GameObject* over) {
    GameObject* press = _data.pointerPress.Get();
    Execute<IPointerUpHandler>(press, _data, &IPointerUpHandler::OnPointerUp);
    if (press && _data.eligibleForClick && FindHandler<IPointerClickHandler>(over) == press) {
        ++_data.clickCount;
        Execute<IPointerClickHandler>(press, _data, &IPointerClickHandler::OnPointerClick);
    }
    if (_data.dragging)
        if (GameObject* drag = _data.pointerDrag.Get())
            Execute<IEndDragHandler>(drag, _data, &IEndDragHandler::OnEndDrag);
    // Cleared only after the handlers, which can still read the press and drag objects.
    _data.pressed = false;
    _data.eligibleForClick = false;
    _data.dragging = false;
    _data.pointerPress = nullptr;
    _data.pointerDrag = nullptr;
}

}  // namespace Engine::UI
