/*
 * Runs one level at a time in a run loop, cut by the player or by a script, until the loop ends.
 * Input and reports from the stage don't load anything themselves: they unload the level and raise
 * a flag, and the callback before the next frame does the loading. Cuts by hand come from the UI
 * event system through a small receiver, scripted ones from the callback after each frame. The
 * callbacks share Play's local variables by reference, so they are valid only while that function
 * runs.
 */
#include "apps/tanglet-author/Play.h"

#include "apps/tanglet-author/AuthorStage.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/QuitSignals.h"
#include "engine/core/Time.h"
#include "engine/core/InputEvent.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/platform/RunLoop.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/DeadlockRestart.h"
#include "game/LevelTable.h"
#include "game/session/Playlist.h"
#include "game/Rope.h"
#include "game/UserInput.h"

#include <fmt/format.h>

#include <optional>

namespace Tanglet::Author {

using namespace Engine;

namespace {

// Makes 50 frames a second of game time; the scripted cuts below count in steps of 50 and must
// change with it.
constexpr float kHeadlessStep = 0.02f;  // s per scripted frame

// The anchor is not a point on the screen: y is the height as a fraction of the canvas, x the
// vertical pivot (1 hangs the label below that height, 0 stands it on top). As the anchors span
// the full width, the size of -60 leaves the label 60 narrower than the canvas.
UI::Text& MakeLabel(Transform& canvas, const char* name, Vector2 anchor, float height, float fontSize) {
    auto* go = new GameObject(name, &canvas);
    auto& rect = go->AddComponent<UI::RectTransform>();
    rect.SetAnchorMin({0.0f, anchor.y});
    rect.SetAnchorMax({1.0f, anchor.y});
    rect.SetPivot({0.5f, anchor.x});
    rect.SetSizeDelta({-60.0f, height});
    auto& text = go->AddComponent<UI::Text>();
    text.SetFontSize(fontSize);
    text.SetAlignment(TextAlignment::MiddleCenter);
    text.SetColor({0.3f, 0.18f, 0.28f, 1.0f});
    // The labels span the screen's width: a stroke may start over them.
    text.SetRaycastTarget(false);
    return text;
}

// The strokes the event system hands the level's cutting surface, as on the
// game's stage: each drag step cuts from the last point to this one.
class StrokeCutter final : public UserInput::IReceiver {
public:
    explicit StrokeCutter(AuthorStage& stage) : _stage(stage) {}
    void OnPointerDown(const Vector3& position) override { _from = position; }
    // Points A, B, C give the cuts A-B and B-C. The point is stored even with no level on stage,
    // so a stroke held through a reload goes on from its latest position instead of cutting across
    // the gap.
    void OnDrag(const Vector3& position) override {
        if (_from && _stage.GetLevel()) _stage.GetLevel()->Cut(*_from, position);
        _from = position;
    }
    void OnPointerUp(const Vector3&) override { _from.reset(); }

private:
    AuthorStage& _stage;
    std::optional<Vector3> _from;
};

}  // namespace

int Play(const PlayOptions& options) {
    RunLoop::Settings settings = AuthorRun("play", options.headless, options.device, kHeadlessStep);
    settings.openPreferences = false;
    RunLoop run(std::move(settings));
    if (!run.Open()) return 1;

    Playlist playlist(options.level);
    AuthorStage stage(options.materialSetting);
    for (const std::string& problem : stage.Problems()) fmt::print(stderr, "play: {}\n", problem);
    auto* canvasObject = new GameObject("Canvas");
    canvasObject->AddComponent<UI::Canvas>();
    canvasObject->AddComponent<UI::RectTransform>();
    const float h = float(Screen::Height());
    UI::Text& title = MakeLabel(canvasObject->GetTransform(), "Title", {1.0f, 0.95f}, h * 0.05f, h * 0.03f);
    UI::Text& status = MakeLabel(canvasObject->GetTransform(), "Status", {1.0f, 0.9f}, h * 0.04f, h * 0.022f);
    UI::Text& help = MakeLabel(canvasObject->GetTransform(), "Help", {0.0f, 0.03f}, h * 0.03f, h * 0.016f);
    help.SetText("drag to cut   R restart   N next   P previous   Esc quit");

    DeadlockRestart restart;
    // Starts as true so that the first level takes the same way in as later ones.
    bool loadPending = true;
    std::string message;
    bool loadFailed = false;  // the level on stage could not be loaded
    auto load = [&] {
        // Cleared before anything can fail, so a level that doesn't load is tried once and not
        // again before every frame.
        loadPending = false;
        // A restart still scheduled for the previous level would otherwise ask for another load of
        // this one.
        restart.Cancel();
        message = "cut the ropes the goal does not need";
        const std::string path = playlist.Current();
        auto levelTemplate = LoadLevelTemplate(path);
        loadFailed = !levelTemplate || !stage.Load(levelTemplate);
        if (loadFailed) {
            const std::string problem = LevelProblem(path);
            Log::Error("play: {}", problem.empty() ? "no level \"" + path + "\"" : problem);
            message = "could not load " + path;
            return;
        }
        Log::Info("play: {} started", path);
        title.SetText(playlist.Index() >= 0 ? fmt::format("{}  ({} {})", path, playlist.Table(), playlist.Index()) : path);
    };
    // Several requests before the next frame still lead to one load, since they only raise the
    // same flag.
    auto requestLoad = [&] {
        stage.Unload();  // gone at the end of this frame; the next one starts after it
        loadPending = true;
    };
    stage.onReport = [&](const char* what) {
        const std::string name = stage.GetLevel() ? stage.GetLevel()->GetGameObject().Name() : "";
        const std::string_view w = what;
        if (w == "complete") message = "complete!";
        if (w == "fail") message = "that rope was needed";
        if (w == "deadlock") {
            message = "no rope left: restarting";
            if (stage.GetLevel()) restart.Schedule(*stage.GetLevel(), [&] { requestLoad(); });
        }
        Log::Info("play: {} {} at {:.2f} s (progress {:.2f})", name, what, Time::GameTime(), stage.Reports().progress);
    };

    StrokeCutter cutter(stage);
    auto* surface = new GameObject("Cutting Surface");
    surface->AddComponent<UserInput>().Initialize(&cutter);
    // The listener captures locals by reference, so the token is kept to remove it before they go
    // out of scope.
    const int token = PlatformSystem::Current().AddInputListener([&](const InputEvent& e) {
        if (e.type != InputEventType::KeyDown) return;
        if (e.key == 'r') requestLoad();
        if (e.key == 'n' || e.key == 'p') {
            playlist.Step(e.key == 'n' ? 1 : -1);
            requestLoad();
        }
    });

    run.beforeFrame = [&] {
        if (loadPending) load();
        status.SetText(fmt::format("{}   progress {:.0f}%", message, stage.Reports().progress * 100.0f));
    };
    if (options.headless) {
        // A scripted run has nothing to do without its level.
        run.keepGoing = [&] { return static_cast<long>(run.Frames()) < options.frames && !loadFailed; };
        // Scripted: one surplus rope a second, in the level's order.
        run.afterFrame = [&] {
            // True when Frames() is 26, 76, 126 and so on: the first cut comes after about half a
            // second, the others one second apart.
            if ((run.Frames() - 1) % 50 == 25 && stage.GetLevel())
                for (const Ref<Rope>& rope : stage.GetLevel()->SurplusRopes())
                    if (rope && !rope->HasBeenCut()) {
                        stage.CutRope(*rope);
                        // One rope per turn; the next turn skips it because it has been cut.
                        break;
                    }
        };
    }
    // Called once by hand so that the level is loaded before the loop starts. The loop's own first
    // call then finds no load pending.
    run.beforeFrame();
    run.Run();
    PlatformSystem::Current().RemoveInputListener(token);
    if (options.headless && !options.screenshot.empty()) {
        const Bitmap shot = RenderSystem::Current().CaptureScreen();
        if (shot.Empty() || !shot.WritePng(options.screenshot)) {
            fmt::print(stderr, "play: could not write {}\n", options.screenshot);
            return 1;
        }
    }
    if (loadFailed) {
        fmt::print(stderr, "play: {} could not be loaded\n", playlist.Current());
        return 1;
    }
    // Only the printed line depends on this. An unsolved level still exits with 0 as long as the
    // stage has no problems.
    const bool solved = !stage.Reports().complete.empty();
    fmt::print("play: {} {}\n", playlist.Current(), solved ? "complete" : "not complete");
    if (const int signal = QuitSignals::Received()) fmt::print(stderr, "play: stopped by signal {}\n", signal);
    return stage.Problems().empty() ? 0 : 1;
}

}  // namespace Tanglet::Author
