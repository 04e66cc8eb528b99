#include "apps/tanglet-author/Validate.h"

#include "apps/tanglet-author/AuthorStage.h"
#include "engine/core/Log.h"
#include "engine/core/QuitSignals.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "game/Rope.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <random>

namespace Tanglet::Author {

using namespace Engine;

namespace {

// Every body slower than this for this long: nothing more will happen.
constexpr float kStillSpeed = 0.05f;   // m/s
constexpr double kStillSeconds = 1.0;  // s

// One fresh world with the level on stage.
struct Trial {
    Runtime runtime{RuntimeOptions()};
    AuthorStage stage;
    bool ok = false;
    explicit Trial(const std::string& levelPath) {
        stage.SetDrawing(false);
        auto levelTemplate = Resources::Load<Template>(levelPath);
        ok = levelTemplate && stage.Load(levelTemplate);
    }
    Level& level() { return *stage.GetLevel(); }
    void Run(float seconds, float step) { runtime.RunFrames(std::max(1, int(seconds / step + 0.5f)), step); }
    double Now() const { return Time::GameTime(); }
};

std::vector<Rope*> KeptRopes(Level& level) {
    std::vector<Rope*> kept;
    for (const Ref<Rope>& r : level.Ropes()) {
        const auto& s = level.SurplusRopes();
        if (r && std::none_of(s.begin(), s.end(), [&](const Ref<Rope>& x) { return x.Get() == r.Get(); }))
            kept.push_back(r.Get());
    }
    return kept;
}

}  // namespace

LevelVerdict ValidateLevel(const std::string& levelPath, const ValidateSettings& s) {
    LevelVerdict v;
    v.level = levelPath;
    auto note = [&](std::string problem) {
        if (v.problem.empty()) v.problem = std::move(problem);
    };

    // The first check comes 0.3 s after the start and must not find the goal met.
    {
        Trial t(levelPath);
        if (!t.ok) {
            const std::string problem = LevelProblem(levelPath);
            note(problem.empty() ? "not a level template" : problem);
            return v;
        }
        // A level logs the entries it cannot use; a trial must not reach them.
        for (const Ref<Rope>& r : t.level().SurplusRopes())
            if (!r) note("a surplus rope entry names no rope");
        for (const Level::GoalPosition& g : t.level().GoalPositions())
            if (!g.transform) note("a goal entry names no transform");
        if (!v.problem.empty()) return v;
        v.ropes = int(t.level().Ropes().size());
        v.surplus = int(t.level().SurplusRopes().size());
        t.Run(0.32f, s.step);
        v.startOk = t.stage.Reports().complete.empty();
        if (!v.startOk) note("complete at the first check");
        v.simulatedSeconds += t.Now();
    }

    for (int order = 0; order < s.orders; ++order) {
        if (QuitSignals::Received()) {
            note(fmt::format("stopped by signal {} before order {}", QuitSignals::Received(), order));
            return v;
        }
        Trial t(levelPath);
        std::mt19937 rng(static_cast<uint32_t>(order * 7919 + 17));
        std::uniform_real_distribution<float> gap(0.05f, 1.0f);
        std::vector<Rope*> cuts;
        for (const Ref<Rope>& r : t.level().SurplusRopes()) cuts.push_back(r.Get());
        std::shuffle(cuts.begin(), cuts.end(), rng);
        t.Run(0.1f + gap(rng), s.step);
        bool cutOk = true;
        for (size_t k = 0; k < cuts.size(); ++k) {
            if (k > 0) t.Run(gap(rng), s.step);
            cutOk = cutOk && t.stage.CutRope(*cuts[k]);
        }
        const double lastCut = t.Now();
        std::string sequence;
        for (Rope* r : cuts) sequence += (sequence.empty() ? "" : ", ") + r->GetGameObject().Name();
        while (t.stage.Reports().complete.empty() && t.stage.Reports().deadlock.empty() &&
               t.Now() - lastCut <= s.completeWithin)
            t.Run(s.step, s.step);
        v.simulatedSeconds += t.Now();
        const auto& reports = t.stage.Reports();
        if (!cutOk) {
            note(fmt::format("order {} ({}): {}", order, sequence,
                             t.level().GameOver() ? "complete before every surplus rope was cut"
                                                  : "a surplus rope could not be cut by a stroke"));
        } else if (!reports.fail.empty()) {
            note(fmt::format("order {}: a surplus cut was reported as a wrong cut", order));
        } else if (reports.complete.empty()) {
            // Name the goal body that misses most, to point the designer at it.
            std::string worst;
            float far = -1.0f;
            for (const Level::GoalPosition& g : t.level().GoalPositions()) {
                const float d = glm::length(g.transform->Position() - g.position);
                if (d > far) {
                    far = d;
                    worst = fmt::format("{} {:.2f} m off at {:.2f} m/s", g.transform->GetGameObject().Name(), d,
                                        g.CurrentSpeed());
                }
            }
            note(fmt::format("order {} ({}): not complete {} s after the last cut ({})", order, sequence,
                             s.completeWithin, worst));
        } else {
            const float after = float(reports.complete.front() - lastCut);
            if (after <= s.completeWithin) {
                ++v.ordersOk;
                v.worstSeconds = std::max(v.worstSeconds, after);
            } else {
                note(fmt::format("order {}: complete only {:.1f} s after the last cut", order, after));
            }
        }
    }

    // Not won by accident: with any one surplus rope left intact, cutting the
    // others (same seeds as above) must not complete the level. A level that
    // has come to rest without completing is done with.
    for (size_t keep = 0; keep < size_t(v.surplus) && v.intactOk; ++keep) {
        for (int order = 0; order < s.orders && v.intactOk; ++order) {
            Trial t(levelPath);
            std::mt19937 rng(static_cast<uint32_t>(order * 7919 + 17));
            std::uniform_real_distribution<float> gap(0.05f, 1.0f);
            const Rope* intact = t.level().SurplusRopes()[keep].Get();
            std::vector<Rope*> cuts;
            for (const Ref<Rope>& r : t.level().SurplusRopes())
                if (r.Get() != intact) cuts.push_back(r.Get());
            // With nothing else to cut, every seed plays the same.
            if (cuts.empty() && order > 0) break;
            std::shuffle(cuts.begin(), cuts.end(), rng);
            t.Run(0.1f + gap(rng), s.step);
            for (size_t k = 0; k < cuts.size() && t.stage.Reports().complete.empty(); ++k) {
                if (k > 0) t.Run(gap(rng), s.step);
                t.stage.CutRope(*cuts[k]);
            }
            const double lastCut = t.Now();
            double restSince = -1.0;
            while (t.stage.Reports().complete.empty() && t.Now() - lastCut <= s.completeWithin) {
                t.Run(s.step, s.step);
                if (!t.stage.AtRest(kStillSpeed)) restSince = -1.0;
                else if (restSince < 0.0) restSince = t.Now();
                if (restSince >= 0.0 && t.Now() - restSince >= kStillSeconds) break;
            }
            v.simulatedSeconds += t.Now();
            if (!t.stage.Reports().complete.empty()) {
                std::string sequence;
                for (Rope* r : cuts) sequence += (sequence.empty() ? "" : ", ") + r->GetGameObject().Name();
                v.intactOk = false;
                note(fmt::format("complete with surplus rope {} intact (order {}: {})", intact->GetGameObject().Name(),
                                 order, sequence.empty() ? "nothing cut" : sequence));
            }
        }
    }

    // A rope the level wants kept: the first cut of one is reported, once.
    {
        Trial t(levelPath);
        const std::vector<Rope*> kept = KeptRopes(t.level());
        if (!kept.empty()) {
            t.Run(0.4f, s.step);
            const bool cut = t.stage.CutRope(*kept.front());
            t.Run(s.step, s.step);
            v.failOk = cut && t.stage.Reports().fail.size() == 1;
            if (!v.failOk) note("a wrong cut was not reported as OnLevelFail");
            v.simulatedSeconds += t.Now();
        }
    }

    // Every rope cut: a level whose goal needs a rope ends in deadlock.
    {
        Trial t(levelPath);
        if (!KeptRopes(t.level()).empty()) {
            t.Run(0.4f, s.step);
            bool cutAll = true;
            std::vector<Rope*> all;
            for (const Ref<Rope>& r : t.level().Ropes())
                if (r) all.push_back(r.Get());
            for (Rope* r : all) {
                cutAll = cutAll && (r->HasBeenCut() || t.stage.CutRope(*r));
                t.Run(0.1f, s.step);
            }
            t.Run(0.7f, s.step);
            v.deadlockOk = cutAll && t.stage.Reports().deadlock.size() == 1 && t.stage.Reports().complete.empty();
            if (!v.deadlockOk) note(cutAll ? "no deadlock after every rope was cut" : "a rope could not be cut");
            v.simulatedSeconds += t.Now();
        }
    }
    return v;
}

int ValidateTable(const std::string& table, const ValidateSettings& s) {
    const std::vector<std::string> levels = LevelsOfTable(table);
    if (levels.empty()) {
        fmt::print(stderr, "validate: no levels in table \"{}\"\n", table);
        return 1;
    }
    const auto started = std::chrono::steady_clock::now();
    fmt::print("{:<18} {:>5} {:>7} {:>6} {:>8} {:>7} {:>6} {:>5} {:>8}  {}\n", "level", "ropes", "surplus", "start",
               "orders", "worst s", "intact", "fail", "deadlock", "result");
    int failed = 0;
    double simulated = 0;
    for (const std::string& level : levels) {
        if (QuitSignals::Received()) {
            fmt::print(stderr, "validate: stopped by signal {} before {}\n", QuitSignals::Received(), level);
            return failed + 1;
        }
        const LevelVerdict v = ValidateLevel(level, s);
        simulated += v.simulatedSeconds;
        const bool passed = v.Passed(s.orders);
        failed += passed ? 0 : 1;
        fmt::print("{:<18} {:>5} {:>7} {:>6} {:>5}/{:<2} {:>7.2f} {:>6} {:>5} {:>8}  {}\n", level, v.ropes, v.surplus,
                   v.startOk ? "ok" : "FAIL", v.ordersOk, s.orders, v.worstSeconds, v.intactOk ? "ok" : "FAIL",
                   v.failOk ? "ok" : "FAIL",
                   v.deadlockOk ? "ok" : "FAIL", passed ? "pass" : "FAIL: " + v.problem);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    fmt::print("{} of {} levels pass; wall time {:.2f} s for {:.1f} s simulated ({:.1f}x real time)\n",
               levels.size() - size_t(failed), levels.size(), wall, simulated, wall > 0 ? simulated / wall : 0.0);
    return failed;
}

}  // namespace Tanglet::Author
