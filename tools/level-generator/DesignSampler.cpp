/*
 * Draws one random level design per call: the puppet's place and turn, perhaps a watering can,
 * then ropes, props and goal bodies. SampleDesign makes a fresh Sampler on the candidate's own
 * random stream, and Draw fills one LevelDesign step by step. Later steps read what earlier ones
 * wrote: anchors are placed around the puppet's bind pose, a balloon looks at the surplus ropes,
 * and the goal bodies come from the finished rope list. Adding, removing or reordering a random
 * draw changes the design a given seed and index yields.
 */
#include "tools/level-generator/DesignSampler.h"

#include "tools/content-builder/PuppetDesign.h"
#include "tools/content-builder/StageLayout.h"
#include "tools/level-generator/SeededRandom.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace Tanglet::Generator {

using Content::LevelDesign;
using Content::PropDesign;
using Content::RopeDesign;
using Engine::Vector3;

namespace {

// A body and one of its named points. Ropes and balloons pick table rows by random index, so
// reordering rows changes what a seed draws.
struct Attachment {
    const char* body;
    const char* point;
};

// The points ropes hold in the hand-made levels.
constexpr std::array<Attachment, 10> kAttachments{{{"LowerArmL", "hand"},
                                                   {"LowerArmR", "hand"},
                                                   {"Head", "top"},
                                                   {"Chest", "shoulderL"},
                                                   {"Chest", "shoulderR"},
                                                   {"LowerLegL", "foot"},
                                                   {"LowerLegR", "foot"},
                                                   {"Pelvis", "hipL"},
                                                   {"Pelvis", "hipR"},
                                                   {"Pelvis", "center"}}};
// Where balloons are tied: the ends of the limbs.
constexpr std::array<Attachment, 4> kBalloonTies{
    {{"LowerArmL", "hand"}, {"LowerArmR", "hand"}, {"LowerLegL", "foot"}, {"LowerLegR", "foot"}}};

constexpr double kGrid = 0.05;        // m: anchors, positions and slack on round numbers
constexpr float kOverheadLow = 3.2f;  // m: overhead anchors' height range
constexpr float kOverheadHigh = 3.75f;
constexpr float kAnchorGap = 0.35f;  // m, as StageFrame wants them apart
constexpr float kCanHeight = 2.9f;   // m: the watering can hangs level here
constexpr float kCanRopeHeight = 3.6f;

float Clamp(float v, float low, float high) { return std::min(std::max(v, low), high); }
// To the grid in doubles, so the float is the one the round number reads as.
float Snap(float v) { return float(std::round(std::round(double(v) / kGrid) * kGrid * 1.0e6) / 1.0e6); }

// Dereferences the lookup unchecked, so each row of the tables above has to name a point
// NamedPoint knows.
Vector3 PointOf(const Attachment& a) { return *Content::NamedPoint(a.body, a.point); }

PropDesign Prop(const char* kind) {
    PropDesign p;
    p.kind = kind;
    return p;
}

RopeDesign Rope(const std::string& body, const Vector3& point, const Vector3& anchor, bool surplus) {
    RopeDesign r;
    r.body = body;
    r.point = point;
    r.anchor = anchor;
    r.surplus = surplus;
    return r;
}

class Sampler {
public:
    Sampler(const SamplerSettings& s, uint64_t seed, uint64_t index) : _s(s), _random(SeededRandom::Stream(seed, index)) {}

    LevelDesign Draw(const std::string& name) {
        LevelDesign d;
        d.name = name;
        // With the can switched off the chance is not drawn, which shifts the draws after it: the
        // same seed can give another design under other gimmick settings.
        const bool can = _s.gimmicks.wateringCan && _random.Chance(0.22f);
        const float canSide = _random.Chance(0.5f) ? 1.0f : -1.0f;
        PlacePuppet(d, can ? -canSide : 0.0f);
        if (can) HangCan(d, canSide);

        std::vector<bool> used(kAttachments.size(), false);
        static const float keptWeights[] = {0.25f, 0.5f, 0.25f};
        static const float surplusWeights[] = {0.25f, 0.3f, 0.25f, 0.12f, 0.08f};
        // The weights choose an offset from the minimum: with the default 1 to 3, one, two or
        // three kept ropes come out at 25, 50 and 25 percent.
        const int kept = std::clamp(_s.minKept + int(_random.Weighted(keptWeights, 3)), _s.minKept, _s.maxKept);
        const int surplus =
            std::clamp(_s.minSurplus + int(_random.Weighted(surplusWeights, 5)), _s.minSurplus, _s.maxSurplus);
        // The can brings a kept rope of its own; the puppet still needs one.
        for (int i = 0; i < kept - (can ? 1 : 0) || i == 0; ++i) AddRope(d, used, false);
        // Kept ropes have already taken their points in `used`, so no point carries both kinds.
        // The can's nose rope counts as one: a surplus of 3 beside a can adds two here, and a
        // surplus of 1 still adds one to the puppet.
        for (int i = 0; i < surplus - (can ? 1 : 0) || i == 0; ++i) AddRope(d, used, true);
        // A designer's order: the ropes read left to right, the can's first.
        std::stable_sort(d.ropes.begin() + (can ? 2 : 0), d.ropes.end(),
                         [](const RopeDesign& a, const RopeDesign& b) { return a.anchor.x < b.anchor.x; });

        if (_s.gimmicks.hat && _random.Chance(0.25f)) d.props.push_back(Prop("Hat"));
        if (_s.gimmicks.cape && _random.Chance(0.2f)) d.props.push_back(Prop("Cape"));
        if (_s.gimmicks.balloon && _random.Chance(0.25f)) TieBalloon(d);
        ChooseGoalBodies(d);
        return d;
    }

private:
    // `awayFrom` is the sign of the half the puppet should stand in, or 0 when there is no can and
    // x may fall on either side.
    void PlacePuppet(LevelDesign& d, float awayFrom) {
        static const float turnWeights[] = {0.55f, 0.15f, 0.15f, 0.15f};
        static const float turns[] = {0.0f, 90.0f, -90.0f, 180.0f};
        const float turn = turns[_random.Weighted(turnWeights, 4)];
        float x = _random.OnGrid(-0.6, 0.6, kGrid);
        // Beside a can the puppet keeps to the other half of the stage.
        if (awayFrom != 0.0f) x = awayFrom * _random.OnGrid(0.2, 0.7, kGrid);
        float y = 0.0f;
        // The turn is copied straight from the table, so comparing floats exactly is enough here.
        // Each pose has its own height range, upside down the highest at its low end.
        if (turn == 0.0f) y = _random.OnGrid(1.0, 2.0, kGrid);
        else if (turn == 180.0f) y = _random.OnGrid(2.1, 2.6, kGrid);
        else y = _random.OnGrid(1.9, 2.6, kGrid);
        d.puppetPosition = {x, y, 0.0f};
        d.puppetEuler = {0.0f, 0.0f, turn};
    }

    // Has to run before any AddRope: Draw's sort skips the first two ropes as the can's, and the
    // puppet's anchors are tested against these two. At x = 1.2 the anchors stand at 1.0 and 1.4,
    // which is 0.4 apart and so clear of kAnchorGap.
    void HangCan(LevelDesign& d, float side) {
        const float x = side * _random.OnGrid(1.05, 1.3, kGrid);
        PropDesign can = Prop("WateringCan");
        can.position = {x, kCanHeight, 0.0f};
        d.props.push_back(can);
        // Held level by its handle (kept) and its nose (cut: it tips and pours).
        d.ropes.push_back(Rope(Content::kWateringCanBody, Content::kCanHandlePoint, {Snap(x - 0.2f), kCanRopeHeight, 0.0f}, false));
        d.ropes.push_back(Rope(Content::kWateringCanBody, Content::kCanNosePoint, {Snap(x + 0.2f), kCanRopeHeight, 0.0f}, true));
    }

    void AddRope(LevelDesign& d, std::vector<bool>& used, bool surplus) {
        size_t free = 0;
        for (bool u : used) free += u ? 0 : 1;
        if (free == 0) return;
        // Picks evenly among the free points by counting down over them. With points 0 and 2 used
        // and pick = 1, the loop passes 1 and stops at 3. The early return above guarantees that
        // it finds one.
        size_t pick = size_t(_random.Below(int(free)));
        size_t a = 0;
        for (;; ++a)
            if (!used[a] && pick-- == 0) break;
        used[a] = true;
        const Attachment& at = kAttachments[a];
        const Vector3 point = PointOf(at);
        const Vector3 attach = BindPoint(d, at.body, point);
        RopeDesign r = Rope(at.body, point, Vector3(0.0f), surplus);
        // A few tries for an anchor clear of the others (StageFrame's gap).
        for (int attempt = 0; attempt < 6; ++attempt) {
            // Each try draws the whole placement again, slack included. If the sixth is still too
            // near another anchor, it is kept, so the gap is a preference and not an invariant.
            PlaceAnchor(r, attach, surplus);
            if (std::none_of(d.ropes.begin(), d.ropes.end(), [&](const RopeDesign& o) {
                    return glm::length(o.anchor - r.anchor) < kAnchorGap;
                }))
                break;
        }
        d.ropes.push_back(r);
    }

    void PlaceAnchor(RopeDesign& r, const Vector3& attach, bool surplus) {
        // A point above 3.45 has no room for an overhead anchor and goes to the side. The chance
        // is the left operand so that it is drawn in either case.
        const bool side = _random.Chance(surplus ? 0.45f : 0.2f) || attach.y + 0.3f > kOverheadHigh;
        if (side) {
            float toward = attach.x < 0.0f ? -1.0f : 1.0f;
            if (_random.Chance(0.3f)) toward = -toward;
            r.anchor.x = toward * _random.OnGrid(1.2, 1.75, kGrid);
            r.anchor.y = Snap(Clamp(attach.y + _random.OnGrid(-0.8, 0.8, kGrid), -0.8f, 3.0f));
            r.slack = surplus ? _random.OnGrid(-0.5, 0.0, kGrid) : _random.OnGrid(-0.3, 0.3, kGrid);
        } else {
            r.anchor.x = Snap(Clamp(attach.x + _random.OnGrid(-0.6, 0.6, kGrid), -1.6f, 1.6f));
            // The anchor stays about 0.35 above the point: at attach.y = 3.1 the range is 3.45 to
            // 3.75. From a height near 3.45 `low` would pass the top, and the next line then uses
            // the top itself instead of giving OnGrid an inverted range.
            const float low = std::max(kOverheadLow, Snap(attach.y + 0.35f));
            r.anchor.y = low >= kOverheadHigh ? kOverheadHigh : _random.OnGrid(low, kOverheadHigh, kGrid);
            r.slack = surplus ? _random.OnGrid(-0.2, 0.1, kGrid)
                              : (_random.Chance(0.5f) ? 0.0f : _random.OnGrid(0.05, 0.5, kGrid));
        }
    }

    // Needs the ropes in place, since it searches them. The exact comparison of points works
    // because AddRope stored the same PointOf value.
    void TieBalloon(LevelDesign& d) {
        // Mostly on a limb a surplus rope holds: the cut lets it rise.
        std::vector<Attachment> held;
        for (const Attachment& t : kBalloonTies)
            for (const RopeDesign& r : d.ropes)
                if (r.surplus && r.body == t.body && r.point == PointOf(t)) held.push_back(t);
        // The fallback draws from all four limbs, held ones included: a single held limb gets the
        // balloon with probability 0.7 + 0.3 / 4 = 0.775.
        const Attachment tie = !held.empty() && _random.Chance(0.7f) ? held[size_t(_random.Below(int(held.size())))]
                                                                     : kBalloonTies[size_t(_random.Below(4))];
        PropDesign balloon = Prop("Balloon");
        balloon.body = tie.body;
        balloon.point = PointOf(tie);
        balloon.force = _random.OnGrid(40, 120, 10);
        balloon.length = _random.OnGrid(0.8, 1.4, 0.1);
        d.props.push_back(balloon);
    }

    // The bodies the ropes hold, kept and surplus, then pelvis and head:
    // each surplus rope holds a goal body away from its goal while it is intact.
    void ChooseGoalBodies(LevelDesign& d) {
        // Keeps the first mention of a body, so ropes on both shoulders list Chest once and the
        // order follows the sorted ropes.
        auto add = [&](const std::string& b) {
            if (std::find(d.goalBodies.begin(), d.goalBodies.end(), b) == d.goalBodies.end()) d.goalBodies.push_back(b);
        };
        for (const RopeDesign& r : d.ropes) add(r.body);
        add("Pelvis");
        add("Head");
    }

    // Held by reference: the settings must outlive the Sampler, as they do within SampleDesign's
    // single expression.
    const SamplerSettings& _s;
    SeededRandom _random;
};

}  // namespace

// The can's point is only shifted by the prop's position, while a puppet point is turned about the
// puppet's origin first. With the puppet at (0, 2, 0) turned 180 degrees, a local (0.5, 1, 0)
// lands at (-0.5, 1, 0). A body that is not found counts as centred on that origin.
Vector3 BindPoint(const LevelDesign& d, const std::string& body, const Vector3& point) {
    if (body == Content::kWateringCanBody)
        for (const PropDesign& p : d.props)
            if (p.kind == "WateringCan") return p.position + point;
    const Content::PuppetPart* part = Content::FindPuppetPart(body);
    const Vector3 local = (part ? part->center : Vector3(0.0f)) + point;
    return d.puppetPosition + Engine::Math::Euler(d.puppetEuler) * local;
}

LevelDesign SampleDesign(const SamplerSettings& settings, uint64_t seed, uint64_t index, const std::string& name) {
    return Sampler(settings, seed, index).Draw(name);
}

}  // namespace Tanglet::Generator
