/*
 * Puts one ImGui window over a canvas with a full-screen button and expects the overlay's draw
 * list to come after the canvas's, clicks over the window to miss the button, clicks elsewhere to
 * reach it, and the list to go once the overlay is destroyed.
 */
#include "UiTestSupport.h"

#include "engine/ui/Button.h"
#include "engine/ui/ImGuiOverlay.h"

#include <imgui.h>

using namespace UiTest;

namespace {

using ImGuiOverlayTest = UiFixture;

TEST_F(ImGuiOverlayTest, DrawsOverTheCanvasesAndTakesThePointerOverItsWindow) {
    SetScreen(1000, 500);
    Canvas& canvas = MakeCanvas();
    int clicks = 0;
    Button& pad = MakeImage(canvas.GetTransform(), "Pad", {1000, 500}).GetGameObject().AddComponent<Button>();
    pad.OnClick().AddListener([&] { ++clicks; });

    auto renderer = std::make_shared<MemoryRenderer>();
    auto overlay = std::make_unique<ImGuiOverlay>(renderer);
    overlay->AddWindow([] {
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize({300, 200});
        ImGui::Begin("Debug");
        ImGui::Text("dpi=%d", 440);
        ImGui::End();
    });
    runtime.Frame(0.02f);
    const auto& lists = UiSystem::Current().DrawLists();
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0], &canvas.DrawList());
    EXPECT_FALSE(lists[1]->Commands().empty());

    // ImGui learns where the pointer is over a frame, then keeps it.
    EventSystem& events = EventSystem::Current();
    // Pointer y counts up from the bottom while ImGui counts down from the top: on a 500-high
    // screen, y 450 is 50 below the top, inside the 300 by 200 window.
    events.PointerMove({100, 450});
    runtime.Frame(0.02f);
    events.PointerDown({100, 450});
    events.PointerUp({100, 450});
    EXPECT_EQ(clicks, 0);
    events.PointerMove({800, 100});
    runtime.Frame(0.02f);
    events.PointerDown({800, 100});
    events.PointerUp({800, 100});
    EXPECT_EQ(clicks, 1);

    overlay.reset();
    runtime.Frame(0.02f);
    EXPECT_EQ(UiSystem::Current().DrawLists().size(), 1u);
}

}  // namespace
