#include "engine/core/FieldTraits.h"
#include "tools/content-builder/MainSceneBuilder.h"

#include "engine/core/HierarchyFile.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderPipelineAsset.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GoalImageMaker.h"
#include "game/Studio.h"
#include "tools/content-builder/Authoring.h"
#include "tools/content-builder/InterfaceBuilder.h"
#include "tools/content-builder/SpritePainter.h"
#include "tools/content-builder/StageLayout.h"
#include "tools/content-builder/StudioBuilder.h"
#include "tools/content-builder/UiAtlasBuilder.h"

#include <fstream>

namespace Tanglet::Content {

using namespace Engine;

namespace {

constexpr const char* kScene = "Scenes/Main";
constexpr const char* kCelebration = "Templates/LevelComplete";
constexpr const char* kGlowTexture = "Textures/Glow";
constexpr const char* kConfettiTexture = "Textures/Confetti";
constexpr const char* kGlowMaterial = "Materials/CelebrationGlow";
constexpr const char* kConfettiMaterial = "Materials/Confetti";
constexpr const char* kTrailMaterial = "Materials/FingerTrail";
constexpr const char* kDebugMenu = "Brindle/Prefabs/DebugMenu";
// Keypad corners: bottom left, bottom right, top left, top right opens the
// debug menu; the same corners the other way round the mediation debugger.
// Each has a command of its own: the ad wrapper replaces the callback of the
// command it is given, so a shared one would open the debugger only.
constexpr const char* kHiddenCode = "1379";
constexpr const char* kMediationDebuggerCode = "9731";
// The render settings the service hub picks from by shadow-map size.
constexpr int kShadowMapSizes[] = {1024, 2048, 4096};

// The next level waits 12 units to the side of the play position.
const Vector3 kStandbyPosition{12.0f, 0.0f, 0.0f};
// Goal poses are made far below the stage, out of every play camera's view;
// the goal camera's rig stands there as the main camera's rig stands at the
// play position.
const Vector3 kGoalImagePosition{0.0f, -40.0f, 0.0f};
// The finger trail runs in a plane between the camera and the puppet.
constexpr float kTrailZ = -3.0f;

// Writes the material and also hands it back for use on the objects being built. The result of the
// write goes into ok instead of the return value, so building goes on after a failure. The outline
// and shadow passes are switched off because these materials are for flat effects: glow, paper
// chips and the trail.
std::shared_ptr<Material> WriteMaterial(const std::filesystem::path& assets, const std::string& path, ShaderKind shader,
                                        const Color& color, std::shared_ptr<Texture2D> texture, bool& ok) {
    auto m = std::make_shared<Material>(shader, color);
    m->SetShaderPassEnabled("OUTLINE", false);
    m->SetShaderPassEnabled("SHADOWCASTER", false);
    if (texture) m->SetMainTexture(std::move(texture));
    m->SetResourcePath(path);
    // The name is the last part of the path: Materials/FingerTrail gives FingerTrail.
    m->SetName(std::filesystem::path(path).filename().string());
    ok &= Resources::WriteDataAssetFile(*m, assets / (path + ".json"));
    return m;
}

// Paints to a PNG first and then loads that file by its resource path, so the returned texture is
// the stored one and not a loose copy in memory. Loading before the write would find no file on a
// first run, or the previous picture on a later one.
std::shared_ptr<Texture2D> WriteParticleTexture(const std::filesystem::path& assets, const char* path,
                                                const SpritePainter& painter, bool& ok) {
    const std::filesystem::path file = assets / (std::string(path) + ".png");
    // The Textures folder is not among those main creates, so it is made here.
    std::filesystem::create_directories(file.parent_path());
    ok &= painter.Result(Color::White()).WritePng(file.string());
    return Resources::Load<Texture2D>(path);
}

// A soft round glow for the flash and the sparkles.
std::shared_ptr<Texture2D> WriteGlowTexture(const std::filesystem::path& assets, bool& ok) {
    SpritePainter painter(128, 128);
    painter.Soft([](Vector2 q) { return Shapes::Circle(q, {64, 64}, 4); }, Color::White(), 112.0f);
    return WriteParticleTexture(assets, kGlowTexture, painter, ok);
}

// A crisp paper chip, a little longer than wide, for the confetti.
std::shared_ptr<Texture2D> WriteConfettiTexture(const std::filesystem::path& assets, bool& ok) {
    // The chip is painted white because its colour comes later, from the startColor of each burst;
    // one texture then serves all the confetti colours.
    SpritePainter painter(32, 32);
    painter.Fill([](Vector2 q) { return Shapes::RoundedBox(q, {16, 16}, {13, 8}, 2.5f); }, Color::White());
    return WriteParticleTexture(assets, kConfettiTexture, painter, ok);
}

ParticleSystem& Particles(GameObject& parent, const std::string& name, const Vector3& position, const Vector3& euler,
                          const std::shared_ptr<Material>& material, const Json& fields) {
    GameObject* go = NewObject(name, &parent, position);
    go->GetTransform().SetLocalRotation(Math::Euler(euler));
    auto& particles = go->AddComponent<ParticleSystem>();
    particles.SetSharedMaterial(material);
    particles.SetShadowCastingMode(ShadowCastingMode::Off);
    SetFields(particles, fields);
    return particles;
}

// Settings for a single puff: no steady rate, one burst at time 0, no loop. maxParticles equals
// count so that the whole burst fits. The duration outlasts the particles by half a second, so a
// popper with a lifetime of 2.6 runs for 3.1 seconds. The seed is fixed by the caller, which keeps
// the written file the same on each run.
Json Burst(int count, float speed, float size, float lifetime, float gravity, float cone, const Color& color,
           uint32_t seed, bool additive = false) {
    return {{"playOnAwake", true},
            {"looping", false},
            {"duration", lifetime + 0.5f},
            {"emissionEnabled", true},
            {"rateOverTime", 0},
            {"bursts", Json::array({{{"time", 0}, {"count", count}}})},
            {"startLifetime", lifetime},
            {"startSpeed", speed},
            {"startSize", size},
            {"startColor", {color.r, color.g, color.b, color.a}},
            {"gravityModifier", gravity},
            {"coneAngle", cone},
            {"maxParticles", count},
            {"randomSeed", seed},
            {"additive", additive},
            {"fadeOut", true}};
}

// Confetti from two party poppers at the floor's front corners and a short
// shower from above, and a brief flash of light with golden sparks over the
// puppet (the sparks blend rather than add: the stage is pale).
GameObject* BuildCelebration(const std::filesystem::path& assets, bool& ok) {
    auto confetti = WriteMaterial(assets, kConfettiMaterial, ShaderKind::UnlitTransparent, Color::White(),
                                  WriteConfettiTexture(assets, ok), ok);
    auto glow = WriteMaterial(assets, kGlowMaterial, ShaderKind::UnlitTransparent, Color::White(),
                              WriteGlowTexture(assets, ok), ok);
    GameObject* root = NewObject("LevelComplete");
    const Color colors[] = {{0.98f, 0.52f, 0.66f, 1}, {1.0f, 0.82f, 0.3f, 1}, {0.45f, 0.85f, 0.75f, 1}, {0.5f, 0.7f, 1.0f, 1}};
    uint32_t seed = 11;
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -1.35f : 1.35f;
        const float yaw = side == 0 ? 14.0f : -14.0f;
        for (int c = 0; c < 3; ++c)
            Particles(*root, std::string(side == 0 ? "Popper Left " : "Popper Right ") + std::to_string(c + 1),
                      {x, -1.4f, -1.5f}, {-72.0f, yaw, 0.0f}, confetti,
                      Burst(16, 6.2f, 0.12f, 2.6f, 0.5f, 20.0f, colors[(c + side) % 4], seed++));
    }
    Particles(*root, "Shower", {0.0f, 5.0f, -1.0f}, {90.0f, 0.0f, 0.0f}, confetti,
              Burst(24, 1.2f, 0.11f, 3.0f, 0.12f, 70.0f, colors[3], seed++));
    Particles(*root, "Flash", {0.0f, 1.2f, -0.6f}, {0.0f, 0.0f, 0.0f}, glow,
              Burst(1, 0.0f, 3.4f, 0.45f, 0.0f, 0.0f, {1.0f, 0.94f, 0.8f, 0.6f}, seed++, true));
    Particles(*root, "Sparkles", {0.0f, 1.2f, -0.8f}, {0.0f, 180.0f, 0.0f}, glow,
              Burst(28, 3.2f, 0.3f, 0.7f, 0.2f, 80.0f, {1.0f, 0.76f, 0.22f, 1.0f}, seed++));
    return root;
}

// Adds a component by its registered name, or returns null with a warning when the type is
// unknown. A missing type does not clear ok, so the scene is still written; callers must test the
// pointer before they build on it.
Component* AddNamed(GameObject& object, const char* type, const Json& fields, const RefTable& refs) {
    if (!TypeRegistry::Find(type)) {
        Log::Warning("content builder: no {} component type yet; the scene \"Main\" goes without it", type);
        return nullptr;
    }
    return AddComponentByName(object, type, fields, refs);
}

// The level editor, with its header low on the floor of the stage, below
// the puppet and above the banner, where nothing of the game's interface sits. The game hides the
// header until the authoring program turns edit mode on, and drops the whole
// object outside the authoring environment.
Component* BuildLevelEditor(GameObject& canvas) {
    GameObject* editor = NewObject("Level Editor", &canvas);
    editor->SetLayer(5);  // "UI"
    auto& area = editor->AddComponent<UI::RectTransform>();
    area.SetAnchorMin({0.0f, 0.0f});
    area.SetAnchorMax({1.0f, 1.0f});
    area.SetSizeDelta({0.0f, 0.0f});
    GameObject* header = NewObject("Header", editor);
    header->SetLayer(5);
    auto& rect = header->AddComponent<UI::RectTransform>();
    rect.SetAnchorMin({0.5f, 0.0f});
    rect.SetAnchorMax({0.5f, 0.0f});
    rect.SetAnchoredPosition({0.0f, 205.0f});
    rect.SetSizeDelta({1000.0f, 100.0f});
    auto& text = header->AddComponent<UI::Text>();
    text.SetText("EDIT MODE");
    text.SetFontSize(72.0f);
    text.SetColor({0.86f, 0.18f, 0.3f, 1.0f});
    text.SetAlignment(TextAlignment::MiddleCenter);
    text.SetWrap(false);
    // The label lets touches pass, so it does not block what lies beneath.
    text.SetRaycastTarget(false);
    // The 1 in the field data is not a value but a key into the table beside it, which maps it to
    // the header text.
    return AddNamed(*editor, "LevelEditor", {{"_headerText", 1}, {"ropeTemplate", "Templates/Rope"}}, {{1, &text}});
}

// The celebration effect as a template of its own; the game manager
// instantiates it on every clear.
void WriteCelebration(const std::filesystem::path& assets, bool& ok) {
    GameObject* celebration = BuildCelebration(assets, ok);
    Template t;
    t.SetRoot(celebration);
    ok &= Resources::WriteTemplateFile(t, assets / (std::string(kCelebration) + ".json"));
}

// The main camera on its rig and the sun; returns the main camera.
Camera& BuildCameraAndLight(std::vector<GameObject*>& roots) {
    GameObject* rig = NewObject("Camera Rig");
    GameObject* mainCameraObject = NewObject("Main Camera", rig, kCameraPosition);
    auto& mainCamera = mainCameraObject->AddComponent<Camera>();
    mainCamera.SetFieldOfView(kCameraFieldOfView);
    mainCamera.SetIsMainCamera(true);
    mainCamera.SetBackgroundColor({0.99f, 0.95f, 0.93f, 1.0f});
    mainCamera.SetCullingMask(~Layers::Mask({"GoalImage", "UI"}));
    roots.push_back(rig);

    GameObject* light = NewObject("Directional Light");
    light->GetTransform().SetRotation(Math::Euler(45.0f, 25.0f, 0.0f));
    auto& sun = light->AddComponent<Light>();
    sun.SetShadows(true);
    sun.SetShadowStrength(0.35f);
    roots.push_back(light);
    return mainCamera;
}

// The game manager's object and what hides with it while My Room is open.
struct GameSide {
    GameObject* game = nullptr;
    GameObject* levels = nullptr;
    GameObject* studio1 = nullptr;
    GameObject* studio2 = nullptr;
    TrailRenderer* trailRenderer = nullptr;
    Interface ui;
    Component* levelEditor = nullptr;
};

GameSide BuildGameSide(const std::shared_ptr<Material>& trailMaterial, std::vector<GameObject*>& roots) {
    GameSide side;
    side.game = NewObject("Game Manager");
    side.levels = NewObject("Level Container", side.game);
    side.studio1 = BuildStudio();
    side.studio1->SetName("Studio 1");
    side.studio1->GetTransform().SetParent(&side.game->GetTransform(), false);
    side.studio2 = BuildStudio();
    side.studio2->SetName("Studio 2");
    side.studio2->GetTransform().SetParent(&side.game->GetTransform(), false);
    side.studio2->GetTransform().SetLocalPosition(kStandbyPosition);
    GameObject* trail = NewObject("Finger Trail", side.game, {0.0f, kCameraPosition.y, kTrailZ});
    auto& trailRenderer = trail->AddComponent<TrailRenderer>();
    trailRenderer.SetSharedMaterial(trailMaterial);
    trailRenderer.SetShadowCastingMode(ShadowCastingMode::Off);
    trailRenderer.SetTime(0.18f);
    trailRenderer.SetWidth(0.07f);
    trailRenderer.SetMinVertexDistance(0.01f);
    side.trailRenderer = &trailRenderer;
    side.ui = BuildInterface(side.game);
    side.levelEditor = BuildLevelEditor(*side.ui.canvasObject);
    roots.push_back(side.game);
    return side;
}

// The goal image's side: the maker and the goal camera's rig, far below.
GoalImageMaker& BuildGoalImageSide(std::vector<GameObject*>& roots) {
    GameObject* makerObject = NewObject("Goal Image Maker", nullptr, kGoalImagePosition);
    GameObject* goalRig = NewObject("Goal Camera Rig", nullptr, kGoalImagePosition);
    GameObject* goalCameraObject = NewObject("Goal Camera", goalRig, kCameraPosition);
    auto& goalCamera = goalCameraObject->AddComponent<Camera>();
    goalCamera.SetFieldOfView(kCameraFieldOfView);
    goalCamera.SetBackgroundColor({0.0f, 0.0f, 0.0f, 0.0f});
    goalCamera.SetCullingMask(Layers::Mask({"GoalImage"}));
    // Below the main camera: before its target exists it draws to the
    // screen, and the main camera draws over it.
    goalCamera.SetDepth(-10.0f);
    goalCamera.SetEnabled(false);
    auto& maker = makerObject->AddComponent<GoalImageMaker>();
    SetFields(maker, {{"_camera", 1}}, {{1, &goalCamera}});
    roots.push_back(makerObject);
    roots.push_back(goalRig);
    return maker;
}

// The render settings the hub picks from; returns their resource paths.
Json WriteRenderPipelines(const std::filesystem::path& assets, bool& ok) {
    Json pipelines = Json::array();
    std::filesystem::create_directories(assets / "Settings");
    for (int size : kShadowMapSizes) {
        RenderPipelineAsset pipeline(size, 1, 1.0f);
        const std::string path = "Settings/RenderPipeline" + std::to_string(size);
        ok &= Resources::WriteDataAssetFile(pipeline, assets / (path + ".json"));
        pipelines.push_back(path);
    }
    return pipelines;
}

// The service framework's side of the scene; each part is null while its
// type is not built in.
struct Services {
    GameObject* soundObject = nullptr;
    Component* soundManager = nullptr;
    Component* systemService = nullptr;
};

// The hub with its ad service, the SDK start-up wrapper and the hidden tap
// code, a canvas of its own over the game's, and the sound manager.
Services BuildServices(const std::filesystem::path& assets, Camera& mainCamera, std::vector<GameObject*>& roots,
                       bool& ok) {
    Services out;
    GameObject* services = NewObject("SystemService");
    GameObject* frameworkCanvas = NewObject("Framework Canvas", services);
    frameworkCanvas->SetLayer(5);
    frameworkCanvas->AddComponent<UI::RectTransform>();
    frameworkCanvas->AddComponent<UI::Canvas>().SetSortingOrder(100);
    auto& frameworkScaler = frameworkCanvas->AddComponent<UI::CanvasScaler>();
    frameworkScaler.SetUiScaleMode(UI::ScaleMode::ScaleWithScreenSize);
    frameworkScaler.SetReferenceResolution({1080.0f, 1920.0f});
    frameworkScaler.SetMatchWidthOrHeight(0.0f);
    const Json pipelines = WriteRenderPipelines(assets, ok);
    // The sound manager the hub hands out, with the game's clips; its voices
    // are made when the scene starts, so the ones made here are not written.
    out.soundObject = NewObject("Sound");
    out.soundManager = AddNamed(*out.soundObject, "SoundManager", {{"assetRootPath", "Sounds"}}, {});
    for (Transform* voice : std::vector<Transform*>(out.soundObject->GetTransform().Children()))
        Object::DestroyImmediate(&voice->GetGameObject());
    roots.push_back(out.soundObject);
    GameObject* debuggerCodeObject = NewObject("Mediation Debugger Code", services);
    Component* debuggerCode = AddNamed(*debuggerCodeObject, "HiddenCommand",
                                       {{"camera", 1}, {"password", kMediationDebuggerCode}}, {{1, &mainCamera}});
    if (Component* hidden = AddNamed(*services, "HiddenCommand", {{"camera", 1}, {"password", kHiddenCode}},
                                     {{1, &mainCamera}})) {
        Component* adService = AddNamed(*services, "AdService", Json::object(), {});
        if (debuggerCode) AddNamed(*services, "ScalabilityAdWrapper", {{"hiddenCommand", 1}}, {{1, debuggerCode}});
        if (adService)
            out.systemService = AddNamed(*services, "SystemService",
                                         {{"hiddenCommand", 1},
                                          {"canvasTransform", 2},
                                          {"debugMenuTemplate", kDebugMenu},
                                          {"adService", 3},
                                          {"soundManager", 4},
                                          {"resolutionSettings", {{"urpAssets", pipelines}}}},
                                         {{1, hidden}, {2, &frameworkCanvas->GetTransform()}, {3, adService}, {4, out.soundManager}});
        if (out.systemService)
            AddNamed(*services, "DeveloperOverlay", {{"systemService", 1}}, {{1, out.systemService}});
    }
    roots.push_back(services);
    return out;
}

// The game manager with its scene references and the entry component, once
// their types exist; the entry object goes first among the roots.
void BuildGameManagerAndEntry(const GameSide& side, GoalImageMaker& maker, Camera& mainCamera,
                              const Services& services, std::vector<GameObject*>& roots) {
    const Interface& ui = side.ui;
    RefTable refs = {{1, ui.canvas}, {2, &side.levels->GetTransform()}, {3, ui.hand}, {4, side.trailRenderer}, {5, &maker}, {6, ui.retryButton}, {7, ui.goalImage}, {8, ui.uiGroup}, {9, ui.resultGroup}, {10, ui.resultGroupNoMyRoom}, {11, ui.myRoomBadge}, {12, side.studio1->GetComponent<Studio>()}, {13, side.studio2->GetComponent<Studio>()}, {14, ui.gemDisplay}, {15, ui.myRoomButton}, {16, ui.levelText}, {17, &mainCamera}, {18, ui.scaler}};
    Json nextButtons = Json::array();
    for (size_t i = 0; i < ui.nextButtons.size(); ++i) {
        refs[100 + static_cast<int64_t>(i)] = ui.nextButtons[i];
        nextButtons.push_back(100 + static_cast<int64_t>(i));
    }
    Json fields = {{"_canvas", 1}, {"_levelCompleteTemplate", kCelebration}, {"_levelContainer", 2}, {"_hand", 3}, {"_trailRenderer", 4}, {"_goalImageMaker", 5}, {"_retryButton", 6}, {"_goalImage", 7}, {"_uiGroup", 8}, {"_resultGroup", 9}, {"_resultGroupNoMyRoom", 10}, {"_myRoomButtonBadge", 11}, {"_studio1", 12}, {"_studio2", 13}, {"_gemDisplay", 14}, {"_nextButtons", nextButtons}, {"_myRoomButton", 15}, {"_levelText", 16}};
    Component* systemService = services.systemService;
    if (systemService) {
        refs[21] = systemService;
        fields["_systemService"] = 21;
    }
    if (ui.userInput) {
        refs[19] = ui.userInput;
        fields["_userInput"] = 19;
    }
    if (side.levelEditor) {
        refs[22] = side.levelEditor;
        fields["_levelEditor"] = 22;
    }
    Component* gameManager = AddNamed(*side.game, "GameManager", fields, refs);
    GameObject* entry = NewObject("Main");
    if (gameManager) {
        refs[20] = gameManager;
        Json entryFields = {{"_mainCamera", 17}, {"_gameManager", 20}, {"_canvasScaler", 18}};
        if (systemService) entryFields["_systemService"] = 21;
        AddNamed(*entry, "Main", entryFields, refs);
        if (services.soundManager && systemService)
            AddNamed(*services.soundObject, "GameSounds",
                     {{"_gameManager", 1}, {"_soundManager", 2}, {"_systemService", 3}},
                     {{1, gameManager}, {2, services.soundManager}, {3, systemService}});
    }
    roots.insert(roots.begin(), entry);
}

}  // namespace

bool WriteMainScene(const std::filesystem::path& assets) {
    bool ok = WriteUiAtlas(assets);
    WriteCelebration(assets, ok);
    auto trailMaterial = WriteMaterial(assets, kTrailMaterial, ShaderKind::UnlitTransparent,
                                       {1.0f, 0.97f, 0.98f, 0.85f}, nullptr, ok);

    std::vector<GameObject*> roots;
    Camera& mainCamera = BuildCameraAndLight(roots);
    const GameSide side = BuildGameSide(trailMaterial, roots);
    GoalImageMaker& maker = BuildGoalImageSide(roots);
    const Services services = BuildServices(assets, mainCamera, roots, ok);
    BuildGameManagerAndEntry(side, maker, mainCamera, services, roots);

    Json scene = Json::object();
    scene["objects"] = HierarchyFile::WriteObjects(roots);
    ok &= WriteJsonFile(scene, assets / (std::string(kScene) + ".json"));
    for (GameObject* root : roots) Object::DestroyImmediate(root);
    if (ok) Log::Info("tanglet-content: scene \"Main\" written under {}", assets.string());
    return ok;
}

}  // namespace Tanglet::Content
