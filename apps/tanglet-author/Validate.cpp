#include "apps/tanglet-author/Validate.h"

#include "apps/tanglet-author/AuthorStage.h"
#include "apps/tanglet-author/DeviceCheck.h"
#include "apps/tanglet-author/SilhouetteCheck.h"
#include "apps/tanglet-author/WorkerPool.h"
#include "engine/core/Log.h"
#include "engine/core/QuitSignals.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/Cloth.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/render/Camera.h"
#include "game/Balloon.h"
#include "game/FixedJointInitializer.h"
#include "game/Flowerpot.h"
#include "game/Marionette.h"
#include "game/Rope.h"
#include "game/WateringCan.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace Tanglet::Author {

using namespace Engine;

namespace {

// Every body slower than this for this long: nothing more will happen.
constexpr float kStillSpeed = 0.05f;   // m/s
// A swinging body is slow for a moment at each turning point, so one slow frame proves nothing;
// the slowness has to last this long.
constexpr double kStillSeconds = 1.0;  // s
// How long a completed level may take to come to rest for its goal pose.
constexpr double kPoseSettleSeconds = 5.0;  // s

// ---- joint gaps --------------------------------------------------------------

// Measures the rigid joints of the level on stage after every physics step
// into a level's JointGaps.
class JointGapProbe {
public:
    explicit JointGapProbe(JointGaps* into) : _into(into) {}

    void Sample(const AuthorStage& stage, double now) {
        if (!_into || !stage.GetLevel()) return;
        if (!_collected) {
            // Every joint is built by the first step; ropes are springs and stretch by design.
            for (Joint* joint : stage.GetLevel()->GetComponentsInChildren<Joint>(true))
                if (!dynamic_cast<SpringJoint*>(joint)) _joints.emplace_back(joint);
            _collected = true;
        }
        const PhysicsWorld& world = PhysicsSystem::Current().World();
        float widest = 0.0f;
        const Joint* widestJoint = nullptr;
        for (const Ref<Joint>& ref : _joints) {
            const Joint* joint = ref.Get();
            if (!joint || !joint->Id()) continue;
            const float gap =
                glm::length(world.GetJointAnchorWorld(joint->Id()) - world.GetJointConnectedAnchorWorld(joint->Id()));
            if (!(gap <= widest)) {  // NaN counts as the widest
                widest = gap;
                widestJoint = joint;
            }
        }
        if (!widestJoint) return;
        if (!(widest <= _into->widest)) {
            _into->widest = widest;
            _into->joint = Where(*widestJoint, now);
        }
        // Whether the level is at rest is asked only of a step that would widen the figure.
        if (!(widest <= _into->widestAtRest) && stage.AtRest(kStillSpeed)) {
            _into->widestAtRest = widest;
            _into->jointAtRest = Where(*widestJoint, now);
        }
    }

private:
    static std::string Where(const Joint& joint, double now) {
        const bool weld = dynamic_cast<const FixedJoint*>(&joint) != nullptr;
        return fmt::format("{}{} at {:.2f} s", joint.GetGameObject().Name(), weld ? " (weld)" : "", now);
    }

    JointGaps* _into;
    std::vector<Ref<Joint>> _joints;
    bool _collected = false;
};

// How a seeded order spaces its cuts. A quick player cuts within a second of
// the last cut; on a phone drawing a few frames a second a stroke alone
// takes over a second, and a player may stop to watch the puppet swing or
// settle before the next cut. A level must come out the same for all of them.
enum class Pace { Quick,
                  Slow,
                  Watching };

// Two orders in three are quick, every third slow or watching in turn: the
// default 30 orders keep the 20 quick ones the validation always tried.
Pace CutPace(int order) {
    if (order % 3 < 2) return Pace::Quick;
    return (order / 3) % 2 == 0 ? Pace::Slow : Pace::Watching;
}

const char* PaceName(Pace pace) {
    switch (pace) {
        case Pace::Quick: return "quick";
        case Pace::Slow: return "slow";
        case Pace::Watching: return "watching";
    }
    return "?";
}

// s before a cut.
constexpr float kQuickWait[2] = {0.05f, 1.0f};
constexpr float kSlowWait[2] = {1.0f, 3.0f};
constexpr float kWatchWait[2] = {2.0f, 3.0f};

float CutWait(Pace pace, std::mt19937& rng) {
    auto between = [&](const float(&range)[2]) { return std::uniform_real_distribution<float>(range[0], range[1])(rng); };
    switch (pace) {
        case Pace::Quick: return between(kQuickWait);
        case Pace::Slow: return between(kSlowWait);
        // Half the cuts quick, the others after a long look.
        case Pace::Watching: return std::bernoulli_distribution(0.5)(rng) ? between(kWatchWait) : between(kQuickWait);
    }
    return kQuickWait[0];
}

// The waits one order played before its cuts, the first from the start.
struct CutTiming {
    Pace pace = Pace::Quick;
    std::vector<float> waits;  // s

    std::string Describe() const {
        std::string text = fmt::format("{} cuts after", PaceName(pace));
        for (size_t k = 0; k < waits.size(); ++k) text += fmt::format("{} {:.2f}", k ? "," : "", waits[k]);
        return waits.empty() ? PaceName(pace) : text + " s";
    }
};

// One fresh world with the level on stage. The template is shared between
// the trials of a level: each instantiates it anew, so parsing it once
// changes nothing the trials see.
struct Trial {
    Runtime runtime{RuntimeOptions()};
    AuthorStage stage;
    bool ok = false;
    JointGapProbe gapProbe;
    Trial(const std::string& levelPath, std::shared_ptr<Template>& levelTemplate, JointGaps* gaps = nullptr)
        : gapProbe(gaps) {
        stage.SetDrawing(false);
        if (!levelTemplate) levelTemplate = Resources::Load<Template>(levelPath);
        ok = levelTemplate && stage.Load(levelTemplate);
    }
    Level& level() { return *stage.GetLevel(); }
    // One frame at a time: a frame of `step` is one physics step, and the joints are measured after each.
    void Run(float seconds, float step) {
        for (int frames = std::max(1, int(seconds / step + 0.5f)); frames > 0; --frames) {
            runtime.RunFrames(1, step);
            gapProbe.Sample(stage, Now());
        }
    }
    double Now() const { return Time::GameTime(); }
    // Trial `order`'s seeded order and timing, the same in every check: the
    // cuts shuffled, the first 0.1 s plus a wait after the start and each
    // further one a wait after the last, paced as CutPace(order) says. `go`
    // is asked before each cut. Returns the waits played, for the messages.
    template <class Go, class Cut>
    CutTiming PlayCuts(int order, std::vector<Rope*>& cuts, float step, Go go, Cut cut) {
        std::mt19937 rng(static_cast<uint32_t>(order * 7919 + 17));
        CutTiming timing{CutPace(order), {}};
        std::shuffle(cuts.begin(), cuts.end(), rng);
        timing.waits.push_back(0.1f + CutWait(timing.pace, rng));
        Run(timing.waits.back(), step);
        for (size_t k = 0; k < cuts.size() && go(); ++k) {
            if (k > 0) {
                timing.waits.push_back(CutWait(timing.pace, rng));
                Run(timing.waits.back(), step);
            }
            cut(*cuts[k]);
        }
        return timing;
    }
    // Runs until every body has been still for kStillSeconds; false after `limit` s.
    bool RunUntilStill(double limit, float step, const std::function<bool()>& stopEarly = {}) {
        const double from = Now();
        double stillSince = -1.0;
        while (Now() - from <= limit) {
            Run(step, step);
            if (stopEarly && stopEarly()) return false;
            if (!stage.AtRest(kStillSpeed)) stillSince = -1.0;
            else if (stillSince < 0.0) stillSince = Now();
            if (stillSince >= 0.0 && Now() - stillSince >= kStillSeconds) return true;
        }
        return false;
    }
};

// Ropes that are in the level but not among its surplus ropes, compared by object identity and
// kept in the level's order. With ropes A, B, C and surplus B the result is A, C, and A is the one
// ValidateLevel cuts as the wrong cut. Empty entries are dropped, so the pointers can be
// dereferenced.
std::vector<Rope*> KeptRopes(Level& level) {
    std::vector<Rope*> kept;
    for (const Ref<Rope>& r : level.Ropes()) {
        const auto& s = level.SurplusRopes();
        if (r && std::none_of(s.begin(), s.end(), [&](const Ref<Rope>& x) { return x.Get() == r.Get(); }))
            kept.push_back(r.Get());
    }
    return kept;
}

// Joins the rope names with commas for a problem text; an empty list gives an empty string. The
// pointers must not be null.
std::string Sequence(const std::vector<Rope*>& ropes) {
    std::string sequence;
    for (Rope* r : ropes) sequence += (sequence.empty() ? "" : ", ") + r->GetGameObject().Name();
    return sequence;
}

// Counts components, not objects: an object that carries two of these kinds adds two. The sum goes
// into Difficulty with full weight.
int CountProps(Level& level) {
    return int(level.GetComponentsInChildren<Balloon>().size() + level.GetComponentsInChildren<FixedJointInitializer>().size() +
               level.GetComponentsInChildren<WateringCan>().size() + level.GetComponentsInChildren<Flowerpot>().size() +
               level.GetComponentsInChildren<Cloth>().size());
}

// Tests each segment of one curve against each of the other; curves of 3 and 4 points need up to 2
// * 3 = 6 tests. A curve with fewer than two points has no segment, so the result is false.
bool CurvesCross(const std::vector<Vector2>& a, const std::vector<Vector2>& b) {
    for (size_t i = 1; i < a.size(); ++i)
        for (size_t k = 1; k < b.size(); ++k)
            if (Rope::IsCrossing(a[i - 1], a[i], b[k - 1], b[k])) return true;
    return false;
}

// Surplus ropes that cross another rope on screen: the player has to place
// the stroke beside the crossing.
int CountCrossings(Trial& t) {
    const Camera* camera = t.stage.GetCamera();
    if (!camera) return 0;
    std::vector<std::pair<const Rope*, std::vector<Vector2>>> curves;
    for (const Ref<Rope>& r : t.level().Ropes())
        if (r) {
            curves.emplace_back(r.Get(), std::vector<Vector2>{});
            r->ScreenCurve(camera->Parameters(), curves.back().second);
        }
    int crossings = 0;
    for (const Ref<Rope>& surplus : t.level().SurplusRopes()) {
        const auto own = std::find_if(curves.begin(), curves.end(), [&](const auto& c) { return c.first == surplus.Get(); });
        if (own == curves.end()) continue;
        if (std::any_of(curves.begin(), curves.end(),
                        [&](const auto& c) { return c.first != own->first && CurvesCross(own->second, c.second); }))
            ++crossings;
    }
    return crossings;
}

// Walks up from `t` and puts each parent's name in front, leaving out the root's own: a hand under
// an arm gives "hand", then "arm/hand". For the root itself the path is empty.
std::string PathBelow(const Transform& root, const Transform& t) {
    std::string path;
    for (const Transform* p = &t; p && p != &root; p = p->Parent())
        path = path.empty() ? p->GetGameObject().Name() : p->GetGameObject().Name() + "/" + path;
    return path;
}

}  // namespace

// Where every body of the puppet is now, in level space.
GoalPose PuppetPose(Level& level) {
    // Names are relative to the puppet and positions relative to the level's transform, so where a
    // level is placed in its world does not affect the comparison with other levels.
    GoalPose pose;
    const Transform& space = level.GetTransform();
    for (Marionette* puppet : level.GetComponentsInChildren<Marionette>())
        for (Rigidbody* body : puppet->GetComponentsInChildren<Rigidbody>())
            pose.bodies.push_back({PathBelow(puppet->GetTransform(), body->GetTransform()),
                                   space.InverseTransformPoint(body->GetTransform().Position())});
    return pose;
}

std::string JointGaps::Problem() const {
    if (!(widestAtRest <= kAtRestLimit))
        return fmt::format("joint {} open by {:.1f} mm at rest (limit {:.1f} mm)", jointAtRest, widestAtRest * 1000.0f,
                           kAtRestLimit * 1000.0f);
    if (!(widest <= kAnyLimit))
        return fmt::format("joint {} open by {:.1f} mm (limit {:.1f} mm)", joint, widest * 1000.0f, kAnyLimit * 1000.0f);
    return {};
}

bool LevelVerdict::SilhouetteOk() const { return silhouette < 0.0f || silhouette >= kMinSilhouetteOverlap; }

// A weighted sum in which one second of spread weighs as much as one surplus rope. With 3 surplus,
// 2 kept, 1 crossing, 1 prop and times from 1.5 to 2.0 s it is 3 + 1 + 1 + 1 + 0.5 = 6.5.
float LevelVerdict::Difficulty() const {
    return float(surplus) + 0.5f * float(kept) + float(crossings) + float(props) + OrderSpread();
}

// ---- the stages of one level's validation --------------------------------------

namespace {

// One level's validation: what every stage reads (the level, the settings and
// its template, parsed by the first trial and shared by the rest) and the
// verdict they fill in, the first problem noted winning.
struct LevelCheck {
    const std::string& levelPath;
    const ValidateSettings& s;
    LevelVerdict v;
    std::shared_ptr<Template> levelTemplate;
    std::vector<PuppetPlacement> completions;  // where the puppet was when each order completed

    void Note(std::string problem) {
        if (v.problem.empty()) v.problem = std::move(problem);
    }
    // A quit signal ends the validation; the verdict says where.
    bool Stopped(const std::string& where) {
        if (!QuitSignals::Received()) return false;
        Note(fmt::format("stopped by signal {} {}", QuitSignals::Received(), where));
        return true;
    }
};

// The level's ropes and props counted, and the ropes it wants kept; false
// when it cannot be validated (not a level, or entries it logs and keeps,
// which a trial must not reach).
bool ReadLevel(LevelCheck& c, Trial& t, std::vector<Rope*>& kept) {
    if (!t.ok) {
        const std::string problem = LevelProblem(c.levelPath);
        c.Note(problem.empty() ? "not a level template" : problem);
        return false;
    }
    for (const Ref<Rope>& r : t.level().SurplusRopes())
        if (!r) c.Note("a surplus rope entry names no rope");
    for (const Level::GoalPosition& g : t.level().GoalPositions())
        if (!g.transform) c.Note("a goal entry names no transform");
    if (!c.v.problem.empty()) return false;
    c.v.ropes = int(t.level().Ropes().size());
    c.v.surplus = int(t.level().SurplusRopes().size());
    kept = KeptRopes(t.level());
    c.v.kept = int(kept.size());
    c.v.props = CountProps(t.level());
    return true;
}

// The first check comes 0.3 s after the start and must not find the goal met.
void CheckStart(LevelCheck& c, Trial& t) {
    t.Run(0.32f, c.s.step);
    c.v.startOk = t.stage.Reports().complete.empty();
    if (!c.v.startOk) c.Note("complete at the first check");
    c.v.crossings = CountCrossings(t);
}

// A rope the level wants kept is cut at 0.4 s and reported as a wrong cut
// once, a second wrong cut not again; once every rope is cut the level
// deadlocks.
void CheckWrongCuts(LevelCheck& c, Trial& t, const std::vector<Rope*>& kept) {
    if (kept.empty()) return;
    t.Run(0.08f, c.s.step);
    const bool cut = t.stage.CutRope(*kept.front());
    t.Run(c.s.step, c.s.step);
    c.v.failOk = cut && t.stage.Reports().fail.size() == 1;
    if (!c.v.failOk) c.Note("a wrong cut was not reported as OnLevelFail");
    bool cutAll = cut;
    for (const Ref<Rope>& r : t.level().Ropes()) {
        if (!r || r->HasBeenCut()) continue;
        cutAll = t.stage.CutRope(*r) && cutAll;
        t.Run(0.1f, c.s.step);
    }
    // The check after the last cut reports the deadlock; nothing can follow it.
    const double lastCut = t.Now();
    while (t.stage.Reports().deadlock.empty() && t.Now() - lastCut < 0.7) t.Run(c.s.step, c.s.step);
    if (c.v.failOk && t.stage.Reports().fail.size() != 1) {
        c.v.failOk = false;
        c.Note("a second wrong cut was reported as OnLevelFail again");
    }
    c.v.deadlockOk = cutAll && t.stage.Reports().deadlock.size() == 1 && t.stage.Reports().complete.empty();
    if (!c.v.deadlockOk) c.Note(cutAll ? "no deadlock after every rope was cut" : "a rope could not be cut");
}

// The goal body that misses most, to point the designer at it.
std::string WorstGoalBody(Level& level) {
    std::string worst;
    float far = -1.0f;
    for (const Level::GoalPosition& g : level.GoalPositions()) {
        const float d = glm::length(g.transform->Position() - g.position);
        if (d > far) {
            far = d;
            worst = fmt::format("{} {:.2f} m off at {:.2f} m/s", g.transform->GetGameObject().Name(), d, g.CurrentSpeed());
        }
    }
    return worst;
}

// Seeded order `order` of the surplus cuts: complete within completeWithin s
// of the last cut. The first order also plays on until the puppet rests, for
// the level's goal pose.
void PlayOrder(LevelCheck& c, int order) {
    Trial t(c.levelPath, c.levelTemplate, &c.v.joints);
    std::vector<Rope*> cuts;
    for (const Ref<Rope>& r : t.level().SurplusRopes()) cuts.push_back(r.Get());
    bool cutOk = true;
    const CutTiming timing = t.PlayCuts(
        order, cuts, c.s.step, [] { return true; }, [&](Rope& rope) { cutOk = cutOk && t.stage.CutRope(rope); });
    const double lastCut = t.Now();
    // A cut that failed, or was taken for a wrong one, has decided the order already.
    while (cutOk && t.stage.Reports().fail.empty() && t.stage.Reports().complete.empty() &&
           t.stage.Reports().deadlock.empty() && t.Now() - lastCut <= c.s.completeWithin)
        t.Run(c.s.step, c.s.step);
    const auto& reports = t.stage.Reports();
    if (!cutOk) {
        c.Note(fmt::format("order {} ({}; {}): {}", order, Sequence(cuts), timing.Describe(),
                           t.level().GameOver() ? "complete before every surplus rope was cut"
                                                : "a surplus rope could not be cut by a stroke"));
    } else if (!reports.fail.empty()) {
        c.Note(fmt::format("order {} ({}; {}): a surplus cut was reported as a wrong cut", order, Sequence(cuts),
                           timing.Describe()));
    } else if (reports.complete.empty()) {
        c.Note(fmt::format("order {} ({}; {}): not complete {} s after the last cut ({})", order, Sequence(cuts),
                           timing.Describe(), c.s.completeWithin, WorstGoalBody(t.level())));
    } else {
        const float after = float(reports.complete.front() - lastCut);
        if (after <= c.s.completeWithin) {
            c.v.fastestSeconds = c.v.ordersOk == 0 ? after : std::min(c.v.fastestSeconds, after);
            c.v.worstSeconds = std::max(c.v.worstSeconds, after);
            ++c.v.ordersOk;
            c.completions.push_back(PlacementOf(t.level()));
            if (order == 0) {
                t.RunUntilStill(kPoseSettleSeconds, c.s.step);
                c.v.goalPose = PuppetPose(t.level());
            }
        } else {
            c.Note(fmt::format("order {} ({}; {}): complete only {:.1f} s after the last cut", order, Sequence(cuts),
                               timing.Describe(), after));
        }
    }
    c.v.simulatedSeconds += t.Now();
}

// The goal picture against the puppet where each order completed.
void CheckGoalPicture(LevelCheck& c) {
    if (c.completions.empty()) return;
    const char* pictures = std::getenv("TANGLET_SILHOUETTE_PICTURES");
    const std::string name = c.levelPath.substr(c.levelPath.rfind('/') + 1);
    const SilhouetteComparison compared = CompareSilhouettes(
        c.levelTemplate, c.completions, pictures && *pictures ? fmt::format("{}/{}", pictures, name) : std::string());
    if (!compared.problem.empty()) c.Note(compared.problem);
    if (compared.overlaps.empty()) return;
    const auto lowest = std::min_element(compared.overlaps.begin(), compared.overlaps.end());
    c.v.silhouette = *lowest;
    if (!c.v.SilhouetteOk())
        c.Note(fmt::format(
            "the goal picture does not show the winning pose: silhouettes overlap {:.2f} in order {}, "
            "below {:.2f}",
            c.v.silhouette, lowest - compared.overlaps.begin(), kMinSilhouetteOverlap));
}

// Not won by accident: surplus rope `keep` left intact while the others are
// cut in seeded order `order` (the same seeds as the orders), the level must
// not complete; one that comes to rest without completing is done with.
// false when every seed would play the same as this one.
bool PlayWithOneIntact(LevelCheck& c, size_t keep, int order) {
    Trial t(c.levelPath, c.levelTemplate, &c.v.joints);
    const Rope* intact = t.level().SurplusRopes()[keep].Get();
    std::vector<Rope*> cuts;
    for (const Ref<Rope>& r : t.level().SurplusRopes())
        if (r.Get() != intact) cuts.push_back(r.Get());
    // With nothing else to cut, every seed plays the same.
    if (cuts.empty() && order > 0) return false;
    auto completed = [&] { return !t.stage.Reports().complete.empty(); };
    const CutTiming timing = t.PlayCuts(
        order, cuts, c.s.step, [&] { return !completed(); }, [&](Rope& rope) { t.stage.CutRope(rope); });
    if (!completed()) t.RunUntilStill(c.s.completeWithin, c.s.step, completed);
    c.v.simulatedSeconds += t.Now();
    if (completed()) {
        c.v.intactOk = false;
        c.Note(fmt::format("complete with surplus rope {} intact (order {}: {}; {})", intact->GetGameObject().Name(),
                           order, cuts.empty() ? "nothing cut" : Sequence(cuts), timing.Describe()));
    }
    return true;
}

}  // namespace

LevelVerdict ValidateLevel(const std::string& levelPath, const ValidateSettings& s) {
    LevelCheck c{levelPath, s, {}, {}, {}};
    c.v.level = levelPath;
    {
        // The start, a wrong cut and every rope cut play in one trial.
        Trial t(levelPath, c.levelTemplate, &c.v.joints);
        std::vector<Rope*> kept;
        if (!ReadLevel(c, t, kept)) return c.v;
        CheckStart(c, t);
        CheckWrongCuts(c, t, kept);
        c.v.simulatedSeconds += t.Now();
    }
    for (int order = 0; order < s.orders; ++order) {
        if (c.Stopped(fmt::format("before order {}", order))) return c.v;
        PlayOrder(c, order);
    }
    CheckGoalPicture(c);
    for (size_t keep = 0; keep < size_t(c.v.surplus) && c.v.intactOk; ++keep)
        for (int order = 0; order < s.orders && c.v.intactOk; ++order) {
            if (c.Stopped(fmt::format("with surplus rope {} intact", keep))) return c.v;
            if (!PlayWithOneIntact(c, keep, order)) break;
        }
    if (!c.v.joints.Ok()) c.Note(c.v.joints.Problem());
    return c.v;
}

// ---- verdicts as text ---------------------------------------------------------

namespace {

// Millimetres; a gap that was not a number stands as a very wide one.
float Millimetres(float metres) { return std::isfinite(metres) ? metres * 1000.0f : 1e9f; }

nlohmann::json JointGapsJson(const JointGaps& g) {
    return {{"widestMm", Millimetres(g.widest)}, {"widestAtRestMm", Millimetres(g.widestAtRest)}, {"joint", g.joint}, {"jointAtRest", g.jointAtRest}, {"ok", g.Ok()}};
}

JointGaps JointGapsFromJson(const nlohmann::json& j) {
    JointGaps g;
    g.widest = j.at("widestMm").get<float>() / 1000.0f;
    g.widestAtRest = j.at("widestAtRestMm").get<float>() / 1000.0f;
    j.at("joint").get_to(g.joint);
    j.at("jointAtRest").get_to(g.jointAtRest);
    return g;
}

}  // namespace

std::string EncodeVerdict(const LevelVerdict& v) {
    nlohmann::json pose = nlohmann::json::array();
    for (const GoalPose::Body& b : v.goalPose.bodies) pose.push_back({b.name, b.position.x, b.position.y, b.position.z});
    const nlohmann::json j = {{"level", v.level},
                              {"ropes", v.ropes},
                              {"surplus", v.surplus},
                              {"kept", v.kept},
                              {"props", v.props},
                              {"crossings", v.crossings},
                              {"startOk", v.startOk},
                              {"ordersOk", v.ordersOk},
                              {"fastestSeconds", v.fastestSeconds},
                              {"worstSeconds", v.worstSeconds},
                              {"failOk", v.failOk},
                              {"deadlockOk", v.deadlockOk},
                              {"intactOk", v.intactOk},
                              {"goalPose", pose},
                              {"joints", JointGapsJson(v.joints)},
                              {"silhouette", v.silhouette},
                              {"simulatedSeconds", v.simulatedSeconds},
                              {"problem", v.problem}};
    return j.dump();
}

std::optional<LevelVerdict> DecodeVerdict(const std::string& text) {
    try {
        const nlohmann::json j = nlohmann::json::parse(text);
        LevelVerdict v;
        j.at("level").get_to(v.level);
        j.at("ropes").get_to(v.ropes);
        j.at("surplus").get_to(v.surplus);
        j.at("kept").get_to(v.kept);
        j.at("props").get_to(v.props);
        j.at("crossings").get_to(v.crossings);
        j.at("startOk").get_to(v.startOk);
        j.at("ordersOk").get_to(v.ordersOk);
        j.at("fastestSeconds").get_to(v.fastestSeconds);
        j.at("worstSeconds").get_to(v.worstSeconds);
        j.at("failOk").get_to(v.failOk);
        j.at("deadlockOk").get_to(v.deadlockOk);
        j.at("intactOk").get_to(v.intactOk);
        for (const nlohmann::json& b : j.at("goalPose"))
            v.goalPose.bodies.push_back({b.at(0).get<std::string>(),
                                         Vector3(b.at(1).get<float>(), b.at(2).get<float>(), b.at(3).get<float>())});
        v.joints = JointGapsFromJson(j.at("joints"));
        j.at("silhouette").get_to(v.silhouette);
        j.at("simulatedSeconds").get_to(v.simulatedSeconds);
        j.at("problem").get_to(v.problem);
        return v;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// ---- a run over many levels ---------------------------------------------------

namespace {

// Number 7 gives "#7 " and the level; a level on its own, with number 0, gives just the level.
std::string Numbered(const ValidationEntry& e) {
    return e.number > 0 ? fmt::format("#{} {}", e.number, e.level) : e.level;
}

// The "joints" column: the widest joint gap in mm, marked when it fails.
std::string JointsCell(const JointGaps& g) {
    return fmt::format("{:.1f}{}", std::min(Millimetres(g.widest), 99999.0f), g.Ok() ? "" : "!");
}

void PrintHeader() {
    fmt::print("{:>3}  {:<18} {:>5} {:>7} {:>4} {:>5} {:>5} {:>6} {:>5}  {:>5} {:>8} {:>7} {:>6} {:>5} {:>8} {:>7} {:>9}  {}\n",
               "#", "level", "ropes", "surplus", "kept", "props", "cross", "spread", "diff", "start", "orders",
               "worst s", "intact", "fail", "deadlock", "joints", "goal IoU", "result");
}

void PrintRow(const ValidationEntry& e, const LevelVerdict& v, int orders) {
    auto ok = [](bool b) { return b ? "ok" : "FAIL"; };
    const bool passed = v.Passed(orders);
    const std::string silhouette =
        v.silhouette < 0.0f ? std::string("-") : fmt::format("{:.2f} {}", v.silhouette, v.SilhouetteOk() ? "ok" : "FAIL");
    fmt::print("{:>3}  {:<18} {:>5} {:>7} {:>4} {:>5} {:>5} {:>6.2f} {:>5.1f}  {:>5} {:>5}/{:<2} {:>7.2f} {:>6} {:>5} {:>8} {:>7} {:>9}  {}\n",
               e.number > 0 ? std::to_string(e.number) : "-", e.level, v.ropes, v.surplus, v.kept, v.props, v.crossings,
               v.OrderSpread(), v.Difficulty(), ok(v.startOk), v.ordersOk, orders, v.worstSeconds, ok(v.intactOk),
               ok(v.failOk), ok(v.deadlockOk), JointsCell(v.joints), silhouette, passed ? "pass" : "FAIL: " + v.problem);
}

// The whole run as one document for scripts: every row's figures and verdict.
nlohmann::json RunJson(const std::vector<ValidationEntry>& entries, const std::vector<LevelVerdict>& verdicts,
                       int orders, bool posesOk, bool passed) {
    nlohmann::json levels = nlohmann::json::array();
    for (size_t i = 0; i < verdicts.size() && i < entries.size(); ++i) {
        const LevelVerdict& v = verdicts[i];
        levels.push_back({{"number", entries[i].number},
                          {"level", v.level},
                          {"ropes", v.ropes},
                          {"surplus", v.surplus},
                          {"kept", v.kept},
                          {"props", v.props},
                          {"cross", v.crossings},
                          {"spread", v.OrderSpread()},
                          {"diff", v.Difficulty()},
                          {"start", v.startOk},
                          {"orders", v.ordersOk},
                          {"ordersTried", orders},
                          {"worstSeconds", v.worstSeconds},
                          {"intact", v.intactOk},
                          {"fail", v.failOk},
                          {"deadlock", v.deadlockOk},
                          {"joints", JointGapsJson(v.joints)},
                          {"silhouette", v.silhouette},
                          {"passed", v.Passed(orders)},
                          {"problem", v.problem}});
    }
    return {{"levels", levels}, {"goalPosesOk", posesOk}, {"passed", passed}};
}

bool WriteRunJson(const std::string& file, const nlohmann::json& document) {
    std::FILE* out = std::fopen(file.c_str(), "w");
    const std::string text = document.dump(1) + "\n";
    const bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (out && std::fclose(out) != 0) return false;
    if (!written) fmt::print(stderr, "validate: could not write {}\n", file);
    return written;
}

// The table's goal-pose line(s); false when two levels look alike.
bool CheckGoalPoses(const std::vector<ValidationEntry>& entries, const std::vector<LevelVerdict>& verdicts) {
    // Stays parallel to `entries`: a repeated level gets a null pointer instead of being left out,
    // because the pairs that come back are used as indices into `entries`.
    std::vector<const GoalPose*> poses;
    size_t without = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        // A level the table lists again is the same level, not a look-alike.
        const auto first = std::find_if(entries.begin(), entries.begin() + long(i),
                                        [&](const ValidationEntry& e) { return e.level == entries[i].level; });
        if (first != entries.begin() + long(i)) {
            fmt::print("goal poses: {} is {} again, compared once\n", Numbered(entries[i]), Numbered(*first));
            poses.push_back(nullptr);
            continue;
        }
        // Reached for first listings only, so a repeated level without a pose is counted once.
        if (verdicts[i].goalPose.Empty()) ++without;
        poses.push_back(&verdicts[i].goalPose);
    }
    const GoalPoseComparison c = CompareGoalPoses(poses);
    for (const GoalPosePair& p : c.tooClose)
        fmt::print("goal poses: FAIL: {} and {} are {:.3f} m apart, below {:.2f} m: the player sees the same pose twice\n",
                   Numbered(entries[p.first]), Numbered(entries[p.second]), p.distance, kMinGoalPoseDistance);
    const std::string threshold =
        fmt::format("alike below {:.2f} m RMS over the puppet's bodies", kMinGoalPoseDistance);
    const std::string left = without > 0 ? fmt::format("; {} without a goal pose left out", without) : "";
    // No closest pair means that nothing could be compared, which counts as success.
    if (!c.closest) {
        fmt::print("goal poses ({}): fewer than two to compare{}\n", threshold, left);
        return true;
    }
    fmt::print("goal poses ({}): {} compared, {}; closest {} and {} at {:.3f} m{}\n", threshold, c.compared,
               c.tooClose.empty() ? "none alike" : fmt::format("FAIL: {} alike", c.tooClose.size() == 1 ? "1 pair" : fmt::format("{} pairs", c.tooClose.size())),
               Numbered(entries[c.closest->first]), Numbered(entries[c.closest->second]), c.closest->distance, left);
    return c.tooClose.empty();
}

}  // namespace

int ValidateLevels(const std::vector<ValidationEntry>& entries, const ValidateSettings& s, const ValidationRun& run) {
    if (entries.empty()) {
        fmt::print(stderr, "validate: no levels to validate\n");
        return 1;
    }
    const auto started = std::chrono::steady_clock::now();
    const int jobs = int(std::min<size_t>(size_t(std::max(1, run.jobs)), entries.size()));
    PrintHeader();
    std::vector<LevelVerdict> verdicts;
    size_t failed = 0;
    double simulated = 0;
    auto report = [&](size_t i, LevelVerdict v) {
        simulated += v.simulatedSeconds;
        failed += v.Passed(s.orders) ? 0 : 1;
        PrintRow(entries[i], v, s.orders);
        verdicts.push_back(std::move(v));
    };

    if (jobs == 1) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (QuitSignals::Received()) {
                fmt::print(stderr, "validate: stopped by signal {} before {}\n", QuitSignals::Received(), entries[i].level);
                return 1;
            }
            report(i, ValidateLevel(entries[i].level, s));
        }
    } else {
        const int stopped = WorkerPool::Run(
            entries.size(), jobs, [&](size_t i) { return EncodeVerdict(ValidateLevel(entries[i].level, s)); },
            [&](size_t i, WorkerOutcome outcome) {
                if (!outcome.output.empty()) std::fputs(outcome.output.c_str(), stderr);
                std::optional<LevelVerdict> v = outcome.failure.empty() ? DecodeVerdict(outcome.payload) : std::nullopt;
                if (!v) {
                    v = LevelVerdict{};
                    v->level = entries[i].level;
                    v->problem = outcome.failure.empty()  ? "the worker process sent a garbled verdict"
                                 : outcome.output.empty() ? outcome.failure
                                                          : outcome.failure + " (its output is above)";
                }
                report(i, std::move(*v));
            });
        if (stopped) {
            fmt::print(stderr, "validate: stopped by signal {} after {} of {} levels; the workers were stopped too\n",
                       stopped, verdicts.size(), entries.size());
            return 1;
        }
    }

    const bool posesOk = !run.wholeTable || CheckGoalPoses(entries, verdicts);
    // A whole table is also played by a finger on every device.
    const bool devicesOk = !run.wholeTable || CheckDevices(entries, std::max(1, run.jobs));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    fmt::print("{} of {} levels pass; wall time {:.2f} s with {} {} for {:.1f} s simulated ({:.1f}x real time)\n",
               entries.size() - failed, entries.size(), wall, jobs, jobs == 1 ? "job" : "jobs", simulated,
               wall > 0 ? simulated / wall : 0.0);
    const bool passed = failed == 0 && posesOk && devicesOk;
    if (!run.jsonFile.empty() && !WriteRunJson(run.jsonFile, RunJson(entries, verdicts, s.orders, posesOk, passed)))
        return 1;
    return passed ? 0 : 1;
}

}  // namespace Tanglet::Author
