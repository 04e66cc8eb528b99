/*
 * Checks the overlay through the UI system's draw lists: an injected key press must add one list
 * at the very end, where it is drawn on top, and a second press must take it away.
 */
#include "AdTestSupport.h"

#include "hypercasual/debug/DeveloperOverlay.h"

#include "engine/platform/PlatformSystem.h"

namespace {

using namespace AdTest;

TEST_F(AdFixture, TheDeveloperOverlayIsOffUntilItsKeyThenDrawsOverEveryCanvas) {
    auto& overlay = services->AddComponent<DeveloperOverlay>();
    overlay.systemService = hub;
    runtime().Frame(kStep);
    EXPECT_FALSE(overlay.Visible());
    // The count is taken while the overlay is off, as the base for both later comparisons.
    const size_t lists = Engine::UI::UiSystem::Current().DrawLists().size();
    auto key = [&] {
        Engine::PlatformSystem::Current().InjectEvent({Engine::InputEventType::KeyDown, {0, 0}, false, DeveloperOverlay::kToggleKey});
        runtime().Frame(kStep);
    };
    key();
    EXPECT_TRUE(overlay.Visible());
    runtime().Frame(kStep);
    const auto& drawn = Engine::UI::UiSystem::Current().DrawLists();
    ASSERT_EQ(drawn.size(), lists + 1);
    EXPECT_FALSE(drawn.back()->Commands().empty());
    key();
    EXPECT_FALSE(overlay.Visible());
    EXPECT_EQ(Engine::UI::UiSystem::Current().DrawLists().size(), lists);
}

}  // namespace
