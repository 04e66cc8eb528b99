// The room of the My Room tests, built in code (see RoomFixture.h).

#include "engine/core/FieldTraits.h"
#include "tests/game/myroom/RoomFixture.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/GemDisplay.h"
#include "game/PlayData.h"
#include "game/UserInput.h"
#include "game/myroom/FurnitureButton.h"
#include "game/myroom/FurnitureTable.h"
#include "game/myroom/MyRoomCamera.h"
#include "game/myroom/MyRoomManager.h"
#include "tests/engine/core/TempFolder.h"


namespace Tanglet::Testing {

// Prepares the engine's shared state for one case, then assembles a My Room scene by hand. SetUp
// points the current application at a fresh data folder, fixes the screen at 540 x 960 and fills
// the furniture table before it calls Build. Build creates the object tree and joins its
// components through LoadFields, which finds the object for each field by the number it has in a
// LoadContext. The room manager is wired last, when the objects it refers to exist. TearDown then
// clears the shared application pointer.
void RoomTest::SetUp() {
    Engine::Log::SetEcho(false);
    Engine::Application::SetCurrent(&app);
    app.SetPersistentDataPath(dataDir.string());
    PlayData::ResetFilePath();
    Engine::Screen::SetDevice({540, 960, 420.0f, {0, 0, 540, 960}});
    Engine::RenderSystem::Current().SetDrawingFrames(false);
    UI::UiSystem::Current().SetScreenSize({540.0f, 960.0f});
    table.SetResourcePath("FurnitureTables/FurnitureTable_1");
    table.SetList({{1, "A", 100}, {2, "B", 50}, {3, "C", 300}, {4, "D", 20}});
    Build();
}
// The application is a member of the fixture and is destroyed after TearDown, so the current
// pointer must be cleared here or it would dangle into the next case.
void RoomTest::TearDown() {
    Engine::Application::SetCurrent(nullptr);
    PlayData::ResetFilePath();
    Engine::Log::SetEcho(true);
}

// Both anchors take the same point, so the rect does not stretch with its parent: the size delta
// is its whole size, and the position is an offset from that point.
UI::RectTransform& RoomTest::Rect(GameObject& go, Vector2 anchor, Vector2 size, Vector2 position) {
    auto& r = go.AddComponent<UI::RectTransform>();
    r.SetAnchorMin(anchor);
    r.SetAnchorMax(anchor);
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(position);
    return r;
}

void RoomTest::Build() {
    Engine::LoadContext ctx;
    auto* root = new GameObject("MyRoom");
    // The manager is added before the objects it needs exist; its fields stay unset until the
    // LoadFields call near the end, so no frame may run in between.
    room = &root->AddComponent<MyRoomManager>();

    auto* camObject = new GameObject("Room Camera", &root->GetTransform());
    camObject->GetTransform().SetLocalPosition({0.0f, 1.5f, -4.0f});
    camObject->GetTransform().SetLocalRotation(Engine::Math::Euler(10.0f, 0.0f, 0.0f));
    auto& camera = camObject->AddComponent<Engine::Camera>();
    view = &camObject->AddComponent<MyRoomCamera>();
    view->SetCamera(&camera);

    const char* names[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) {
        auto* piece = new GameObject(names[i], &root->GetTransform());
        // The x positions come out as -1.5, -0.5, 0.5 and 1.5, centred on the camera's x of 0, and
        // z 1 puts the row 5 units in front of the camera at z -4.
        piece->GetTransform().SetLocalPosition({-1.5f + float(i), 0.0f, 1.0f});
        piece->GetTransform().SetLocalScale({1.0f, 2.0f, 1.0f});
        pieces.push_back(piece);
    }
    effect = new GameObject("Unlock Effect", &root->GetTransform());

    auto* canvasObject = new GameObject("Canvas", &root->GetTransform());
    canvasObject->AddComponent<UI::RectTransform>();
    auto& canvas = canvasObject->AddComponent<UI::Canvas>();
    auto& scaler = canvasObject->AddComponent<UI::CanvasScaler>();
    Engine::Transform& ct = canvasObject->GetTransform();
    auto* surface = new GameObject("Input", &ct);
    surface->AddComponent<UI::RectTransform>();
    auto& input = surface->AddComponent<UserInput>();

    auto* intro = new GameObject("Introduction", &ct);
    intro->AddComponent<UI::RectTransform>();
    auto& introGroup = intro->AddComponent<UI::CanvasGroup>();
    auto* row = new GameObject("Buttons", &ct);
    Rect(*row, {0.5f, 0.0f}, {540, 200}, {0, 120});
    auto& rowGroup = row->AddComponent<UI::CanvasGroup>();
    Engine::Json buttonIds = Engine::Json::array();
    for (int i = 0; i < 3; ++i) {
        auto* b = new GameObject("Furniture Button " + std::to_string(i + 1), &row->GetTransform());
        // The centres lie at -170, 0 and 170. With a width of 150 that leaves gaps of 20, and the
        // outer edges at 245 stay inside the row's half width of 270.
        Rect(*b, {0.5f, 0.5f}, {150, 180}, {-170.0f + 170.0f * float(i), 0});
        b->AddComponent<UI::Image>();
        auto& button = b->AddComponent<UI::Button>();
        auto* thumb = new GameObject("Thumbnail", &b->GetTransform());
        thumb->AddComponent<UI::RectTransform>();
        auto& thumbImage = thumb->AddComponent<UI::Image>();
        auto* cost = new GameObject("Cost", &b->GetTransform());
        cost->AddComponent<UI::RectTransform>();
        auto& costText = cost->AddComponent<UI::Text>();
        auto& fb = b->AddComponent<FurnitureButton>();
        // Each button gets its own context because the numbers 1 to 3 are reused for its parts; in
        // the room's context they name other objects.
        Engine::LoadContext bc;
        bc.ids = {{1, &button}, {2, &costText}, {3, &thumbImage}};
        EXPECT_TRUE(fb.Type().LoadFields(&fb, {{"_button", 1}, {"_costText", 2}, {"_thumbnailImage", 3}}, bc, ""));
        buttons.push_back(&fb);
        // In the room's context the buttons take 100 to 102, the pieces 200 to 203 and the single
        // objects 1 to 8, so the ranges never meet. A new entry must keep clear of them.
        ctx.ids[100 + i] = &fb;
        buttonIds.push_back(100 + i);
    }

    auto* counter = new GameObject("Gems", &ct);
    auto& counterRect = Rect(*counter, {0.0f, 1.0f}, {200, 80}, {120, -60});
    auto* amount = new GameObject("Amount", &counter->GetTransform());
    amount->AddComponent<UI::RectTransform>();
    auto& amountText = amount->AddComponent<UI::Text>();
    Engine::LoadContext gc;
    gc.ids = {{1, &amountText}, {2, &counterRect}};
    Engine::Json gemIds = Engine::Json::array();
    for (int i = 0; i < 4; ++i) {
        auto* gem = new GameObject("Gem", &counter->GetTransform());
        // The gems are numbered 10 to 13, clear of 1 and 2, which this context already uses for
        // the text and the container.
        gc.ids[10 + i] = &gem->AddComponent<UI::RectTransform>();
        gem->AddComponent<UI::Image>();
        // Gems start inactive, so the counter shows none of them until something activates one.
        gem->SetActive(false);
        gemIds.push_back(10 + i);
    }
    gems = &counter->AddComponent<GemDisplay>();
    EXPECT_TRUE(gems->Type().LoadFields(gems, {{"_amountText", 1}, {"_gemContainer", 2}, {"_gemTransforms", gemIds}},
                                        gc, ""));

    auto* backObject = new GameObject("Back", &ct);
    Rect(*backObject, {1.0f, 1.0f}, {100, 100}, {-70, -70});
    backObject->AddComponent<UI::Image>();
    back = &backObject->AddComponent<UI::Button>();

    // These numbers must match the ones in the field list below; a swapped pair would hand a field
    // the wrong object.
    ctx.ids[1] = view;
    ctx.ids[2] = &scaler;
    ctx.ids[3] = &input;
    ctx.ids[4] = &rowGroup;
    ctx.ids[5] = gems;
    ctx.ids[6] = effect;
    ctx.ids[7] = &introGroup;
    ctx.ids[8] = back;
    Engine::Json pieceIds = Engine::Json::array();
    for (int i = 0; i < 4; ++i) {
        ctx.ids[200 + i] = pieces[i];
        pieceIds.push_back(200 + i);
    }
    EXPECT_TRUE(room->Type().LoadFields(room,
                                        {{"_camera", 1},
                                         {"_canvasScaler", 2},
                                         {"_userInput", 3},
                                         {"_buttonGroup", 4},
                                         {"_furnitureButtons", buttonIds},
                                         {"_gemDisplay", 5},
                                         {"_furnitures", pieceIds},
                                         {"_furnitureUnlockEffect", 6},
                                         {"_introductionGroup", 7},
                                         {"_backButton", 8}},
                                        ctx, ""));
    // Layout runs once the tree is complete and at the same size as the screen set in SetUp, so
    // the rects are worked out before the first frame.
    canvas.UpdateLayout({540.0f, 960.0f});
}

}  // namespace Tanglet::Testing
