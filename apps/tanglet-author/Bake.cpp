#include "apps/tanglet-author/Bake.h"

#include "apps/tanglet-author/AuthorStage.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Rigidbody.h"
#include "game/Rope.h"

#include <fmt/format.h>

namespace Tanglet::Author {

using namespace Engine;

namespace {

// Path of a transform below root ("Objects/Marionette/Pelvis").
std::string PathBelow(const Transform& root, const Transform& t) {
    std::string path;
    for (const Transform* p = &t; p && p != &root; p = p->Parent())
        path = path.empty() ? p->GetGameObject().Name() : p->GetGameObject().Name() + "/" + path;
    return path;
}

// Runs until every body has rested for restHold seconds; false after maxSettle.
bool Settle(Runtime& runtime, AuthorStage& stage, const BakeSettings& s) {
    float rested = 0.0f;
    for (float t = 0.0f; t < s.maxSettle; t += s.step) {
        runtime.Frame(s.step);
        rested = stage.AtRest(s.restSpeed) ? rested + s.step : 0.0f;
        if (rested >= s.restHold) return true;
    }
    return false;
}

}  // namespace

bool BakeLevel(const std::string& levelPath, const BakeSettings& settings) {
    // Poses by path below the level's root: each run has its own objects.
    struct Pose {
        std::string path;
        Vector3 localPosition;
        Quaternion localRotation;
    };
    std::vector<Pose> starts;
    // Two runs in fresh worlds: the first settles the puppet from its bind
    // pose on every rope; the second starts from that pose, as the game
    // does, cuts the surplus ropes and lets the puppet come to rest.
    {
        Runtime runtime(RuntimeOptions());
        auto tmpl = Resources::Load<Template>(levelPath);
        if (!tmpl || !tmpl->Root() || !tmpl->Root()->GetComponent<Level>()) {
            Log::Error("bake: \"{}\" is not a level template", levelPath);
            return false;
        }
        tmpl->Root()->GetComponent<Level>()->SetStartPositions({});
        AuthorStage stage;
        stage.SetDrawing(false);
        if (!stage.Load(tmpl)) return false;
        runtime.Frame(settings.step);
        if (!Settle(runtime, stage, settings))
            Log::Warning("bake: {}: the puppet is still moving after {} s on all its ropes", levelPath, settings.maxSettle);
        const Transform& root = stage.GetLevel()->GetTransform();
        for (Rigidbody* body : stage.GetLevel()->GetObjectBodies()) {
            const Transform& t = body->GetTransform();
            starts.push_back({PathBelow(root, t), t.LocalPosition(), t.LocalRotation()});
        }
    }
    {
        Runtime runtime(RuntimeOptions());
        auto tmpl = Resources::Load<Template>(levelPath);
        Level* stored = tmpl->Root()->GetComponent<Level>();
        // Start positions name the template's transforms; an instance remaps them.
        std::vector<Level::StartPosition> mapped;
        for (const Pose& pose : starts) {
            Level::StartPosition m;
            m.transform = tmpl->Root()->GetTransform().Find(pose.path);
            m.localPosition = pose.localPosition;
            m.localRotation = pose.localRotation;
            if (m.transform) mapped.push_back(m);
        }
        stored->SetStartPositions(mapped);
        // Goals out of reach, so the level keeps taking cuts until all are made.
        std::vector<Level::GoalPosition> unreachable = stored->GoalPositions();
        for (Level::GoalPosition& g : unreachable) g.position = Vector3(1.0e4f);
        stored->SetGoal(unreachable, stored->SurplusRopes());
        AuthorStage stage;
        stage.SetDrawing(false);
        if (!stage.Load(tmpl)) return false;
        runtime.RunFrames(int(0.5f / settings.step), settings.step);
        for (const Ref<Rope>& rope : stage.GetLevel()->SurplusRopes()) {
            if (!rope || !stage.CutRope(*rope)) {
                Log::Error("bake: {}: a surplus rope cannot be cut by a stroke", levelPath);
                return false;
            }
            runtime.RunFrames(5, settings.step);
        }
        if (!Settle(runtime, stage, settings)) {
            Log::Error("bake: {}: the puppet does not come to rest within {} s after the cuts", levelPath,
                       settings.maxSettle);
            return false;
        }
        std::vector<Level::GoalPosition> goals;
        const Transform& root = stage.GetLevel()->GetTransform();
        for (const Level::GoalPosition& g : stage.GetLevel()->GoalPositions()) {
            if (!g.transform) {
                Log::Error("bake: {}: a goal entry names no transform", levelPath);
                return false;
            }
            Level::GoalPosition goal;
            const Transform& t = *g.transform.Get();
            goal.transform = tmpl->Root()->GetTransform().Find(PathBelow(root, t));
            goal.localPosition = t.LocalPosition();
            goal.localRotation = t.LocalRotation();
            goal.position = t.Position();
            goals.push_back(goal);
        }
        stored->SetGoal(goals, stored->SurplusRopes());
        const auto file = Resources::FileFor(levelPath, ".json");
        if (!Resources::WriteTemplateFile(*tmpl, file)) {
            Log::Error("bake: cannot write {}", file.string());
            return false;
        }
        fmt::print("baked {}: {} start entries, {} goal bodies\n", levelPath, starts.size(), goals.size());
    }
    return true;
}

}  // namespace Tanglet::Author
