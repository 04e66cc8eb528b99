/*
 * Feeds presses, moves and releases to the event system and compares the events that arrive, line
 * by line, with what is expected. Recorder components on images and world objects append
 * "Name:Event" to one log shared by the fixture, so the order across objects is checked as well.
 * Most tests call the pointer methods directly and get their events at once; queued platform input
 * is handled when a frame runs. Positions are pixels on a 1000 x 500 screen, with its centre at
 * (500, 250).
 */
#include "UiTestSupport.h"

#include "engine/ui/CanvasGroup.h"

#include <fmt/format.h>

using namespace UiTest;

namespace {

// A camera raycaster stand-in: hits its object wherever the point is inside its screen rectangle.
class FakeWorldRaycaster final : public IWorldRaycaster {
public:
    FakeWorldRaycaster(GameObject* target, Rect area, int order = 0) : _target(target), _area(area), _order(order) {}
    int RaycastOrder() const override { return _order; }
    bool RaycastScreenPoint(Vector2 p, WorldRaycastHit& hit) override {
        // Counted before the area test, so a question that misses is also seen. The tests use it
        // to tell whether the raycaster was asked at all.
        ++calls;
        if (!_area.Contains(p)) return false;
        hit.gameObject = _target;
        hit.distance = 5;
        hit.point = {p.x, p.y, 5};
        return true;
    }
    // Public so a test can compare the count before and after a stroke.
    int calls = 0;

private:
    GameObject* _target;
    Rect _area;
    int _order;
};

struct EventSystemTest : UiFixture {
    Canvas* canvas = nullptr;
    EventSystem* events = nullptr;
    std::vector<std::string> log;

    void SetUp() override {
        SetScreen(1000, 500);
        canvas = &MakeCanvas();
        events = &EventSystem::Current();
    }
    // An image that records its events; size in pixels, position from the centre.
    PointerRecorder& Target(Transform& parent, const char* name, Vector2 size, Vector2 position = {0, 0}) {
        auto& image = MakeImage(parent, name, size, position);
        auto& r = image.GetGameObject().AddComponent<PointerRecorder>();
        r.log = &log;
        return r;
    }
    // An object without a canvas or graphic; the pointer reaches it only through a world raycaster
    // that reports it.
    GameObject& WorldObject(const char* name) {
        auto* go = new GameObject(name);
        go->AddComponent<PointerRecorder>().log = &log;
        return *go;
    }
    // Presses at the first point, moves through the rest and releases at the last. It needs at
    // least one point; with a single one the press and release fall on the same spot without a
    // move.
    void Stroke(std::initializer_list<Vector2> points) {
        auto it = points.begin();
        events->PointerDown(*it);
        Vector2 last = *it;
        for (++it; it != points.end(); ++it) events->PointerMove(last = *it);
        events->PointerUp(last);
    }
    // Only the press-related lines, without hover.
    std::vector<std::string> Presses() const {
        std::vector<std::string> out;
        for (const auto& line : log)
            if (line.find(":Enter") == std::string::npos && line.find(":Exit") == std::string::npos) out.push_back(line);
        return out;
    }
};

using Lines = std::vector<std::string>;

TEST_F(EventSystemTest, TheTopmostGraphicTakesThePressAndClick) {
    Target(canvas->GetTransform(), "Below", {400, 400});
    Target(canvas->GetTransform(), "Above", {100, 100});
    Stroke({{500, 250}});
    EXPECT_EQ(Presses(), (Lines{"Above:Down", "Above:Up", "Above:Click"}));
    log.clear();
    // 150 pixels right of the centre: inside the half width of 200 of Below, outside the 50 of
    // Above.
    Stroke({{650, 250}});  // outside the small one
    EXPECT_EQ(Presses(), (Lines{"Below:Down", "Below:Up", "Below:Click"}));

    // A higher sorting order wins even though it was made later and drawn elsewhere.
    Canvas& top = MakeCanvas("Top", 5);
    Target(top.GetTransform(), "Popup", {50, 50});
    // The newest canvas with the largest graphic, yet its order of -5 puts it behind the others,
    // so creation order alone does not decide.
    Canvas& bottom = MakeCanvas("Bottom", -5);
    Target(bottom.GetTransform(), "Backdrop", {1000, 500});
    log.clear();
    Stroke({{500, 250}});
    EXPECT_EQ(Presses(), (Lines{"Popup:Down", "Popup:Up", "Popup:Click"}));
}

TEST_F(EventSystemTest, EventsBubbleToTheNearestHandlingAncestorAndPlainGraphicsBlock) {
    PointerRecorder& panel = Target(canvas->GetTransform(), "Panel", {400, 400});
    auto& icon = MakeImage(panel.GetTransform(), "Icon", {50, 50});  // no handler of its own
    Stroke({{500, 250}});
    EXPECT_EQ(Presses(), (Lines{"Panel:Down", "Panel:Up", "Panel:Click"}));
    ASSERT_FALSE(panel.received.empty());
    // The event keeps the object that was hit, the icon, although the panel is the one that
    // handles it.
    EXPECT_EQ(panel.received.front().pointerCurrentRaycast.gameObject.Get(), &icon.GetGameObject());

    // A handler-less image on top still takes the pointer away from what is below.
    MakeImage(canvas->GetTransform(), "Cover", {1000, 500});
    log.clear();
    Stroke({{500, 250}});
    EXPECT_TRUE(Presses().empty());
    // The cover has no handler in its parents either, but the pointer still counts as being over
    // the UI.
    EXPECT_TRUE(events->IsPointerOverUi());
}

// Four images cover the centre above Below, each passed over for its own reason: no raycast
// target, a group that does not block, an inactive object and a disabled component.
TEST_F(EventSystemTest, RaycastsSkipWhatCannotTakeThePointer) {
    Target(canvas->GetTransform(), "Below", {400, 400});
    auto& noTarget = MakeImage(canvas->GetTransform(), "NoTarget", {100, 100});
    noTarget.SetRaycastTarget(false);
    auto& blocked = MakeImage(canvas->GetTransform(), "Unblocking", {100, 100});
    blocked.GetGameObject().AddComponent<CanvasGroup>().SetBlocksRaycasts(false);
    auto& hidden = MakeImage(canvas->GetTransform(), "Hidden", {100, 100});
    hidden.GetGameObject().SetActive(false);
    auto& faded = MakeImage(canvas->GetTransform(), "Disabled", {100, 100});
    faded.SetEnabled(false);
    EXPECT_EQ(events->Raycast({500, 250}).gameObject.Get()->Name(), "Below");
}

TEST_F(EventSystemTest, ClickNeedsTheReleaseOverThePressedObjectWhileStillEligible) {
    // Offsets from the centre: A is centred at (300, 250) and covers x 250 to 350, B is centred at
    // (700, 250).
    Target(canvas->GetTransform(), "A", {100, 100}, {-200, 0});
    Target(canvas->GetTransform(), "B", {100, 100}, {200, 0});
    struct Case {
        std::vector<Vector2> stroke;
        Lines expected;
    };
    // A step of (4, 2) is about 4.5 pixels and stays below the drag threshold; the jumps of 100
    // and 400 pixels exceed it and start a drag. The first move past the threshold sends both
    // BeginDrag and Drag.
    const Case cases[] = {
        // Within the drag threshold the press is still a click.
        {{{300, 250}, {304, 252}}, {"A:Down", "A:Up", "A:Click"}},
        // Released over another object: up for the pressed one, no click.
        {{{300, 250}, {700, 250}}, {"A:Down", "A:BeginDrag", "A:Drag", "A:Up", "A:EndDrag"}},
        // Dragged away and back: the same handler took down and drag, so it still clicks.
        {{{300, 250}, {400, 250}, {300, 250}},
         {"A:Down", "A:BeginDrag", "A:Drag", "A:Drag", "A:Up", "A:Click", "A:EndDrag"}},
    };
    for (const Case& c : cases) {
        log.clear();
        events->PointerDown(c.stroke.front());
        for (size_t i = 1; i < c.stroke.size(); ++i) events->PointerMove(c.stroke[i]);
        events->PointerUp(c.stroke.back());
        EXPECT_EQ(Presses(), c.expected);
    }
}

TEST_F(EventSystemTest, ADragTakenByAnAncestorCancelsTheChildsClick) {
    // A scroll-view-like parent takes drags; the child button takes clicks only.
    PointerRecorder& list = Target(canvas->GetTransform(), "List", {600, 400});
    auto& item = MakeImage(list.GetTransform(), "Item", {100, 100});
    // This recorder has no drag handling, so a drag on the item is looked for further up and found
    // at the list.
    item.GetGameObject().AddComponent<ClickRecorder>().log = &log;

    Stroke({{500, 250}, {500, 280}, {500, 300}});
    // When the list takes the drag, the item gets its Up at once, between BeginDrag and the first
    // Drag, and loses the click. The release then sends just EndDrag to the list.
    EXPECT_EQ(Presses(), (Lines{"Item:Down", "List:BeginDrag", "Item:Up", "List:Drag", "List:Drag", "List:EndDrag"}));
    // The last event received is EndDrag, which still carries where the press began.
    const PointerEventData& drag = list.received.back();
    EXPECT_EQ(drag.pressPosition, Vector2(500, 250));
    EXPECT_FALSE(drag.eligibleForClick);
}

TEST_F(EventSystemTest, DragDataCarriesPressPositionAndDelta) {
    PointerRecorder& pad = Target(canvas->GetTransform(), "Pad", {1000, 500});
    events->PointerDown({100, 200});
    events->PointerMove({150, 260});
    events->PointerMove({300, 400});
    ASSERT_GE(pad.received.size(), 2u);
    const PointerEventData& last = pad.received.back();
    EXPECT_EQ(last.position, Vector2(300, 400));
    EXPECT_EQ(last.pressPosition, Vector2(100, 200));
    // The delta counts from the previous move, not from the press: 300 - 150 and 400 - 260. The
    // press position stays at (100, 200) throughout.
    EXPECT_EQ(last.delta, Vector2(150, 140));
    EXPECT_TRUE(last.dragging);
    events->PointerUp({300, 400});
    EXPECT_FALSE(events->Pointer().pressed);
}

TEST_F(EventSystemTest, HoverSendsEnterAndExitButNotToSharedAncestors) {
    PointerRecorder& parent = Target(canvas->GetTransform(), "Parent", {600, 400});
    Target(parent.GetTransform(), "Left", {100, 100}, {-200, 0});
    Target(parent.GetTransform(), "Right", {100, 100}, {200, 0});
    events->PointerMove({300, 250});
    events->PointerMove({700, 250});
    events->PointerMove({5, 5});
    // Checks the whole log, as hover is the point here. Parent spans x 200 to 800, so going from
    // Left to Right stays inside it and sends it nothing. It gets its Exit when the pointer
    // reaches (5, 5), after the child's, from the inside out.
    EXPECT_EQ(log, (Lines{"Left:Enter", "Parent:Enter", "Left:Exit", "Right:Enter", "Right:Exit", "Parent:Exit"}));
}

TEST_F(EventSystemTest, WorldObjectsGetThePointerOnlyWhereNoUiIs) {
    GameObject& puppet = WorldObject("Puppet");
    // Covers the whole screen, also below the button, so the second stroke shows that the UI comes
    // before a world hit.
    FakeWorldRaycaster caster(&puppet, {0, 0, 1000, 500});
    events->AddWorldRaycaster(&caster);
    Target(canvas->GetTransform(), "Button", {100, 100});

    Stroke({{100, 100}});
    EXPECT_EQ(Presses(), (Lines{"Puppet:Down", "Puppet:Up", "Puppet:Click"}));
    EXPECT_FALSE(events->IsPointerOverUi());
    log.clear();
    Stroke({{500, 250}});
    EXPECT_EQ(Presses(), (Lines{"Button:Down", "Button:Up", "Button:Click"}));

    // The camera with the larger order is asked first; a gone raycaster is not asked at all.
    GameObject& prop = WorldObject("Prop");
    // Overlaps the first raycaster at (100, 100), where the larger order decides between prop and
    // puppet.
    FakeWorldRaycaster front(&prop, {0, 0, 200, 200}, 1);
    events->AddWorldRaycaster(&front);
    log.clear();
    Stroke({{100, 100}});
    EXPECT_EQ(Presses(), (Lines{"Prop:Down", "Prop:Up", "Prop:Click"}));
    events->RemoveWorldRaycaster(&front);
    // Taken after the removal: an unchanged count proves the raycaster was not asked, rather than
    // asked and outvoted.
    const int before = front.calls;
    Stroke({{100, 100}});
    EXPECT_EQ(front.calls, before);
    events->RemoveWorldRaycaster(&caster);

    std::vector<RaycastResult> all;
    events->AddWorldRaycaster(&caster);
    events->RaycastAll({500, 250}, all);
    // RaycastAll collects hits from both worlds, UI first, where a press would take just the
    // first.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_TRUE(all[0].IsUi());
    EXPECT_EQ(all[1].gameObject.Get(), &puppet);
    // The event system is given the address of a local, so it has to be taken out before the test
    // returns.
    events->RemoveWorldRaycaster(&caster);
}

TEST_F(EventSystemTest, ListenersHearScreenPointsOfStrokesThatNoUiTook) {
    Target(canvas->GetTransform(), "Button", {100, 100});
    Lines game, everything;
    // Builds a listener that writes into the given list by reference, so the lists must outlive
    // their registration. A trailing star marks an event that could still become a click.
    auto record = [](Lines& into) {
        return [&into](PointerPhase phase, const PointerEventData& d) {
            // Indexed by the value of PointerPhase, so the order of the names must follow the
            // enum.
            static const char* names[] = {"Down", "Move", "Drag", "Up"};
            into.push_back(fmt::format("{}({},{}){}", names[static_cast<int>(phase)], d.position.x, d.position.y,
                                       d.eligibleForClick ? "*" : ""));
        };
    };
    // Two scopes hear the same strokes: one gets those that began away from the UI, the other gets
    // all of them.
    const uint32_t gameId = events->AddPointerListener(record(game), ListenerScope::NotOverUi);
    events->AddPointerListener(record(everything), ListenerScope::Everywhere);

    // The cutting stroke of the game: press, two drags, release.
    Stroke({{100, 200}, {150, 260}, {300, 400}});
    // Nobody on the UI or in the world took the drag, so the stroke stays eligible until the
    // release, which has no star.
    EXPECT_EQ(game, (Lines{"Down(100,200)*", "Drag(150,260)*", "Drag(300,400)*", "Up(300,400)"}));
    // A stroke that starts on the button is the UI's alone.
    game.clear();
    everything.clear();
    // Two pixels are a plain Move, below the drag threshold; the jump to x 800 is a Drag. The
    // stroke ends well off the button, yet the first listener hears nothing, because where the
    // press began decides.
    Stroke({{500, 250}, {502, 250}, {800, 250}});
    EXPECT_TRUE(game.empty());
    EXPECT_EQ(everything, (Lines{"Down(500,250)*", "Move(502,250)*", "Drag(800,250)*", "Up(800,250)"}));

    events->RemovePointerListener(gameId);
    Stroke({{100, 200}});
    EXPECT_TRUE(game.empty());
}

TEST_F(EventSystemTest, PlatformEventsAreQueuedForStepOneAndAnInterceptorCanTakeThem) {
    PointerRecorder& pad = Target(canvas->GetTransform(), "Pad", {1000, 500});
    events->Enqueue({InputEventType::PointerDown, {10, 10}, true});
    events->Enqueue({InputEventType::KeyDown, {0, 0}, false, 'a'});
    events->Enqueue({InputEventType::PointerUp, {10, 10}, false});
    // Enqueue must not deliver anything by itself; the events wait for the next frame.
    EXPECT_TRUE(pad.received.empty());
    runtime.Frame(0.02f);
    // The key event between press and release does not disturb the click.
    EXPECT_EQ(Presses(), (Lines{"Pad:Down", "Pad:Up", "Pad:Click"}));

    log.clear();
    // Takes everything with x below 100: the stroke at x 50 vanishes, the one at x 150 gets
    // through.
    events->SetInterceptor([](const InputEvent& e) { return e.position.x < 100; });
    Stroke({{50, 50}});
    EXPECT_TRUE(Presses().empty());
    Stroke({{150, 50}});
    EXPECT_EQ(Presses(), (Lines{"Pad:Down", "Pad:Up", "Pad:Click"}));
    // A press under way is finished by the event system whatever the interceptor says.
    log.clear();
    events->PointerDown({150, 50});
    // The release at x 50 falls in the intercepted area, but the press began outside it. Without
    // this rule the pad would stay pressed.
    events->PointerUp({50, 50});
    EXPECT_EQ(Presses(), (Lines{"Pad:Down", "Pad:Up", "Pad:Click"}));
    events->SetInterceptor(nullptr);
}

TEST_F(EventSystemTest, ATargetDestroyedDuringThePressIsForgotten) {
    PointerRecorder& pad = Target(canvas->GetTransform(), "Pad", {1000, 500});
    events->PointerDown({10, 10});
    Object::Destroy(&pad.GetGameObject());
    // Running a frame lets the destruction take effect before the pointer moves on. The log
    // belongs to the fixture, so it can still be read once the recorder is gone.
    runtime.Frame(0.02f);
    events->PointerMove({200, 10});
    events->PointerUp({200, 10});
    // No drag, Up or Click follows, and the pointer's pressed state must still clear at the
    // release.
    EXPECT_EQ(Presses(), (Lines{"Pad:Down"}));
    EXPECT_FALSE(events->Pointer().pressed);
}

}  // namespace
