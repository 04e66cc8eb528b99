/*
 * Runs one level: sets up its parts, turns taps and swipes into rope cuts, keeps the score and
 * watches whether the goal bodies rest on their goals. Initialize starts the CheckComplete task,
 * which recounts the goal bodies after each wait and ends the level as complete or deadlocked.
 * Cuts arrive separately, and both paths report progress to the LevelOwner. Once the task has set
 * _gameOver, further cuts are ignored. InitializeForGoalImage is the other set-up, for a copy that
 * is only pictured: it poses the goal bodies on their goals and starts no task.
 */
#include "game/Level.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Cloth.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RendererComponent.h"
#include "engine/render/Screen.h"
#include "game/FixedJointInitializer.h"
#include "game/LevelOwner.h"
#include "game/Marionette.h"

#include <algorithm>

namespace Tanglet {

TANGLET_REGISTER_COMPONENT(Level)

using Engine::Vector2;
using Engine::Vector3;

// ---- records ------------------------------------------------------------------

void Level::StartPosition::Move() const {
    if (Engine::Transform* t = transform.Get()) t->SetLocalPositionAndRotation(localPosition, localRotation);
}

void Level::GoalPosition::Initialize() {
    Engine::Transform* t = transform.Get();
    // Stays null when the object has no rigidbody. CurrentSpeed then reports 0, and the entry is
    // judged by distance alone.
    _rigidbody = t ? t->GetComponent<Engine::Rigidbody>() : nullptr;
}

void Level::GoalPosition::Move() const {
    if (Engine::Transform* t = transform.Get()) t->SetLocalPositionAndRotation(localPosition, localRotation);
}

float Level::GoalPosition::CurrentSpeed() const {
    const Engine::Rigidbody* body = _rigidbody.Get();
    return body ? glm::length(body->Velocity()) : 0.0f;
}

// ---- set-up -------------------------------------------------------------------

void Level::Initialize(LevelOwner* gameManager) {
    // May be null: each call to the owner is guarded, and the level then runs without reporting.
    _gameManager = gameManager;

    _ropes.clear();
    for (Rope* rope : GetComponentsInChildren<Rope>()) {
        rope->Initialize(kRopePoints);
        _ropes.emplace_back(rope);
    }
    // Has to follow the loop above, because surplus ropes are checked against the freshly filled
    // _ropes.
    CheckReferences();

    for (const StartPosition& start : _startPositions) start.Move();
    // The jump into the start pose is not motion the cloth should feel.
    for (Engine::Cloth* cloth : GetComponentsInChildren<Engine::Cloth>()) cloth->ClearTransformMotion();
    // Comes after the start poses are applied, so the initializers find the bodies where play
    // begins.
    for (FixedJointInitializer* weld : GetComponentsInChildren<FixedJointInitializer>()) weld->Initialize();

    // The goal entries have not looked up their bodies yet: this count goes
    // by distance alone.
    _startGoalBodyCount = _goalBodyCount = GetGoalBodyCount();

    for (Marionette* puppet : GetComponentsInChildren<Marionette>()) puppet->Initialize();
    for (GoalPosition& goal : _goalPositions) goal.Initialize();

    StartTask(CheckComplete());
}

// Only reports what is wrong and changes nothing, so the level still runs with its broken entries.
void Level::CheckReferences() {
    const std::string& level = GetGameObject().Name();
    for (Rope* rope : GetComponentsInChildren<Rope>()) rope->CheckReferences(level);
    for (size_t i = 0; i < _startPositions.size(); ++i)
        if (!_startPositions[i].transform)
            Engine::Log::Error("Level \"{}\": start position {} has no transform; it is skipped", level, i);
    for (size_t i = 0; i < _goalPositions.size(); ++i)
        if (!_goalPositions[i].transform)
            Engine::Log::Error("Level \"{}\": goal position {} has no transform; it can never be met", level, i);
    for (size_t i = 0; i < _surplusRopes.size(); ++i) {
        const Rope* rope = _surplusRopes[i].Get();
        if (!rope) {
            Engine::Log::Error("Level \"{}\": surplus rope {} is missing", level, i);
        } else if (std::none_of(_ropes.begin(), _ropes.end(), [&](const auto& r) { return r.Get() == rope; })) {
            // Cut goes through _ropes only, so a surplus rope outside that list could not be cut
            // by the player and its share of the progress would stay open.
            Engine::Log::Error("Level \"{}\": surplus rope {} (\"{}\") is not an active rope of the level", level, i,
                               rope->Name());
        }
    }
}

void Level::SetStartPositions(std::vector<StartPosition> startPositions) { _startPositions = std::move(startPositions); }

void Level::SetGoal(std::vector<GoalPosition> goalPositions, std::vector<Engine::Ref<Rope>> surplusRopes) {
    _goalPositions = std::move(goalPositions);
    _surplusRopes = std::move(surplusRopes);
}

// ---- visibility and slides ----------------------------------------------------

void Level::SetVisible(bool visible) {
    // Hiding covers physics as well as drawing: colliders go off and bodies are put to sleep, then
    // woken when the level is shown again.
    for (Engine::RendererComponent* renderer : GetComponentsInChildren<Engine::RendererComponent>())
        renderer->SetEnabled(visible);
    for (Engine::Collider* collider : GetComponentsInChildren<Engine::Collider>()) collider->SetEnabled(visible);
    for (Engine::Rigidbody* body : GetComponentsInChildren<Engine::Rigidbody>()) {
        if (visible)
            body->WakeUp();
        else
            body->Sleep();
    }
}

void Level::OnMoveStart() {
    for (Engine::Cloth* cloth : GetComponentsInChildren<Engine::Cloth>()) {
        // Keeps the cloth from reacting to the level being slid as a whole. Each call needs a
        // matching OnMoveEnd, or the cloth goes on ignoring such motion.
        cloth->SetWorldVelocityScale(0.0f);
        cloth->SetWorldAccelerationScale(0.0f);
    }
}

void Level::OnMoveEnd() {
    for (Engine::Cloth* cloth : GetComponentsInChildren<Engine::Cloth>()) {
        // Sets full scale and not a remembered value, so a cloth set up with another scale ends at
        // 1 after a slide.
        cloth->SetWorldVelocityScale(1.0f);
        cloth->SetWorldAccelerationScale(1.0f);
    }
}

std::vector<Engine::Rigidbody*> Level::GetObjectBodies() const {
    const Engine::Transform* root = _objectsRoot.Get();
    if (!root) return {};
    return root->GetComponentsInChildren<Engine::Rigidbody>();
}

// ---- goal and progress --------------------------------------------------------

int Level::GetGoalBodyCount() const {
    int count = 0;
    for (const GoalPosition& goal : _goalPositions) {
        const Engine::Transform* t = goal.transform.Get();
        if (!t) continue;
        // Both limits are strict and both must hold, so a body that swings through its goal too
        // fast does not count. The position is compared in world space, while Move applies the
        // local pose.
        if (goal.CurrentSpeed() < kGoalSpeed && glm::distance(t->Position(), goal.position) < kGoalDistance) ++count;
    }
    return count;
}

float Level::Progress() const {
    const int goals = static_cast<int>(_goalPositions.size());
    // Also covers a level without goals, where 0 equals 0 and progress is full.
    if (_goalBodyCount == goals) return 1.0f;
    // A part whose share has nothing to divide by counts as 0.
    auto share = [](int part, int whole) {
        if (whole == 0) return 0.0f;
        // Cutting needed ropes can make the score negative, and bodies can leave goals they met at
        // the start. Neither pulls the other half down.
        return std::max(0.0f, static_cast<float>(part) / static_cast<float>(whole));
    };
    // Goals already met at the start earn nothing. With 4 goals, 1 met at the start and 2 now, g
    // is 1/3; with a rope score of 1 out of 2 surplus ropes, r is 1/2, and the result is about
    // 0.42.
    const float g = share(_goalBodyCount - _startGoalBodyCount, goals - _startGoalBodyCount);
    const float r = share(_ropeScore, static_cast<int>(_surplusRopes.size()));
    return 0.5f * (g + r);
}

void Level::ReportProgress() {
    if (_gameManager) _gameManager->OnLevelProgressUpdated(Progress());
}

bool Level::AllRopesCut() const {
    // A rope that is gone can no longer be cut: it counts as cut.
    return std::all_of(_ropes.begin(), _ropes.end(), [](const Engine::Ref<Rope>& r) {
        const Rope* rope = r.Get();
        return !rope || rope->HasBeenCut();
    });
}

Engine::Task Level::CheckComplete() {
    while (true) {
        // Waits first, so the earliest verdict falls one wait after Initialize.
        co_await _checkWait;
        _goalBodyCount = GetGoalBodyCount();
        ReportProgress();
        // Tested before the ropes, so a level whose last rope is cut while all goals are met
        // counts as complete and not as deadlocked.
        if (_goalBodyCount == static_cast<int>(_goalPositions.size())) {
            if (_gameManager) _gameManager->OnLevelComplete();
            _gameOver = true;
            co_return;
        }
        // With no rope left the player can change nothing more. This also holds for a level
        // without ropes, which deadlocks at its first check unless its goals are met.
        if (AllRopesCut()) {
            _gameOver = true;
            if (_gameManager) _gameManager->OnLevelDeadlock();
            co_return;
        }
    }
}

// ---- cutting ------------------------------------------------------------------

float Level::TapHitRadius(int screenWidth, int screenHeight) {
    const float width = static_cast<float>(screenWidth);
    const float height = static_cast<float>(screenHeight);
    // Narrower than 9:16 scales with the width, otherwise with the height.
    const float k = width / height < 0.5625f ? width / 1080.0f : height / 1920.0f;
    // The radius is 20 pixels at 1080 by 1920. A 540 by 1920 screen has ratio 0.28, scales by
    // width and gets 10; a 1440 by 1920 screen scales by height and keeps 20.
    return 20.0f * k;
}

void Level::SetCamera(Engine::Camera* camera) { _camera = camera; }

const Engine::Camera* Level::CutCamera() {
    // A camera given through SetCamera takes precedence over any main camera.
    if (const Engine::Camera* own = _camera.Get()) return own;
    // The level's own scene: a scene loaded on top with a main camera of its
    // own (My Room) must not take the level's cuts.
    const Engine::Camera* camera = Engine::Camera::MainIn(GetGameObject().GetScene());
    // This runs on each cut attempt, so the flag keeps the warning to a single line per level.
    if (!camera && !_warnedNoCamera) {
        Engine::Log::Warning("Level \"{}\": there is no main camera; cuts are ignored", GetGameObject().Name());
        _warnedNoCamera = true;
    }
    return camera;
}

void Level::Cut(const Vector3& tapPoint) {
    if (_gameOver) return;
    const Engine::Camera* camera = CutCamera();
    if (!camera) return;
    const float radius = TapHitRadius(Engine::Screen::Width(), Engine::Screen::Height());
    const Vector2 point(tapPoint.x, tapPoint.y);
    for (const Engine::Ref<Rope>& r : _ropes) {
        Rope* rope = r.Get();
        if (rope && rope->TryCut(point, *camera, radius)) {
            OnRopeCut(*rope);
            // A tap cuts at most one rope. Where several lie within the radius, the first in
            // _ropes is taken.
            return;
        }
    }
}

void Level::Cut(const Vector3& start, const Vector3& end) {
    if (_gameOver) return;
    const Engine::Camera* camera = CutCamera();
    if (!camera) return;
    const Vector2 from(start.x, start.y);
    const Vector2 to(end.x, end.y);
    for (const Engine::Ref<Rope>& r : _ropes) {
        Rope* rope = r.Get();
        // Unlike a tap, a swipe goes on through the list and can cut several ropes, each scored on
        // its own.
        if (rope && rope->TryCut(from, to, *camera)) OnRopeCut(*rope);
    }
}

bool Level::IsSurplus(const Rope& rope) const {
    return std::any_of(_surplusRopes.begin(), _surplusRopes.end(),
                       [&](const Engine::Ref<Rope>& r) { return r.Get() == &rope; });
}

// A surplus rope adds one to the score and any other takes one away, so two surplus cuts and one
// wrong cut leave 1. The failure is reported once, at the first wrong cut, and does not end the
// level: cuts and the completion check go on.
void Level::OnRopeCut(Rope& rope) {
    if (IsSurplus(rope)) {
        ++_ropeScore;
    } else {
        --_ropeScore;
        if (!_failed) {
            _failed = true;
            if (_gameManager) _gameManager->OnLevelFail();
        }
    }
    ReportProgress();
}

// Follows the order of the surplus list and gives null once no uncut rope is left in it.
Rope* Level::GetNextTargetRope() const {
    for (const Engine::Ref<Rope>& r : _surplusRopes)
        if (Rope* rope = r.Get(); rope && !rope->HasBeenCut()) return rope;
    return nullptr;
}

// ---- goal image ---------------------------------------------------------------

void Level::SetLayerRecursively(Engine::GameObject& object, int layer) {
    // Covers the whole subtree, because a child keeps its own layer when only its parent's is
    // changed.
    object.SetLayer(layer);
    for (Engine::Transform* child : object.GetTransform().Children()) SetLayerRecursively(child->GetGameObject(), layer);
}

void Level::InitializeForGoalImage() {
    const int layer = Engine::Layers::NameToLayer("GoalImage");
    // Without the layer the set-up goes on, but the objects keep the layers they had.
    if (layer < 0) Engine::Log::Error("Level \"{}\": there is no \"GoalImage\" layer", GetGameObject().Name());
    // Copied: deactivating a rope child must not disturb the walk.
    const std::vector<Engine::Transform*> children = GetTransform().Children();
    for (Engine::Transform* child : children) {
        Engine::GameObject& object = child->GetGameObject();
        // Only direct children that carry a Rope are switched off. Ropes below the objects root
        // belong to the picture and are initialized further down.
        if (object.GetComponent<Rope>())
            object.SetActive(false);
        else if (layer >= 0)
            SetLayerRecursively(object, layer);
    }
    if (Engine::Transform* root = _objectsRoot.Get())
        for (Rope* rope : root->GetComponentsInChildren<Rope>()) rope->Initialize(kRopePoints);
    // How far each goal body moves, for the bodies jointed to it.
    std::vector<std::pair<Engine::Rigidbody*, Engine::Matrix4x4>> moves;
    for (const GoalPosition& goal : _goalPositions) {
        Engine::Transform* t = goal.transform.Get();
        if (!t) continue;
        // Must be taken before the move, as it is one half of the displacement worked out below.
        const Engine::Matrix4x4 before = PoseMatrix(t->Position(), t->Rotation());
        auto* body = t->GetComponent<Engine::Rigidbody>();
        // Kinematic bodies are not pulled off their goals by gravity or joints while the rest
        // settles, and MakeTexture2D leaves them out of its list of loose bodies.
        if (body) body->SetIsKinematic(true);
        goal.Move();
        // An object without a body is posed all the same, but no joint can hang on it, so it has
        // no move to pass on.
        if (!body) continue;
        // Teleported: a kinematic body moved by its transform would sweep
        // there over the next step and fling whatever is jointed to it.
        body->SetPosition(t->Position());
        body->SetRotation(t->Rotation());
        // The world-space motion from the old pose to the new one. Without rotation, a body going
        // from x 2 to x 5 gives a shift of 3, which would take a neighbour from x 1 to x 4.
        moves.emplace_back(body, PoseMatrix(t->Position(), t->Rotation()) * glm::inverse(before));
    }
    // Called once all goal bodies are in place, because the search has to start from all of them
    // together.
    CarryJointedBodies(moves);
    for (Engine::Cloth* cloth : GetComponentsInChildren<Engine::Cloth>()) cloth->ClearTransformMotion();
    for (FixedJointInitializer* weld : GetComponentsInChildren<FixedJointInitializer>()) weld->Initialize();
    for (Engine::RendererComponent* renderer : GetComponentsInChildren<Engine::RendererComponent>())
        renderer->SetShadowCastingMode(Engine::ShadowCastingMode::Off);
    for (Marionette* puppet : GetComponentsInChildren<Marionette>()) puppet->Initialize();
}

Engine::Matrix4x4 Level::PoseMatrix(const Vector3& position, const Engine::Quaternion& rotation) {
    // Unit scale keeps the matrix a pure rotation and shift, so the object's own scale cannot
    // distort the bodies carried along.
    return Engine::Math::TRS(position, rotation, Engine::Vector3(1.0f));
}

void Level::CarryJointedBodies(const std::vector<std::pair<Engine::Rigidbody*, Engine::Matrix4x4>>& moves) {
    // Only the goal bodies have goal poses. Left where the template put them,
    // the bodies jointed to them would start far from their joints and be
    // flung apart in the first step; each is carried along with the goal
    // body nearest to it through the joints instead, and then settles.
    const Engine::Transform* root = _objectsRoot.Get();
    if (!root || moves.empty()) return;
    const std::vector<Engine::Joint*> joints = root->GetComponentsInChildren<Engine::Joint>();
    std::vector<std::pair<Engine::Rigidbody*, const Engine::Matrix4x4*>> reached;
    // Points into moves, which must therefore stay unchanged for the rest of this method.
    for (const auto& [body, move] : moves) reached.emplace_back(body, &move);
    auto find = [&](const Engine::Rigidbody* body) {
        return std::find_if(reached.begin(), reached.end(), [&](const auto& r) { return r.first == body; });
    };
    // Breadth first from every goal body at once: the nearest one wins.
    for (size_t next = 0; next < reached.size(); ++next) {
        // Copied out and not held by reference, because the emplace_back below can reallocate the
        // vector.
        Engine::Rigidbody* from = reached[next].first;
        const Engine::Matrix4x4* move = reached[next].second;
        for (Engine::Joint* joint : joints) {
            Engine::Rigidbody* own = joint->GetComponent<Engine::Rigidbody>();
            Engine::Rigidbody* other = joint->ConnectedBody();
            // A joint links two bodies and can be entered from either end. A joint with nothing at
            // its far end yields null and is skipped.
            Engine::Rigidbody* neighbour = own == from ? other : other == from ? own
                                                                               : nullptr;
            // A body already reached is not moved again. That also ends the search on rings of
            // joints and keeps goal bodies where they were put.
            if (!neighbour || find(neighbour) != reached.end()) continue;
            Engine::Transform& t = neighbour->GetTransform();
            // Multiplied from the left, as the move is in world space: the neighbour turns about
            // the same point as the goal body and keeps its place relative to it.
            const Engine::Matrix4x4 pose = *move * PoseMatrix(t.Position(), t.Rotation());
            neighbour->SetPosition(Vector3(pose[3]));
            // Normalized because the matrix products leave small rounding errors in the rotation.
            neighbour->SetRotation(glm::normalize(glm::quat_cast(glm::mat3(pose))));
            // The carried body starts at rest, so its settling begins from the new pose without
            // leftover motion.
            neighbour->SetVelocity(Vector3(0.0f));
            neighbour->SetAngularVelocity(Vector3(0.0f));
            // Passes on the goal body's own move, so a chain from goal body A through B to C
            // shifts as one rigid piece.
            reached.emplace_back(neighbour, move);
        }
    }
}

std::vector<Engine::RendererComponent*> Level::GetObjectRenderers() const {
    std::vector<Engine::RendererComponent*> out;
    const Engine::Transform* root = _objectsRoot.Get();
    if (!root) return out;
    for (Engine::RendererComponent* renderer : root->GetComponentsInChildren<Engine::RendererComponent>()) {
        // Lines and particles are drawn but not measured, so their extents cannot widen the
        // rectangle RenderPose cuts out.
        if (dynamic_cast<Engine::LineRenderer*>(renderer) || dynamic_cast<Engine::ParticleSystem*>(renderer)) continue;
        out.push_back(renderer);
    }
    return out;
}

}  // namespace Tanglet
