/*
 * Builds the in-game canvas from code and returns an Interface with pointers to the parts that
 * other code has to wire up. BuildInterface creates the canvas and its layers in drawing order,
 * and the helpers ResultPanel and InGameBar fill in their share of the same Interface as they go.
 * Sizes come mostly from the sprites in the atlas, so the atlas has to exist beforehand.
 * Components with private fields are wired through SetFields, where numbers in the JSON stand for
 * objects in a reference table.
 */
#include "engine/core/FieldTraits.h"
#include "tools/content-builder/InterfaceBuilder.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteAtlas.h"
#include "game/GemDisplay.h"
#include "game/GoalDisplay.h"
#include "game/LocalizedText.h"
#include "tools/content-builder/Authoring.h"
#include "tools/content-builder/UiAtlasBuilder.h"
#include "tools/content-builder/UiParts.h"

namespace Tanglet::Content {

using namespace Engine;
using namespace Engine::UI;
namespace S = UiSprites;
using namespace UiParts;
using Image = Engine::UI::Image;

namespace {

const Color kPink{0.98f, 0.52f, 0.66f, 1.0f};
const Color kPinkDeep{0.84f, 0.32f, 0.49f, 1.0f};
const Color kInk{0.16f, 0.08f, 0.14f, 1.0f};
const Color kInkSoft{0.36f, 0.24f, 0.32f, 1.0f};
const Color kGold{1.0f, 0.84f, 0.4f, 1.0f};

// Handed to MakeButton for the wide buttons and the retry button alike, so they share one disabled
// look.
const Color kButtonDisabled{0.78f, 0.78f, 0.78f, 0.6f};

// Also sets how many reference numbers GemCounter uses: 12 gems take 10 to 21.
constexpr int kFlyingGems = 12;

// A sprite at its own size (or the size given).
GameObject* SpriteNode(const std::string& name, GameObject* parent, const char* sprite, Vector2 anchor,
                       Vector2 position, const Color& color = Color::White(), Vector2 size = Vector2(0.0f)) {
    // The x of the given size alone decides: a size with x at zero falls back to the sprite's own
    // size, whatever its y is.
    const Vector2 native = UiSpriteSize(sprite);
    GameObject* go = Node(name, parent, At(anchor, position, size.x > 0 ? size : native));
    AddSprite(*go, sprite, color);
    return go;
}

// A wide button face with an icon on the right of its label.
Button& WideButton(const std::string& name, GameObject* parent, const char* face, Vector2 position, const char* icon,
                   const Color& iconColor, const std::string& english, const std::string& japanese,
                   const Color& textColor, GameObject** out = nullptr) {
    GameObject* go = Node(name, parent, At({0.5f, 0.5f}, position, UiSpriteSize(face)));
    Image& image = AddSprite(*go, face);
    Button& button = MakeButton(*go, image, kButtonDisabled);
    // The label stretches with the face. Taking 150 off the width and shifting by -36 leaves 39
    // units free on the left and 111 on the right, where the icon sits.
    GameObject* label = Node("Label", go, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-36.0f, 6.0f}, {-150.0f, -40.0f}});
    AddLabel(*label, english, japanese, 64.0f, textColor);
    SpriteNode("Icon", go, icon, {1.0f, 0.5f}, {-86.0f, 6.0f}, iconColor, {64.0f, 64.0f});
    // Gives the caller the button's object when it wants to hang something on it, as ResultPanel
    // does with the badge.
    if (out) *out = go;
    return button;
}

// A result panel: a dim backdrop over the whole screen, the card, a star in
// its glow, the words and the buttons.
CanvasGroup* ResultPanel(const std::string& name, GameObject* canvas, bool withMyRoom, Interface& ui) {
    GameObject* root = Node(name, canvas, Stretch());
    auto& group = root->AddComponent<CanvasGroup>();
    // Plain white without a sprite, so the dim reaches the screen's edges.
    GameObject* backdrop = Node("Backdrop", root, Stretch());
    auto& dim = backdrop->AddComponent<Image>();
    dim.SetColor(Color{kInk.r, kInk.g, kInk.b, 0.42f});

    // The card with two buttons uses the panel sprite's own size and sits 40 units lower; the card
    // with one button gets a fixed, centred 900 x 760.
    const float cardY = withMyRoom ? -40.0f : 0.0f;
    const Vector2 cardSize = withMyRoom ? UiSpriteSize(S::kPanel) : Vector2(900.0f, 760.0f);
    GameObject* card = Node("Card", root, At({0.5f, 0.5f}, {0.0f, cardY}, cardSize));
    AddSprite(*card, S::kPanel, Color::White(), true);
    // Glow and star are both centred near the card's top edge, so about half of each rises above
    // the card. The glow comes first to lie behind the star.
    SpriteNode("Glow", card, S::kGlow, {0.5f, 1.0f}, {0.0f, 0.0f}, Color{kGold.r, kGold.g, kGold.b, 0.7f},
               {620.0f, 620.0f});
    SpriteNode("Star", card, S::kStar, {0.5f, 1.0f}, {0.0f, 10.0f});
    // The title stands on a darker copy of itself, a few units lower.
    GameObject* titleShadow = Node("Title Shadow", card, At({0.5f, 1.0f}, {0.0f, -197.0f}, {800.0f, 140.0f}));
    AddLabel(*titleShadow, "CLEAR!", "クリア！", 124.0f, kPinkDeep);
    GameObject* title = Node("Title", card, At({0.5f, 1.0f}, {0.0f, -190.0f}, {800.0f, 140.0f}));
    AddLabel(*title, "CLEAR!", "クリア！", 124.0f, kPink);
    GameObject* subtitle = Node("Subtitle", card, At({0.5f, 1.0f}, {0.0f, -282.0f}, {800.0f, 70.0f}));
    AddLabel(*subtitle, "The puppet struck the pose!", "ポーズがきまった！", 44.0f, kInkSoft);

    // A single button stands at -110. With two, they stand at -62 and -240, 178 units apart.
    const float nextY = withMyRoom ? -62.0f : -110.0f;
    // Each panel appends its own button, so the list follows the order in which BuildInterface
    // makes the panels: the one with the room button comes first.
    ui.nextButtons.push_back(&WideButton("Next Button", card, S::kButtonPink, {0.0f, nextY}, S::kIconNext,
                                         Color::White(), "NEXT", "つぎへ", Color::White()));
    // The panel without this button leaves both room fields as they are, so building it second
    // does not clear what the first panel stored.
    if (withMyRoom) {
        GameObject* roomObject = nullptr;
        ui.myRoomButton = &WideButton("My Room Button", card, S::kButtonCream, {0.0f, -240.0f}, S::kIconRoom,
                                      kPinkDeep, "MY ROOM", "マイルーム", kPinkDeep, &roomObject);
        ui.myRoomBadge = SpriteNode("Badge", roomObject, S::kBadge, {1.0f, 1.0f}, {-28.0f, -22.0f});
    }
    return &group;
}

// The gem counter: a pill with the gem icon (the flights' origin) and the
// amount; the flying gems and the target gauge live in the icon's space.
Component* GemCounter(GameObject* bar) {
    GameObject* counter = Node("Gem Counter", bar, At({1.0f, 1.0f}, {-36.0f, -40.0f}, UiSpriteSize(S::kPill), {1, 1}));
    AddSprite(*counter, S::kPill);
    // Shrinking by 110 and shifting by 40 leaves 95 units on the left for the gem icon and 15 on
    // the right.
    GameObject* amount = Node("Amount", counter, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {40.0f, 4.0f}, {-110.0f, 0.0f}});
    Text& amountText = AddLabel(*amount, "0", "", 54.0f, kInk);
    GameObject* icon = SpriteNode("Gem Icon", counter, S::kGem, {0.0f, 0.5f}, {60.0f, 4.0f}, Color::White(),
                                  {88.0f, 88.0f});

    GameObject* gauge = SpriteNode("Target Gauge", icon, S::kGaugeRing, {0.5f, 0.5f}, {0.0f, 0.0f},
                                   Color{1, 1, 1, 0.95f});
    GameObject* fill = SpriteNode("Fill", gauge, S::kGaugeDisc, {0.5f, 0.5f}, {0.0f, 0.0f}, kPink);
    auto* fillImage = fill->GetComponent<Image>();
    // The disc fills clockwise or counter to it from the top as a share of a full turn; at 0 none
    // of it is drawn, so the gauge starts empty. The small gem is added after it and stays visible
    // above the fill.
    fillImage->SetImageType(ImageType::Filled);
    fillImage->SetFillMethod(FillMethod::Radial360);
    fillImage->SetFillOrigin(FillOrigin::RadialTop);
    fillImage->SetFillAmount(0.0f);
    SpriteNode("Gem", gauge, S::kGem, {0.5f, 0.5f}, {0.0f, 2.0f}, Color::White(), {60.0f, 60.0f});
    gauge->SetActive(false);

    // The numbers are local to this table and mean nothing outside the SetFields call below. 1 to
    // 4 are the single parts and the gems start at 10, so the two ranges cannot meet.
    RefTable refs = {{1, &amountText}, {2, icon->GetComponent<RectTransform>()}, {3, gauge->GetComponent<Image>()}, {4, fillImage}};
    Json gems = Json::array();
    for (int i = 0; i < kFlyingGems; ++i) {
        GameObject* gem = SpriteNode("Flying Gem " + std::to_string(i + 1), icon, S::kGem, {0.5f, 0.5f},
                                     {0.0f, 0.0f}, Color::White(), {72.0f, 72.0f});
        // The gems wait inactive at the icon's centre. Their rectangles can still be referenced,
        // so the display receives the whole set.
        gem->SetActive(false);
        refs[10 + i] = gem->GetComponent<RectTransform>();
        gems.push_back(10 + i);
    }
    auto& display = counter->AddComponent<GemDisplay>();
    // The keys are field names and must match GemDisplay letter for letter, "_taget" included.
    // "_gemTransforms" takes an array of reference numbers, in the order the gems were made.
    SetFields(display,
              {{"_amountText", 1}, {"_gemContainer", 2}, {"_gemTransforms", gems}, {"_tagetGaugeImage", 3}, {"_tagetGaugeFillImage", 4}},
              refs);
    return &display;
}

// Puts the level number, goal, gem counter and retry button under one CanvasGroup, so they can be
// faded or blocked together through ui.uiGroup.
void InGameBar(GameObject* safeArea, Interface& ui) {
    GameObject* bar = Node("In-Game UI", safeArea, Stretch());
    ui.uiGroup = &bar->AddComponent<CanvasGroup>();

    // The pivot is the pill's own top left corner, so the offsets are the real margins: 36 from
    // the side and 40 from the top. The gem counter mirrors this on the right.
    GameObject* level = Node("Level", bar, At({0.0f, 1.0f}, {36.0f, -40.0f}, UiSpriteSize(S::kPill), {0, 1}));
    AddSprite(*level, S::kPill);
    GameObject* levelLabel = Node("Label", level, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0.0f, 4.0f}, {0.0f, 0.0f}});
    ui.levelText = &AddLabel(*levelLabel, "LEVEL 1", "", 50.0f, kPinkDeep);

    GameObject* frame = Node("Goal", bar, At({0.5f, 1.0f}, {0.0f, -24.0f}, UiSpriteSize(S::kGoalFrame), {0.5f, 1.0f}));
    AddSprite(*frame, S::kGoalFrame);
    GameObject* goal = Node("Goal Image", frame, At({0.5f, 0.5f}, {0.0f, 8.0f}, {232.0f, 232.0f}));
    ui.goalImage = &goal->AddComponent<RawImage>();
    // The thumbnail itself takes no hits.
    ui.goalImage->SetRaycastTarget(false);
    GameObject* tab = SpriteNode("Tab", frame, S::kPill, {0.5f, 0.0f}, {0.0f, 14.0f}, Color::White(), {180.0f, 60.0f});
    GameObject* tabLabel = Node("Label", tab, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0.0f, 3.0f}, {0.0f, 0.0f}});
    AddLabel(*tabLabel, "GOAL", "ゴール", 32.0f, kPinkDeep);
    auto& goalDisplay = frame->AddComponent<GoalDisplay>();
    SetFields(goalDisplay, {{"_goalImage", 1}}, {{1, ui.goalImage}});

    ui.gemDisplay = GemCounter(bar);

    GameObject* retry = Node("Retry Button", bar,
                             At({1.0f, 1.0f}, {-36.0f, -160.0f}, UiSpriteSize(S::kButtonRound), {1, 1}));
    Image& face = AddSprite(*retry, S::kButtonRound);
    MakeButton(*retry, face, kButtonDisabled);
    SpriteNode("Icon", retry, S::kIconRetry, {0.5f, 0.5f}, {0.0f, 6.0f}, kPinkDeep, {80.0f, 80.0f});
    // The interface hands out the rectangle, not the button; the button is found on the same
    // object.
    ui.retryButton = retry->GetComponent<RectTransform>();
}

}  // namespace

Interface BuildInterface(GameObject* parent) {
    Interface ui;
    // A missing atlas is logged and the build goes on, so the hierarchy and its links are still
    // complete.
    if (!InterfaceAtlas()) Log::Error("content builder: no interface atlas at {}; the interface draws plain", S::kAtlas);
    GameObject* canvasObject = NewObject("Canvas", parent);
    canvasObject->SetLayer(5);
    canvasObject->AddComponent<RectTransform>();
    ui.canvasObject = canvasObject;
    ui.canvas = &canvasObject->AddComponent<Canvas>();
    ui.scaler = &canvasObject->AddComponent<CanvasScaler>();
    ui.scaler->SetUiScaleMode(ScaleMode::ScaleWithScreenSize);
    // Matching the height gives a scale of screen height / 1920. At 1536 x 2048 that is 1.067 and
    // the canvas is 1440 x 1920, wider than the layout needs. At 1080 x 2400 it is 1.25 and the
    // canvas only 864 wide, too narrow for the 900 unit card.
    ui.scaler->SetReferenceResolution({1080.0f, 1920.0f});
    // Wider screens than 9:16 scale with the height; narrower ones are
    // switched to the width at start.
    ui.scaler->SetMatchWidthOrHeight(1.0f);

    // The cutting surface takes no raycasts itself: strokes reach it only
    // where no interface element is hit.
    GameObject* input = Node("User Input", canvasObject, Stretch());
    // The type is looked up by name first, so a build without it gives a warning and a null
    // userInput in place of a failed add.
    if (TypeRegistry::Find("UserInput"))
        ui.userInput = AddComponentByName(*input, "UserInput", Json::object());
    else
        Log::Warning("content builder: no UserInput component type yet; the scene cannot be played");

    // Children made later are drawn on top, so this order matters: the input surface lies lowest,
    // then the result panels, the in-game bar and last the hand.
    ui.resultGroup = ResultPanel("Result", canvasObject, true, ui);
    ui.resultGroupNoMyRoom = ResultPanel("Result (No My Room)", canvasObject, false, ui);

    GameObject* safeArea = Node("Safe Area", canvasObject, Stretch());
    // Without this type the panel simply keeps the full canvas size.
    if (TypeRegistry::Find("SafeArea")) AddComponentByName(*safeArea, "SafeArea", Json::object());
    InGameBar(safeArea, ui);

    const Vector2 handSize = UiSpriteSize(S::kHand);
    // Anchored to the canvas's bottom left corner with the pivot on the fingertip, so the position
    // is the point being touched: {540, 960} would put the fingertip in the middle of a 1080 x
    // 1920 canvas.
    GameObject* hand = Node("Hand", canvasObject, {{0, 0}, {0, 0}, HandFingertip(), {0.0f, 0.0f}, handSize});
    AddSprite(*hand, S::kHand);
    hand->SetActive(false);
    ui.hand = hand;
    return ui;
}

}  // namespace Tanglet::Content
