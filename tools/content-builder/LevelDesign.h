#pragma once
// A level as its designer writes it (tools/levels/<name>.json): where the
// puppet hangs, which rope holds which body at which point, which ropes are
// meant to be cut, and the props. The content builder turns it into a level
// template; the start and goal poses are baked afterwards by simulation.
//
//   {"puppet": {"position": [0, 1.4, 0], "euler": [0, 0, 0]},
//    "ropes": [{"body": "LowerArmL", "point": "hand", "anchor": [-1.2, 3.8],
//               "surplus": true, "slack": 0.1}],
//    "props": [{"kind": "Balloon", "body": "LowerArmR", "point": "hand"}],
//    "goalBodies": ["Pelvis", "Head"],
//    "difficulty": {"figure": 4.18, "surplus": 2, "kept": 2, "crossings": 0,
//                   "props": 0, "spread": 1.18},
//    "generated": {"seed": 26, "candidate": 863}}
//
// Positions in metres in the level's space (the studio's play position),
// anchors may leave out z (0, the puppet's plane). A point is a body-local
// vector or a name: "center", "top", "bottom", "front", "back" on any part,
// "hand" on a forearm, "foot" on a shin, "shoulderL"/"shoulderR" on the
// chest, "hipL"/"hipR" on the pelvis, "handle"/"nose" on the watering can.
// Prop kinds: "Balloon" (tied to body/point; "length", "force" in m/s^2),
// "Hat" (welded to the head), "WateringCan" (at "position", held by ropes
// whose body is "WateringCan"; its flower pot stands on the floor below the
// spout), "Cape" (cloth on the chest).
// "difficulty" is what the validation measured when the level was made (the
// figure a table's ramp is ordered by, and its parts); "generated" says which
// seed and candidate of the level generator a design came from. Neither is
// built into the level. Files written before the difficulty had a field of
// its own kept it in the "generated" record; it is read from there.

#include "engine/core/Math.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Tanglet::Content {

// A rope may hold the watering can instead of a puppet part.
inline constexpr const char* kWateringCanBody = "WateringCan";
inline constexpr Engine::Vector3 kCanHandlePoint{-0.2f, 0.16f, 0.0f};  // can local, m
inline constexpr Engine::Vector3 kCanNosePoint{0.16f, 0.16f, 0.0f};

struct RopeDesign {
    std::string body;             // puppet part (or prop) the rope holds
    Engine::Vector3 point{0.0f};  // attachment, body local
    Engine::Vector3 anchor{0.0f};
    bool surplus = false;  // meant to be cut
    float slack = 0.0f;    // m added to the anchor-to-point distance
};

struct PropDesign {
    std::string kind;                // "Balloon", "Hat", "WateringCan", "Cape"
    std::string body;                // puppet part it is fixed to or held by
    Engine::Vector3 point{0.0f};     // on that body
    Engine::Vector3 position{0.0f};  // level space, where the kind needs one
    float force = 0.0f;              // balloon lift, m/s^2
    float length = 0.0f;             // balloon string, m
};

// How hard a level plays: surplus + kept / 2 + crossings + props + spread.
struct DesignDifficulty {
    float figure = 0.0f;
    int surplus = 0;    // ropes to cut
    int kept = 0;       // ropes that stay
    int crossings = 0;  // pairs of ropes that cross on screen
    int props = 0;
    float spread = 0.0f;  // s between the fastest and the slowest completion
    bool operator==(const DesignDifficulty&) const = default;
};

// Where a generated design came from.
struct DesignOrigin {
    uint64_t seed = 0;
    uint64_t candidate = 0;
    bool operator==(const DesignOrigin&) const = default;
};

struct LevelDesign {
    std::string name;  // "Level_001"
    Engine::Vector3 puppetPosition{0.0f, 1.4f, 0.0f};
    Engine::Vector3 puppetEuler{0.0f};
    std::vector<RopeDesign> ropes;
    std::vector<PropDesign> props;
    std::vector<std::string> goalBodies;  // empty: the default choice
    std::optional<DesignDifficulty> difficulty;
    std::optional<DesignOrigin> generated;
};

// Named attachment points, body local.
std::optional<Engine::Vector3> NamedPoint(const std::string& body, const std::string& point);

// Reads one design; nullopt after logging what is wrong, naming the file and the key.
std::optional<LevelDesign> ReadLevelDesign(const std::filesystem::path& file);

// The bodies whose rest pose the level checks: the ones the kept ropes (and
// props) hold, plus pelvis and head, unless the design lists its own.
std::vector<std::string> GoalBodies(const LevelDesign& design);

}  // namespace Tanglet::Content
