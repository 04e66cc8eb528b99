/*
 * Runs the scene "Main" with an authoring canvas on top and keys for edit mode, saving and
 * changing level. RunGame reads an optional recording, opens a run loop, loads the scene, then
 * connects a key listener and callbacks before and after each frame. The listener and callbacks
 * share local state by reference, among it the pending edit request and the save failure, so they
 * are valid only while the run's block is alive. That same state decides the exit status once the
 * loop has ended.
 */
#include "apps/tanglet-author/Game.h"

#include "apps/tanglet-author/AuthorStage.h"
#include "apps/tanglet-author/Save.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/InputEvent.h"
#include "engine/core/Log.h"
#include "engine/core/QuitSignals.h"
#include "engine/core/Scene.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/platform/RunLoop.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "game/session/InputRecording.h"
#include "game/PlayData.h"
#include "game/leveleditor/LevelEditor.h"

#include <fmt/format.h>

namespace Tanglet::Author {

using namespace Engine;

namespace {

constexpr float kHeadlessStep = 1.0f / 60.0f;  // s per scripted frame
constexpr const char* kPlayHelp = "E edit mode   N next   P previous   S save   Esc quit";
constexpr const char* kEditHelp = "click a body: add a rope   drag an anchor   E play   S save";

// A line of the program's own over the game, in screen pixels.
UI::Text& MakeLine(Transform& canvas, const char* name, float y, float height, float fontSize) {
    auto* go = new GameObject(name, &canvas);
    auto& rect = go->AddComponent<UI::RectTransform>();
    // Both anchors lie at the same height and span the full width, so the width follows the canvas
    // less 40 while the height is the given number.
    rect.SetAnchorMin({0.0f, y});
    rect.SetAnchorMax({1.0f, y});
    rect.SetSizeDelta({-40.0f, height});
    auto& text = go->AddComponent<UI::Text>();
    text.SetFontSize(fontSize);
    text.SetAlignment(TextAlignment::MiddleCenter);
    text.SetColor({0.3f, 0.18f, 0.28f, 1.0f});
    // The line lies over the game and must not take the clicks meant for what is below it.
    text.SetRaycastTarget(false);
    text.SetWrap(false);
    return text;
}

}  // namespace

int RunGame(const GameOptions& options) {
    // The recording is read before the run is opened, so an unreadable file ends the command
    // without a window.
    std::optional<InputRecording::Recording> replay;
    if (!options.replay.empty()) {
        std::string error;
        replay = InputRecording::Read(options.replay, error);
        if (!replay) {
            fmt::print(stderr, "game: cannot replay: {}\n", error);
            return 1;
        }
    }
    RunLoop::Settings settings = AuthorRun("game", options.headless, options.device, kHeadlessStep);
    // The old callback is copied into the capture before the member is replaced. Reading
    // `settings.configure` inside the lambda instead would not reach the earlier callback.
    settings.configure = [configure = settings.configure] {
        PlayData::ResetFilePath();
        if (configure) configure();
    };
    RunLoop run(std::move(settings));
    if (!run.Open()) return 1;
    int status = 0;
    {
        RenderSystem::Current().SetDrawingFrames(!options.headless);
        Scene* scene = SceneManager::LoadScene("Main");
        GameManager* found = scene ? GameManager::FindIn(*scene) : nullptr;
        if (!found) {
            const std::filesystem::path& root = run.GetSettings().runtime.assetsRoot;
            fmt::print(stderr, "game: the scene \"Main\" with the game could not be loaded from {}\n",
                       root.empty() ? "the assets" : root.string());
            return 1;
        }
        SceneManager::SetActiveScene(scene);
        // The key and frame callbacks run long after this point and test the reference before each
        // use, so they do nothing once the manager is gone.
        Ref<GameManager> gm(found);
        gm->SetAuthoringOverrides(options.levelTable, options.materialSetting);

        auto* canvasObject = new GameObject("Authoring Canvas");
        canvasObject->AddComponent<UI::Canvas>().SetSortingOrder(200);
        canvasObject->AddComponent<UI::RectTransform>();
        const float h = float(Screen::Height());
        // The keys along the top edge, above the game's bar; what they did on
        // the floor of the stage, over the editor's header.
        UI::Text& help = MakeLine(canvasObject->GetTransform(), "Help", 0.988f, h * 0.02f, h * 0.012f);
        UI::Text& status1 = MakeLine(canvasObject->GetTransform(), "Status", 0.152f, h * 0.022f, h * 0.015f);
        help.SetText(kPlayHelp);

        bool editPending = options.edit;
        bool saveFailed = false;
        // The editor is looked up on each use and not stored, because it belongs to the game
        // manager and may be absent.
        auto editor = [&]() -> LevelEditor* { return gm ? gm->GetLevelEditor() : nullptr; };
        auto setEditMode = [&](bool on) {
            LevelEditor* e = editor();
            if (!e) {
                status1.SetText("this scene has no level editor");
                return;
            }
            e->SetInEditMode(on);
            help.SetText(on ? kEditHelp : kPlayHelp);
            status1.SetText("");
            Log::Info("game: edit mode {}", on ? "on" : "off");
        };
        auto save = [&] {
            LevelEditor* e = editor();
            if (!e || !e->LevelTemplate() || !e->LevelInstance()) {
                status1.SetText("no level on stage to save");
                return;
            }
            const std::filesystem::path file = SaveDesign(*e->LevelTemplate(), e->LevelInstance(), options.out, "game");
            // A failed save stays recorded even if a later one succeeds, and makes the command
            // return 1.
            saveFailed |= file.empty();
            status1.SetText(file.empty() ? std::string("could not save: see the terminal")
                                         : fmt::format("saved {}", file.filename().string()));
        };
        // The listener captures locals of this block by reference, so it is removed right after
        // the run and before they go out of scope.
        const int token = PlatformSystem::Current().AddInputListener([&](const InputEvent& event) {
            if (event.type != InputEventType::KeyDown) return;
            LevelEditor* e = editor();
            switch (event.key) {
                // Without an editor the expression is true, so setEditMode is still called and
                // shows the message that the scene has none.
                case 'e': setEditMode(!(e && e->inEditMode())); break;
                case 's': save(); break;
                case 'n':
                case 'p':
                    // A refused skip changes nothing on stage; the message depends on whether edit
                    // mode is the reason.
                    if (gm && !gm->SkipLevel(event.key == 'n' ? 1 : -1))
                        status1.SetText(e && e->inEditMode() ? "leave edit mode (E) to change the level"
                                                             : "the level is changing");
                    break;
                default: break;
            }
        });

        InputRecording recording;
        if (replay) recording.StartReplay(replay->entries);
        std::string onStage;
        // A replay runs for as many frames as were recorded and ignores the frames option.
        const long frames = replay ? static_cast<long>(replay->frames) : options.frames;
        // Only headless runs stop at a frame count. In a window this stays unset, so a replay
        // there does not end the program by its length.
        if (options.headless) run.keepGoing = [&] { return static_cast<long>(run.Frames()) < frames; };
        run.beforeFrame = [&] { recording.BeforeFrame(run.Frames()); };
        run.afterFrame = [&] {
            // Edit mode from the start needs the level the first frame puts on stage.
            if (editPending && editor() && editor()->LevelInstance()) {
                // Cleared before the switch so that the request is carried out once; the key can
                // then turn edit mode off without this turning it on again.
                editPending = false;
                setEditMode(true);
            }
            // The comparison by name prints a line when the level changes and not on every frame.
            // Two levels of the same name in a row give one line.
            if (gm && gm->CurrentLevel() && gm->CurrentLevel()->GetGameObject().Name() != onStage) {
                onStage = gm->CurrentLevel()->GetGameObject().Name();
                fmt::print("game: level {} ({}) on stage\n", gm->CurrentLevelIndex(), onStage);
            }
        };
        run.Run();
        PlatformSystem::Current().RemoveInputListener(token);
        // Still set after the run means that no frame found a level to edit, which counts as
        // failure.
        if (editPending) {
            fmt::print(stderr, "game: no level came on stage to edit\n");
            status = 1;
        }
        if (saveFailed) status = 1;
        if (const int signal = QuitSignals::Received()) fmt::print(stderr, "game: stopped by signal {}\n", signal);
        // The application's own exit code is used only if nothing here has failed, so a failed
        // save is not hidden by a normal quit.
        if (run.App().IsQuitRequested() && status == 0) status = run.App().ExitCode();
    }
    return status;
}

}  // namespace Tanglet::Author
