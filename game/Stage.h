#pragma once
// One level on a bare stage, without the game around it: a main camera at
// the studio's camera point, a light, the studio at the play position (the
// origin) and the level instantiated there and initialized, reporting to
// this stage. The authoring program plays, bakes and validates levels on it.
// Make it inside a fresh Runtime; it lives no longer than that.

#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "game/Level.h"
#include "game/LevelOwner.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Camera;
}

namespace Tanglet {

// What the level reported, with the game time of each report (s).
struct LevelReports {
    std::vector<double> complete, fail, deadlock;
    float progress = 0.0f;
};

class Stage final : public LevelOwner {
public:
    // Loads the studio and the camera; the level comes with Load.
    explicit Stage(const std::string& materialSetting = "OutlinePink");

    // Instantiates the template and initializes it. False (logged) when the
    // template has no Level on its root.
    bool Load(const std::shared_ptr<Engine::Template>& levelTemplate);
    // Destroys the level at the end of this frame.
    void Unload();

    Level* GetLevel() const { return _level.Get(); }
    // What the stage could not set up as asked (a missing or damaged studio
    // or material setting), one message each; empty when all is there.
    const std::vector<std::string>& Problems() const { return _problems; }
    Engine::Camera* GetCamera() const;
    const LevelReports& Reports() const { return _reports; }
    // Called after each report reaches the stage (logging, UI).
    std::function<void(const char* what)> onReport;

    // Without drawing (simulation only) the render step draws no frames and
    // never touches the GPU; the camera stays on for the cuts' projections.
    void SetDrawing(bool drawing);

    // Every active rigid body under the level's objects root is slower than
    // `speed` (m/s).
    bool AtRest(float speed) const;
    // Cuts one rope of the level the way a finger would: a short stroke
    // across its curve where no other rope is near. False when no stroke
    // crosses it alone (or it is already cut).
    bool CutRope(const Rope& rope);

    void OnLevelComplete() override;
    void OnLevelFail() override;
    void OnLevelDeadlock() override;
    void OnLevelProgressUpdated(float progress) override;

private:
    std::vector<std::string> _problems;
    Engine::Ref<Engine::GameObject> _cameraObject;
    Engine::Ref<Engine::GameObject> _studio;
    Engine::Ref<Level> _level;
    LevelReports _reports;
};

}  // namespace Tanglet
