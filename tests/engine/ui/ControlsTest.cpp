/*
 * Plays pointer input on buttons and toggles and checks their clicks, states and drawn tint. The
 * fixture puts one canvas on a 1000 x 500 screen, so a control at its centre is hit at (500, 250).
 * Input goes straight to the event system, while colours are read from the canvas's vertices after
 * a render. That way the tests see the tint as drawn, apart from the colour stored in the graphic.
 */
#include "UiTestSupport.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Toggle.h"

using namespace UiTest;

namespace {

struct ControlsTest : UiFixture {
    Canvas* canvas = nullptr;
    EventSystem* events = nullptr;
    void SetUp() override {
        SetScreen(1000, 500);
        canvas = &MakeCanvas();
        events = &EventSystem::Current();
    }
    // A 200 x 100 button at the screen centre; its image is what it tints.
    Button& MakeButton(Transform& parent, const char* name) {
        Engine::UI::Image& image = MakeImage(parent, name, {200, 100});
        Button& b = image.GetGameObject().AddComponent<Button>();
        // Changes a copy and sets it back, so the other colours of the block keep their defaults.
        ColorBlock colors = b.Colors();
        colors.fadeDuration = 0;  // tints at once unless a case asks for a fade
        b.SetColors(colors);
        return b;
    }
    void Tap(Vector2 p) {
        events->PointerDown(p);
        events->PointerUp(p);
    }
    // Renders first so the list reflects the latest state, then takes the first vertex. The
    // control under test must therefore be the first thing drawn on the canvas; at(0) throws if
    // nothing was drawn.
    Rgba8 DrawnColor() {
        Render();
        return canvas->DrawList().Vertices().at(0).color;
    }
};

// One combination of the button's own flag and its group's flag, with the clicks a single tap
// should give.
struct InteractCase {
    bool buttonInteractable;
    bool groupInteractable;
    int clicks;
};

class ButtonInteractTest : public ControlsTest, public ::testing::WithParamInterface<InteractCase> {};

TEST_P(ButtonInteractTest, OnlyAnInteractableButtonClicksAndOthersShowTheDisabledColour) {
    const InteractCase c = GetParam();
    auto& group = MakeRect(canvas->GetTransform(), "Group", {1000, 500}).GetGameObject();
    group.AddComponent<CanvasGroup>().SetInteractable(c.groupInteractable);
    Button& button = MakeButton(group.GetTransform(), "Button");
    int clicks = 0;
    button.OnClick().AddListener([&] { ++clicks; });
    button.SetInteractable(c.buttonInteractable);
    runtime.Frame(0.02f);  // the group's effect shows at the next update

    Tap({500, 250});
    EXPECT_EQ(clicks, c.clicks);
    const bool enabled = c.buttonInteractable && c.groupInteractable;
    EXPECT_EQ(button.IsInteractable(), enabled);
    // After the tap the pointer still rests on the button, so an enabled one ends highlighted and
    // not in its normal colour.
    EXPECT_EQ(DrawnColor(), ToRgba8(enabled ? button.Colors().highlightedColor : button.Colors().disabledColor));
}

// The whole truth table: the two flags act as an AND, and one false is enough to stop the click.
INSTANTIATE_TEST_SUITE_P(Flags, ButtonInteractTest,
                         ::testing::Values(InteractCase{true, true, 1}, InteractCase{false, true, 0},
                                           InteractCase{true, false, 0}, InteractCase{false, false, 0}));

TEST_F(ControlsTest, ButtonTintFollowsHoverAndPressAndFadesOverItsDuration) {
    Button& button = MakeButton(canvas->GetTransform(), "Button");
    const ColorBlock colors = button.Colors();
    EXPECT_EQ(DrawnColor(), ToRgba8(colors.normalColor));
    events->PointerMove({500, 250});
    EXPECT_EQ(button.CurrentState(), SelectionState::Highlighted);
    events->PointerDown({500, 250});
    EXPECT_EQ(button.CurrentState(), SelectionState::Pressed);
    EXPECT_EQ(DrawnColor(), ToRgba8(colors.pressedColor));
    events->PointerUp({500, 250});
    // Hover outlasts the release, so the pointer has to leave the button before it returns to
    // Normal.
    events->PointerMove({10, 10});
    EXPECT_EQ(button.CurrentState(), SelectionState::Normal);

    // With a fade, the tint gets there over fadeDuration of unscaled time.
    ColorBlock slow = colors;
    slow.fadeDuration = 0.1f;
    slow.disabledColor = Color::Black();
    button.SetColors(slow);
    button.SetInteractable(false);
    // Half of the 0.1 s fade. The bounds are wide around the middle value of 128, so the check
    // does not hang on exact rounding.
    runtime.Frame(0.05f);
    const Rgba8 halfway = DrawnColor();
    EXPECT_GT(halfway.r, 64);
    EXPECT_LT(halfway.r, 192);
    // Another 0.15 s takes the fade well past its end, where the tint must stay at the target.
    runtime.RunFrames(3, 0.05f);
    EXPECT_EQ(DrawnColor(), ToRgba8(Color::Black()));
    // The stored colour is untouched by the tint.
    EXPECT_EQ(button.TargetGraphic()->GetColor(), Color::White());
}

TEST_F(ControlsTest, ListenersCanBeRemovedAndRemovingDuringAClickIsSafe) {
    Button& button = MakeButton(canvas->GetTransform(), "Button");
    int a = 0, b = 0;
    uint32_t idA = 0;
    // The listener captures idA by reference because the id is known only once AddListener has
    // returned; it is read later, during the click.
    idA = button.OnClick().AddListener([&] {
        ++a;
        button.OnClick().RemoveListener(idA);
    });
    button.OnClick().AddListener([&] { ++b; });
    Tap({500, 250});
    Tap({500, 250});
    // The first listener removes itself in the first tap and is not called in the second. The
    // other one must not be skipped in the tap where the removal happens, so it counts both.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

TEST_F(ControlsTest, ToggleFlipsOnClickAndSetWithoutNotifyStaysQuiet) {
    Engine::UI::Image& background = MakeImage(canvas->GetTransform(), "Toggle", {100, 100});
    Toggle& toggle = background.GetGameObject().AddComponent<Toggle>();
    Engine::UI::Image& check = MakeImage(background.GetTransform(), "Check", {50, 50});
    // Keeps the check mark out of raycasts, so a tap at the centre lands on the background that
    // carries the toggle.
    check.SetRaycastTarget(false);
    toggle.SetCheckGraphic(&check);
    std::vector<bool> changes;
    toggle.OnValueChanged().AddListener([&](bool on) { changes.push_back(on); });

    ASSERT_TRUE(toggle.IsOn());
    Tap({500, 250});
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_FALSE(check.Enabled());
    toggle.SetIsOnWithoutNotify(true);
    EXPECT_TRUE(toggle.IsOn());
    EXPECT_TRUE(check.Enabled());
    toggle.SetIsOn(true);  // no change, no call
    toggle.SetIsOn(false);
    toggle.SetInteractable(false);
    Tap({500, 250});
    // The two entries come from the first tap and from SetIsOn(false). The silent set, the set to
    // the value it already had and the tap while not interactable add nothing.
    EXPECT_EQ(changes, (std::vector<bool>{false, false}));
    EXPECT_FALSE(toggle.IsOn());
}

}  // namespace
