/*
 * Loads sprite atlases and UI templates from JSON files written to a temporary folder and checks
 * what comes out. Each test starts with that folder as the asset root and one good atlas in it,
 * which the template test also uses for its image. Broken atlases must load as null and leave an
 * error with the file and the JSON path of the bad entry. The template test goes the full round:
 * parse, instantiate, lay out, draw and write back to JSON.
 */
#include "UiTestSupport.h"

#include "engine/core/HierarchyFile.h"
#include "engine/core/Log.h"
#include "engine/core/ResourceCache.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace UiTest;

namespace {

struct AssetsTest : UiFixture {
    std::filesystem::path root;
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // string literal.
        char tmpl[] = "/tmp/tanglet-ui-XXXXXX";
        root = mkdtemp(tmpl);
        // Resource paths such as "UI/Atlas" are looked up below this root, so it has to be set
        // before a test loads anything.
        runtime.Assets().SetRoot(root);
        Write("UI/Atlas.json", R"({"type": "SpriteAtlas", "texture": "UI/AtlasTexture", "width": 128, "height": 64,
            "sprites": [{"name": "Gem", "rect": [0, 0, 32, 32]}, {"name": "Hand", "rect": [32, 0, 64, 64]}]})");
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    void Write(const std::string& relative, const std::string& text) {
        const auto file = root / relative;
        // Creates the folders first, since an ofstream does not make missing directories.
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
};

TEST_F(AssetsTest, SpriteAtlasLoadsByResourcePath) {
    auto atlas = Resources::Load<SpriteAtlas>("UI/Atlas");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->TexturePath(), "UI/AtlasTexture");
    ASSERT_EQ(atlas->Sprites().size(), 2u);
    const Sprite* hand = atlas->FindSprite("Hand");
    ASSERT_NE(hand, nullptr);
    Vector2 uv0, uv1;
    // Hand covers x 32 to 96 of 128 and y 0 to 64 of 64, so u runs from 0.25 to 0.75 and v from 0
    // to 1.
    atlas->GetUv(*hand, uv0, uv1);
    EXPECT_EQ(uv0, Vector2(0.25f, 0));
    EXPECT_EQ(uv1, Vector2(0.75f, 1));
    EXPECT_EQ(atlas->FindSprite("Nope"), nullptr);
}

TEST_F(AssetsTest, BrokenAtlasesAreRejectedNamingFileAndSprite) {
    struct Case {
        const char* sprites;
        const char* message;
    };
    // Each message starts with the JSON path of the fault, with sprites counted from 0. In the
    // second case B spans x 120 to 136 on a texture 128 wide. The last two have a zero width and a
    // rect with two numbers instead of four.
    const Case cases[] = {
        {R"([{"name": "A", "rect": [0, 0, 8, 8]}, {"name": "A", "rect": [8, 0, 8, 8]}])", "/sprites/1/name: \"A\" appears twice"},
        {R"([{"name": "A", "rect": [0, 0, 8, 8]}, {"name": "B", "rect": [120, 0, 16, 8]}])", "/sprites/1/rect: \"B\""},
        {R"([{"name": "", "rect": [0, 0, 8, 8]}])", "/sprites/0/name: a sprite needs a name"},
        {R"([{"name": "A", "rect": [0, 0, 0, 8]}])", "/sprites/0/rect"},
        {R"([{"name": "A", "rect": [0, 0]}])", "/sprites/0/rect"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new path for each case, so no load can be answered by an earlier one.
        const std::string path = "UI/Broken" + std::to_string(n++);
        Write(path + ".json", std::string(R"({"type": "SpriteAtlas", "texture": "T", "width": 128, "height": 64, "sprites": )") +
                                  c.sprites + "}");
        // Made anew for each case, so a message from an earlier case cannot satisfy the checks
        // below.
        LogCapture log;
        EXPECT_EQ(Resources::Load<SpriteAtlas>(path), nullptr) << c.message;
        EXPECT_TRUE(log.Contains(LogLevel::Error, path + ".json")) << c.message;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.message)) << c.message;
    }
}

// Every UI component stores its fields: a template with a whole screen loads
// with its values and references, and writes back the same.
TEST_F(AssetsTest, TemplatesHoldUiComponentsWithTheirFields) {
    // The ids tie references together: the button's targetGraphic 11 is the Image beside it, while
    // the toggle's graphic 21 is the id of the child object Check, which carries a RawImage. The
    // enum fields are stored as numbers; imageType 3 and fillMethod 4, for instance, read back as
    // Filled and Radial360 below.
    Write("Templates/Menu.json", R"({"root": {"id": 1, "name": "Menu", "components": [
        {"type": "RectTransform", "id": 2},
        {"type": "Canvas", "sortingOrder": 3},
        {"type": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5},
        {"type": "CanvasGroup", "alpha": 0.5, "interactable": false, "blocksRaycasts": true}],
      "children": [
        {"id": 10, "name": "Close", "components": [
          {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
           "anchoredPosition": [-10, -10], "sizeDelta": [80, 80]},
          {"type": "Image", "id": 11, "atlas": "UI/Atlas", "sprite": "Gem", "color": [1, 0, 0, 1],
           "imageType": 3, "fillMethod": 4, "fillOrigin": 2, "fillAmount": 0.25, "fillClockwise": false},
          {"type": "Button", "interactable": false, "targetGraphic": 11,
           "colors": {"disabledColor": [0, 0, 0, 0.5], "fadeDuration": 0}}]},
        {"id": 20, "name": "Fps", "components": [
          {"type": "RectTransform"}, {"type": "Text", "text": "接続 OK", "fontSize": 32, "alignment": 4, "raycastTarget": false},
          {"type": "Toggle", "isOn": false, "graphic": 21}],
         "children": [{"id": 21, "name": "Check", "components": [{"type": "RawImage", "uvRect": [0, 0, 0.5, 0.5]}]}]}]}})");
    auto tmpl = Resources::Load<Template>("Templates/Menu");
    ASSERT_TRUE(tmpl);
    GameObject* menu = Instantiate(*tmpl, nullptr);
    ASSERT_NE(menu, nullptr);

    auto* canvas = menu->GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->SortingOrder(), 3);
    EXPECT_FLOAT_EQ(menu->GetComponent<CanvasScaler>()->MatchWidthOrHeight(), 0.5f);
    EXPECT_FALSE(menu->GetComponent<CanvasGroup>()->Interactable());

    Transform* close = menu->GetTransform().Find("Close");
    ASSERT_NE(close, nullptr);
    auto* image = close->GetGameObject().GetComponent<Engine::UI::Image>();
    auto* button = close->GetGameObject().GetComponent<Button>();
    ASSERT_TRUE(image && button);
    EXPECT_EQ(image->GetImageType(), ImageType::Filled);
    EXPECT_EQ(image->GetFillMethod(), FillMethod::Radial360);
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.25f);
    EXPECT_FALSE(image->FillClockwise());
    ASSERT_NE(image->Atlas(), nullptr);
    EXPECT_EQ(image->SpriteName(), "Gem");
    EXPECT_EQ(button->TargetGraphic(), image);  // remapped into the copy
    EXPECT_EQ(button->Colors().disabledColor, Color(0, 0, 0, 0.5f));
    // The button loads as not interactable with a fadeDuration of 0, so its disabled colour
    // replaces the stored red tint without a frame having run.
    EXPECT_EQ(image->TintColor(), Color(0, 0, 0, 0.5f));  // disabled from the start

    auto* text = menu->GetTransform().Find("Fps")->GetGameObject().GetComponent<Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "接続 OK");
    EXPECT_EQ(text->Alignment(), TextAlignment::MiddleCenter);
    auto* toggle = text->GetGameObject().GetComponent<Toggle>();
    ASSERT_NE(toggle->CheckGraphic(), nullptr);
    // The toggle was stored with isOn false, so its check graphic must already be switched off
    // after loading.
    EXPECT_FALSE(toggle->CheckGraphic()->Enabled());

    // The screen equals the scaler's reference resolution, so the canvas scale is 1. The anchor
    // and pivot are both the top right corner, which puts that corner of Close at 1080 - 10 and
    // 1920 - 10.
    SetScreen(1080, 1920);
    Render();
    const auto corners = close->GetGameObject().GetComponent<RectTransform>()->GetWorldCorners();
    EXPECT_NEAR(corners[2].x, 1070, 1e-3f);
    EXPECT_NEAR(corners[2].y, 1910, 1e-3f);

    const Json saved = HierarchyFile::WriteObject(*menu);
    // Children and components keep their order when written: Close is the first child and its
    // Image follows the RectTransform.
    const Json& imageJson = saved["children"][0]["components"][1];
    EXPECT_EQ(imageJson["atlas"], "UI/Atlas");
    // 0.25 has an exact binary form, so it survives the way from float to JSON and can be compared
    // exactly.
    EXPECT_EQ(imageJson["fillAmount"], 0.25);
}

}  // namespace
