// Opening a window replaces the headless renderer that the first frames drew
// on. Everything that held GPU resources on the old one lets go of them
// without touching it, and makes them again on the new one.

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/render/Font.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/platform/UiBridge.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Engine {
namespace {

TEST(RendererSwap, UiTextDrawnHeadlessKeepsWorkingAfterAWindowOpens) {
    if (!std::filesystem::exists(TANGLET_DEFAULT_FONT)) GTEST_SKIP() << "system fonts missing";
    LogCapture log;
    {
        Runtime runtime;
        UI::UiBridge bridge;
        auto* canvasObject = new GameObject("Canvas");
        canvasObject->AddComponent<UI::Canvas>();
        auto* label = new GameObject("Label", &canvasObject->GetTransform());
        label->AddComponent<UI::RectTransform>().SetSizeDelta({600, 200});
        label->AddComponent<UI::Text>().SetText("Level 1");

        runtime.Frame(1.0f / 60.0f);
        RenderSystem& rs = RenderSystem::Current();
        UI::UiSystem& ui = UI::UiSystem::Current();
        ASSERT_TRUE(rs.HasRenderer()) << "the first frame draws on the default offscreen renderer";
        ASSERT_NE(ui.DefaultFont(), nullptr);
        const std::weak_ptr<Renderer> headless = rs.SharedRenderer();

        WindowSettings settings;
        settings.profile = "phone-small";
        ASSERT_TRUE(PlatformSystem::Current().OpenWindow(settings));
        EXPECT_TRUE(headless.expired()) << "the window's renderer replaces the headless one";
        runtime.Frame(1.0f / 60.0f);

        ASSERT_TRUE(rs.HasRenderer());
        EXPECT_EQ(ui.GetRenderer(), rs.GetRenderer());
        ASSERT_NE(ui.DefaultFont(), nullptr);
        EXPECT_TRUE(ui.DefaultFont()->BelongsTo(rs.GetRenderer()));
        // The text's quads name the new font atlas.
        ASSERT_FALSE(rs.LastFrame().ui.empty());
        const UiDrawList& list = *rs.LastFrame().ui.front();
        ASSERT_FALSE(list.Commands().empty());
        EXPECT_EQ(list.Commands().front().texture, ui.DefaultFont()->Atlas());
    }
    // Tearing down the runtime frees the new font on the live renderer and
    // nothing on the old one (AddressSanitizer watches this part).
    EXPECT_FALSE(log.Contains("GL error")) << "the old renderer must go with its own context current";
}

}  // namespace
}  // namespace Engine
