#pragma once
// The component on the root of every level template: one puzzle on stage.
// It places the puppet in its start pose, turns the player's strokes and taps
// into rope cuts and scores them, checks every 0.3 s whether the goal bodies
// rest on their goals, and reports to its owner when the level is solved,
// when a rope it wants kept was cut, and when every rope is cut in vain.

#include "engine/core/Ref.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registration.h"
#include "engine/core/Task.h"
#include "engine/core/Waits.h"
#include "engine/physics/Rigidbody.h"
#include "game/Rope.h"

#include <vector>

namespace Engine {
class RendererComponent;
}

namespace Tanglet {

class LevelOwner;

class Level : public Engine::Component {
    TANGLET_COMPONENT(Level)
public:
    static constexpr int kRopePoints = 16;
    static constexpr float kCheckIntervalSeconds = 0.3f;  // game time
    static constexpr float kGoalSpeed = 0.2f;             // world units per second, exclusive
    static constexpr float kGoalDistance = 0.1f;          // world units, exclusive

    // An object whose local placement is forced when the level starts.
    struct StartPosition {
        Engine::Ref<Engine::Transform> transform;
        Engine::Vector3 localPosition{0.0f};
        Engine::Quaternion localRotation{1.0f, 0.0f, 0.0f, 0.0f};

        void Move() const;

        template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
            f("transform", &StartPosition::transform);
            f("localPosition", &StartPosition::localPosition);
            f("localRotation", &StartPosition::localRotation);
        }
    };

    // A body that must come to rest on a goal.
    struct GoalPosition {
        Engine::Ref<Engine::Transform> transform;
        Engine::Vector3 localPosition{0.0f};  // goal pose relative to the parent
        Engine::Quaternion localRotation{1.0f, 0.0f, 0.0f, 0.0f};
        Engine::Vector3 position{0.0f};             // the goal, world, for the level at the studio position
        Engine::Ref<Engine::Rigidbody> _rigidbody;  // looked up by Initialize; not stored

        // Finds the rigid body on the transform (none when it has none).
        void Initialize();
        // Puts the transform in the goal pose.
        void Move() const;
        // Linear speed of the body; 0 without one.
        float CurrentSpeed() const;

        template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
            f("transform", &GoalPosition::transform);
            f("localPosition", &GoalPosition::localPosition);
            f("localRotation", &GoalPosition::localRotation);
            f("position", &GoalPosition::position);
        }
    };

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        Component::DeclareFields(f);
        f.OnePerObject();
        f("_startPositions", &Level::_startPositions);
        f("_goalPositions", &Level::_goalPositions);
        f("_surplusRopes", &Level::_surplusRopes);
        f("_objectsRoot", &Level::_objectsRoot);
    }

    // Sets the level up and starts its completion check; right after the
    // level is instantiated. The owner must outlive the level or be null.
    void Initialize(LevelOwner* gameManager);

    // Renderers and colliders under the level on or off; bodies woken or put to sleep.
    void SetVisible(bool visible);
    // Around a slide of the whole level: cloth follows its transform rigidly meanwhile.
    void OnMoveStart();
    void OnMoveEnd();

    // The camera whose screen the cut points are on, set by the level's
    // owner; while none is set (or it is gone) the main camera of the
    // level's own scene.
    void SetCamera(Engine::Camera* camera);
    const Engine::Camera* CutCamera();

    // A tap at a screen point (pixels; z ignored): cuts at most one rope.
    void Cut(const Engine::Vector3& tapPoint);
    // A drag step between two screen points (pixels; z ignored): cuts every rope it crosses.
    void Cut(const Engine::Vector3& start, const Engine::Vector3& end);

    // The first surplus rope that still exists and is not cut, or null.
    Rope* GetNextTargetRope() const;
    bool Failed() const { return _failed; }
    // 0 … 1: half from goal bodies gained since the start, half from the rope score.
    float Progress() const;
    // Active rigid bodies under the objects root.
    std::vector<Engine::Rigidbody*> GetObjectBodies() const;

    // Turns a fresh instance into a still goal pose for the goal camera:
    // everything but the ropes under the root goes on the "GoalImage" layer,
    // those ropes are switched off, goal bodies are made kinematic and moved
    // onto their goals (the bodies jointed to them carried along, to settle
    // from there), shadows are off. Instead of Initialize, never with it.
    void InitializeForGoalImage();
    // The renderers whose bounds make the goal image's rectangle: the active
    // ones under the objects root in hierarchy order, without lines and
    // particles.
    std::vector<Engine::RendererComponent*> GetObjectRenderers() const;

    // Editor-side tooling.
    void SetStartPositions(std::vector<StartPosition> startPositions);
    void SetGoal(std::vector<GoalPosition> goalPositions, std::vector<Engine::Ref<Rope>> surplusRopes);
    void SetObjectsRoot(Engine::Transform* objectsRoot) { _objectsRoot = objectsRoot; }

    // Bodies on their goals right now.
    int GetGoalBodyCount() const;
    // Hit radius of a tap in pixels for the current screen.
    static float TapHitRadius(int screenWidth, int screenHeight);

    const std::vector<StartPosition>& StartPositions() const { return _startPositions; }
    const std::vector<GoalPosition>& GoalPositions() const { return _goalPositions; }
    const std::vector<Engine::Ref<Rope>>& SurplusRopes() const { return _surplusRopes; }
    Engine::Transform* ObjectsRoot() const { return _objectsRoot.Get(); }
    const std::vector<Engine::Ref<Rope>>& Ropes() const { return _ropes; }
    bool GameOver() const { return _gameOver; }
    int RopeScore() const { return _ropeScore; }
    int StartGoalBodyCount() const { return _startGoalBodyCount; }

private:
    static void SetLayerRecursively(Engine::GameObject& object, int layer);
    static Engine::Matrix4x4 PoseMatrix(const Engine::Vector3& position, const Engine::Quaternion& rotation);
    void CarryJointedBodies(const std::vector<std::pair<Engine::Rigidbody*, Engine::Matrix4x4>>& moves);
    Engine::Task CheckComplete();
    void OnRopeCut(Rope& rope);
    bool AllRopesCut() const;
    bool IsSurplus(const Rope& rope) const;
    void ReportProgress();
    void CheckReferences();

    std::vector<StartPosition> _startPositions;
    std::vector<GoalPosition> _goalPositions;
    std::vector<Engine::Ref<Rope>> _surplusRopes;
    Engine::Ref<Engine::Transform> _objectsRoot;

    LevelOwner* _gameManager = nullptr;
    std::vector<Engine::Ref<Rope>> _ropes;
    bool _gameOver = false;
    int _startGoalBodyCount = 0;
    int _goalBodyCount = 0;
    bool _failed = false;
    int _ropeScore = 0;

    Engine::WaitForSeconds _checkWait{kCheckIntervalSeconds};  // one wait for every pass
    Engine::Ref<Engine::Camera> _camera;
    bool _warnedNoCamera = false;
};

}  // namespace Tanglet
