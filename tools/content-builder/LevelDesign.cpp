/*
 * Reads a level design from JSON into a LevelDesign, turning named attachment points into
 * body-local vectors on the way. ReadLevelDesign parses the file and walks its keys through one
 * Reader, whose getters log a bad value, remember the failure and hand back a default so that the
 * walk goes on. One run can therefore report several faults, and the half-filled design is dropped
 * at the end if the Reader is no longer Ok. NamedPoint serves the design writer too, which looks
 * names up by comparing points, and GoalBodies supplies the default goal list when a design gives
 * none.
 */
#include "tools/content-builder/LevelDesign.h"

#include "engine/core/AtomicFile.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "tools/content-builder/PuppetDesign.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tanglet::Content {

namespace {

using Json = nlohmann::json;

// Use one Reader per file: a failure sticks, since nothing sets _ok back to true, and a design may
// only be handed out while Ok() still holds.
class Reader {
public:
    explicit Reader(std::filesystem::path file) : _file(std::move(file)) {}

    // The result is false in every case, so a check can log, mark the file as failed and leave
    // with a single `return Fail(...)`.
    bool Fail(const std::string& where, const std::string& what) {
        Engine::Log::Error("{}: {}: {}", _file.string(), where, what);
        _ok = false;
        return false;
    }
    bool Ok() const { return _ok; }

    // A number that fits a float; a design's metres and angles are far from the edge.
    bool ReadFloat(const Json& v, const std::string& where, float& out) {
        // The range test is negated so that NaN, for which `<=` is false, is refused along with
        // numbers too large for a float. `out` is not touched on failure, so the caller's default
        // survives.
        if (!v.is_number() || !(std::fabs(v.get<double>()) <= double(std::numeric_limits<float>::max())))
            return Fail(where, "expected a number, found " + Engine::JsonText::Excerpt(v));
        // Rounds the parsed double to the nearest float. The writer's Exact tests its decimals
        // through this same conversion, so changing it here can break the exact round trip.
        out = static_cast<float>(v.get<double>());
        return true;
    }

    // With zOptional both [1, 2] and [1, 2, 3] pass, without it only the latter. A bad component
    // stops the loop with the earlier ones already stored in `out`, which does no harm because the
    // failure discards the whole design.
    bool ReadVector(const Json& v, const std::string& where, Engine::Vector3& out, bool zOptional) {
        if (!v.is_array() || v.size() < (zOptional ? 2u : 3u) || v.size() > 3u)
            return Fail(where, zOptional ? "expected [x, y] or [x, y, z]" : "expected [x, y, z]");
        for (size_t i = 0; i < v.size(); ++i)
            if (!ReadFloat(v[i], where + "[" + std::to_string(i) + "]", out[int(i)])) return false;
        // Clears z explicitly, as `out` may come in with another value and the loop has only
        // written x and y.
        if (v.size() == 2) out.z = 0.0f;
        return true;
    }

    // A string is looked up among the names `body` has, so the body must be known before its point
    // is read. Anything else must be a full [x, y, z].
    bool ReadPoint(const Json& v, const std::string& where, const std::string& body, Engine::Vector3& out) {
        if (v.is_string()) {
            auto named = NamedPoint(body, v.get<std::string>());
            if (!named)
                return Fail(where, "no point \"" + Engine::JsonText::Excerpt(std::string_view(v.get<std::string>())) + "\" on \"" + body + "\"");
            out = *named;
            return true;
        }
        return ReadVector(v, where, out, false);
    }

    // An absent optional key, an absent required key and a value of the wrong type all come back
    // as an empty string; only the last two count as failures. Callers skip their name checks on
    // an empty result, so one mistake is not logged twice.
    std::string String(const Json& obj, const char* key, const std::string& where, bool required) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) Fail(where, std::string("missing \"") + key + "\"");
            return {};
        }
        if (!it->is_string()) {
            Fail(where + "." + key, "expected a string");
            return {};
        }
        return it->get<std::string>();
    }

    float Number(const Json& obj, const char* key, const std::string& where, float fallback) {
        auto it = obj.find(key);
        if (it == obj.end()) return fallback;
        float out = fallback;
        return ReadFloat(*it, where + "." + key, out) ? out : fallback;
    }

    bool Bool(const Json& obj, const char* key, const std::string& where, bool fallback) {
        auto it = obj.find(key);
        if (it == obj.end()) return fallback;
        if (!it->is_boolean()) {
            Fail(where + "." + key, "expected true or false, found " + Engine::JsonText::Excerpt(*it));
            return fallback;
        }
        return it->get<bool>();
    }

    int Count(const Json& obj, const char* key, const std::string& where) {
        auto it = obj.find(key);
        if (it == obj.end()) return 0;
        // An integer too large for int64_t turns negative in get<int64_t>() and is caught by the
        // lower bound. A number with a fraction part, such as 2.0, is not an integer to the JSON
        // library and fails as well.
        if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > 1000)
            Fail(where + "." + key, "expected a count from 0 to 1000, found " + Engine::JsonText::Excerpt(*it));
        // Runs after a failure too, so the value is clamped before it is narrowed to int: 5000 is
        // reported and returned as 1000.
        return it->is_number_integer() ? int(std::clamp<int64_t>(it->get<int64_t>(), 0, 1000)) : 0;
    }

    uint64_t Unsigned(const Json& obj, const char* key, const std::string& where) {
        auto it = obj.find(key);
        // The comma operator drops the false from Fail and returns 0 as the number. Unlike in
        // Count, the key is required here.
        if (it == obj.end()) return Fail(where, std::string("missing \"") + key + "\""), 0;
        // The unsigned test comes first so that values above the int64_t range pass; the signed
        // test then lets in non-negative numbers stored as signed.
        if (!it->is_number_unsigned() && !(it->is_number_integer() && it->get<int64_t>() >= 0))
            return Fail(where + "." + key, "expected a whole number from 0, found " + Engine::JsonText::Excerpt(*it)), 0;
        return it->get<uint64_t>();
    }

    // The difficulty figure and its parts, in `obj` under `figureKey`.
    DesignDifficulty Difficulty(const Json& obj, const char* figureKey, const std::string& where) {
        // Only the figure is required; parts that are absent stay 0. The figure's key is a
        // parameter because it is "figure" in the difficulty's own record and "difficulty" in the
        // older "generated" one.
        DesignDifficulty d;
        if (!obj.contains(figureKey)) Fail(where, std::string("missing \"") + figureKey + "\"");
        else ReadFloat(obj[figureKey], where + "." + figureKey, d.figure);
        d.surplus = Count(obj, "surplus", where);
        d.kept = Count(obj, "kept", where);
        d.crossings = Count(obj, "crossings", where);
        d.props = Count(obj, "props", where);
        d.spread = Number(obj, "spread", where, 0.0f);
        return d;
    }

    // An entry of a list that must be an object; false (reported) otherwise.
    bool IsObject(const Json& v, const std::string& where) {
        if (v.is_object()) return true;
        return Fail(where, "expected an object, found " + Engine::JsonText::Excerpt(v));
    }

private:
    std::filesystem::path _file;
    bool _ok = true;
};

// Kept apart from IsRopeBody because a balloon or other prop may name a puppet part but not the
// watering can.
bool IsPuppetPart(const std::string& name) { return FindPuppetPart(name) != nullptr; }
// Bodies a rope may hold: the puppet's parts and the watering can.
bool IsRopeBody(const std::string& name) { return IsPuppetPart(name) || name == kWateringCanBody; }

}  // namespace

// Returns nullopt for an unknown body and for a name that body does not have, such as "hand" on
// "Chest". The can is handled first, as it is no puppet part and has only its own two names.
std::optional<Engine::Vector3> NamedPoint(const std::string& body, const std::string& point) {
    if (body == kWateringCanBody) {
        if (point == "handle") return kCanHandlePoint;
        if (point == "nose") return kCanNosePoint;
        return std::nullopt;
    }
    const PuppetPart* part = FindPuppetPart(body);
    if (!part) return std::nullopt;
    // Distance from the centre to either end along y: the radius for a sphere, half the height for
    // other shapes. A forearm 0.3 high has its "hand" at (0, -0.15, 0), the same point as its
    // "bottom".
    const float end = part->shape == PuppetShape::Sphere ? part->radius : part->height * 0.5f;
    if (point == "center") return Engine::Vector3(0.0f);
    // Hands and feet are the lower ends of the forearms and shins.
    if (point == "hand" && body.starts_with("LowerArm")) return Engine::Vector3(0.0f, -end, 0.0f);
    if (point == "foot" && body.starts_with("LowerLeg")) return Engine::Vector3(0.0f, -end, 0.0f);
    if (point == "top") return Engine::Vector3(0.0f, end, 0.0f);
    if (point == "bottom") return Engine::Vector3(0.0f, -end, 0.0f);
    // The puppet faces -z in its own space, so "back" lies at +radius and "front" at -radius.
    if (point == "back") return Engine::Vector3(0.0f, 0.0f, part->radius);
    if (point == "front") return Engine::Vector3(0.0f, 0.0f, -part->radius);
    if (point == "shoulderL" && body == "Chest") return Engine::Vector3(-0.13f, 0.16f, 0.0f);
    if (point == "shoulderR" && body == "Chest") return Engine::Vector3(0.13f, 0.16f, 0.0f);
    if (point == "hipL" && body == "Pelvis") return Engine::Vector3(-0.1f, -0.05f, 0.0f);
    if (point == "hipR" && body == "Pelvis") return Engine::Vector3(0.1f, -0.05f, 0.0f);
    return std::nullopt;
}

std::optional<LevelDesign> ReadLevelDesign(const std::filesystem::path& file) {
    Reader r(file);
    // Regular files only: a named pipe in tools/levels must not hold the build.
    const Engine::FileTextResult read = Engine::AtomicFile::ReadAllText(file);
    // This and the next two checks return at once, since without a JSON object there are no keys
    // to walk. Later faults are gathered in the Reader instead.
    if (!read) {
        Engine::Log::Error("{}: cannot read the level design: {}", file.string(), read.error);
        return std::nullopt;
    }
    Json j;
    Engine::JsonTextError error;
    if (!Engine::JsonText::Parse(read.text, j, error)) {
        Engine::Log::Error("{}: malformed JSON at {}", file.string(), error.Describe());
        return std::nullopt;
    }
    if (!j.is_object()) {
        Engine::Log::Error("{}: a level design is a JSON object, found {}", file.string(), Engine::JsonText::Excerpt(j));
        return std::nullopt;
    }
    LevelDesign d;
    // The level's name comes from the file name, not from the JSON: Level_001.json gives
    // "Level_001".
    d.name = file.stem().string();
    if (auto p = j.find("puppet"); p != j.end() && r.IsObject(*p, "puppet")) {
        if (p->contains("position")) r.ReadVector((*p)["position"], "puppet.position", d.puppetPosition, false);
        if (p->contains("euler")) r.ReadVector((*p)["euler"], "puppet.euler", d.puppetEuler, false);
    }
    const auto ropesAt = j.find("ropes");
    const Json noRopes = Json::array();
    // A missing key is treated as an empty array, so the next check reports both cases alike.
    // `noRopes` is a named variable because `ropes` is a reference and must not outlive what it
    // refers to.
    const Json& ropes = ropesAt == j.end() ? noRopes : *ropesAt;
    if (!ropes.is_array() || ropes.empty()) r.Fail("ropes", "expected a non-empty array");
    // The array test is repeated in the condition because the failure above does not return.
    for (size_t i = 0; ropes.is_array() && i < ropes.size(); ++i) {
        const std::string where = "ropes[" + std::to_string(i) + "]";
        const Json& rj = ropes[i];
        if (!r.IsObject(rj, where)) continue;
        RopeDesign rope;
        rope.body = r.String(rj, "body", where, true);
        if (!rope.body.empty() && !IsRopeBody(rope.body))
            r.Fail(where + ".body", "no puppet part or prop \"" + Engine::JsonText::Excerpt(std::string_view(rope.body)) + "\"");
        // The point is read only for a known body, since its names depend on the body. Without a
        // "point" the rope holds the body's origin.
        if (rj.contains("point") && IsRopeBody(rope.body))
            r.ReadPoint(rj["point"], where + ".point", rope.body, rope.point);
        if (!rj.contains("anchor")) r.Fail(where, "missing \"anchor\"");
        else r.ReadVector(rj["anchor"], where + ".anchor", rope.anchor, true);
        rope.surplus = r.Bool(rj, "surplus", where, false);
        rope.slack = r.Number(rj, "slack", where, 0.0f);
        // A rope with a fault is stored as well; the Ok() check at the end keeps it from getting
        // out.
        d.ropes.push_back(rope);
    }
    const auto propsAt = j.find("props");
    const Json noProps = Json::array();
    const Json& props = propsAt == j.end() ? noProps : *propsAt;
    // Unlike ropes, props may be missing or empty.
    if (!props.is_array()) r.Fail("props", "expected an array");
    for (size_t i = 0; props.is_array() && i < props.size(); ++i) {
        const std::string where = "props[" + std::to_string(i) + "]";
        const Json& pj = props[i];
        if (!r.IsObject(pj, where)) continue;
        PropDesign prop;
        prop.kind = r.String(pj, "kind", where, true);
        // The kinds a design may name; the writer produces the same four, so a new kind has to be
        // added in both places.
        static const char* kinds[] = {"Balloon", "Hat", "WateringCan", "Cape"};
        if (!prop.kind.empty() && std::none_of(std::begin(kinds), std::end(kinds),
                                               [&](const char* k) { return prop.kind == k; }))
            r.Fail(where + ".kind", "unknown prop kind \"" + Engine::JsonText::Excerpt(std::string_view(prop.kind)) + "\"");
        prop.body = r.String(pj, "body", where, false);
        if (!prop.body.empty() && !IsPuppetPart(prop.body))
            r.Fail(where + ".body", "no puppet part \"" + Engine::JsonText::Excerpt(std::string_view(prop.body)) + "\"");
        if (pj.contains("point") && IsPuppetPart(prop.body))
            r.ReadPoint(pj["point"], where + ".point", prop.body, prop.point);
        if (pj.contains("position")) r.ReadVector(pj["position"], where + ".position", prop.position, true);
        prop.force = r.Number(pj, "force", where, 0.0f);
        prop.length = r.Number(pj, "length", where, 0.0f);
        d.props.push_back(prop);
    }
    // Names are kept in file order and duplicates are not removed. An absent or empty list leaves
    // goalBodies empty, which makes GoalBodies fall back to its default.
    if (auto g = j.find("goalBodies"); g != j.end()) {
        if (!g->is_array()) r.Fail("goalBodies", "expected an array of part names");
        else
            for (size_t i = 0; i < g->size(); ++i) {
                const Json& b = (*g)[i];
                if (!b.is_string() || !IsRopeBody(b.get<std::string>()))
                    r.Fail("goalBodies[" + std::to_string(i) + "]",
                           "expected a puppet part or prop name, found " + Engine::JsonText::Excerpt(b));
                else
                    d.goalBodies.push_back(b.get<std::string>());
            }
    }
    if (auto f = j.find("difficulty"); f != j.end() && r.IsObject(*f, "difficulty"))
        d.difficulty = r.Difficulty(*f, "figure", "difficulty");
    // Read after "difficulty" on purpose: the older figure inside this record is used only when
    // the design has no difficulty of its own.
    if (auto g = j.find("generated"); g != j.end() && r.IsObject(*g, "generated")) {
        d.generated = DesignOrigin{r.Unsigned(*g, "seed", "generated"), r.Unsigned(*g, "candidate", "generated")};
        // The record of files from before the difficulty's own field.
        if (!d.difficulty && g->contains("difficulty")) d.difficulty = r.Difficulty(*g, "difficulty", "generated");
    }
    if (!r.Ok()) return std::nullopt;
    return d;
}

std::vector<std::string> GoalBodies(const LevelDesign& design) {
    // A list given by the design is returned as it stands, with nothing added.
    if (!design.goalBodies.empty()) return design.goalBodies;
    std::vector<std::string> out;
    auto add = [&](const std::string& b) {
        if (!b.empty() && std::find(out.begin(), out.end(), b) == out.end()) out.push_back(b);
    };
    // The watering can is left out even when a kept rope holds it, because only puppet parts pass.
    // With kept ropes on Head, Head and LowerArmL and a surplus one on LowerArmR the result is
    // Head, LowerArmL, Pelvis.
    for (const RopeDesign& r : design.ropes)
        if (!r.surplus && IsPuppetPart(r.body)) add(r.body);
    add("Pelvis");
    add("Head");
    return out;
}

}  // namespace Tanglet::Content
