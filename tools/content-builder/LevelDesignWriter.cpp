/*
 * Turns a built level back into a LevelDesign and prints it as JSON that ReadLevelDesign accepts.
 * DesignOfLevel takes the puppet, props and goals from the level template and the ropes from the
 * edited level when there is one; its helpers add what a design cannot express to a shared problem
 * list, and any new entry voids the result. Floats are searched for round decimals that reproduce
 * the stored value exactly, so a level can go through a design and back without drifting.
 * FormatLevelDesign makes the text and WriteLevelDesign puts it on disk.
 */
#include "tools/content-builder/LevelDesignWriter.h"

#include "engine/core/AtomicFile.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "game/Balloon.h"
#include "game/Level.h"
#include "game/Rope.h"
#include "tools/content-builder/PuppetDesign.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Tanglet::Content {

using Engine::Transform;
using Engine::Vector3;

namespace {

// Name of the puppet's object directly under the objects root. DesignOfLevel finds the puppet by
// it and PropsOf uses it to tell the puppet from the props.
constexpr const char* kPuppet = "Marionette";
constexpr float kBalloonTie = 0.25f;  // m of a balloon's string inside its tie, as the builder takes it off

// The shortest decimal that reads back (through a double, as the design
// reader does) to exactly `value`.
double Exact(float value) {
    // Catches minus zero too, which compares equal to zero, so the file says 0 and not -0.
    if (value == 0.0f) return 0.0;
    // For 0.1f this gives the double 0.1, which prints as 0.1, while widening the float directly
    // would print 0.10000000149011612. If the short decimal does not convert back to the same
    // float, the widened value is used, which is exact but longer.
    const double shortest = std::strtod(fmt::format("{}", value).c_str(), nullptr);
    return static_cast<float>(shortest) == value ? shortest : static_cast<double>(value);
}

// The roundest decimal c for which `rebuilt(c)` gives `target` back, else
// `fallback` when that does, else nullopt.
template <class F>
std::optional<double> Roundest(float target, float fallback, F rebuilt) {
    // Tries whole numbers first, then one more decimal at a time. For a target of 2.5, a fallback
    // of 0.25 and `rebuilt` adding 2.25, it tries 0 (gives 2.25), then 0.3 (gives 2.55), then
    // 0.25, which gives 2.5 and is returned.
    for (int digits = 0; digits <= 8; ++digits) {
        const double scale = std::pow(10.0, digits);
        const double c = std::round(static_cast<double>(fallback) * scale) / scale;
        // The comparison is exact on purpose, so `rebuilt` has to do the same float arithmetic as
        // the builder. The candidate is tested as a float, and callers must narrow the result the
        // same way.
        if (rebuilt(static_cast<float>(c)) == target) return c;
    }
    if (rebuilt(fallback) == target) return Exact(fallback);
    return std::nullopt;
}

// These two must accept the same names as the reader's own checks, or the writer would produce a
// design that cannot be read back.
bool IsPuppetPart(const std::string& name) { return FindPuppetPart(name) != nullptr; }
bool IsRopeBody(const std::string& name) { return IsPuppetPart(name) || name == kWateringCanBody; }

// Joins the object names from just below `root` down to `t` with slashes, as in
// "Objects/Marionette/Head", the form Transform::Find is given. For `root` itself the path is
// empty; if `root` is no ancestor, the path starts at the topmost object.
std::string PathBelow(const Transform& root, const Transform& t) {
    std::string path;
    for (const Transform* p = &t; p && p != &root; p = p->Parent())
        path = path.empty() ? p->GetGameObject().Name() : p->GetGameObject().Name() + "/" + path;
    return path;
}

// Counts a transform as below itself, so the ancestor passes too.
bool Below(const Transform& ancestor, const Transform& t) {
    for (const Transform* p = &t; p; p = p->Parent())
        if (p == &ancestor) return true;
    return false;
}

// The puppet's turn as Euler angles that give the stored rotation back exactly
// (round ones where they do).
Vector3 EulerOf(const Engine::Quaternion& rotation, std::vector<std::string>& problems, const std::string& level) {
    // Angles above 180 are moved into the negative range, so 350 is written as -10.
    Vector3 euler = Engine::Math::EulerAngles(rotation);
    for (int i = 0; i < 3; ++i)
        if (euler[i] > 180.0f) euler[i] -= 360.0f;
    const Engine::Quaternion wanted = rotation;
    // A quaternion and its negation are the same rotation, so either sign counts as a match. The
    // components must otherwise be equal to the last bit.
    auto same = [&](const Vector3& e) {
        const Engine::Quaternion q = Engine::Math::Euler(e);
        return q == wanted || q == -wanted;
    };
    // Rounds the three angles together, from whole degrees up to six decimals, and takes the first
    // set that gives the rotation back. An angle that came out as 29.999998 can thus be written as
    // 30.
    for (int digits = 0; digits <= 6; ++digits) {
        const float scale = std::pow(10.0f, float(digits));
        const Vector3 rounded = glm::round(euler * scale) / scale;
        if (same(rounded)) return rounded;
    }
    // If even the unrounded angles miss, the problem recorded here makes DesignOfLevel return
    // nothing, so the inexact angles are not written.
    if (!same(euler))
        problems.push_back(fmt::format("{}: the puppet's rotation has no Euler angles that give it back exactly", level));
    return euler;
}

// What the helpers share while one level is read. It holds references only, among them the
// caller's problem list and a local name in DesignOfLevel, so it must not outlive that call.
struct Source {
    const Engine::Template& levelTemplate;
    const Transform& templateRoot;
    const Level& templateLevel;
    const std::string& name;
    std::vector<std::string>& problems;

    void Problem(std::string what) { problems.push_back(fmt::format("{}: {}", name, what)); }

    // The template's body that stands where `body` stands below `root`.
    const Engine::Rigidbody* TemplateBody(const Transform& root, const Engine::Rigidbody& body) {
        // A body that already belongs to the template is its own counterpart. One from an edited
        // level is looked up by its path, which gives null if the template has no such object or
        // the object has no Rigidbody.
        if (&root == &templateRoot) return &body;
        const Transform* t = templateRoot.Find(PathBelow(root, body.GetTransform()));
        return t ? t->GetComponent<Engine::Rigidbody>() : nullptr;
    }
};

// Describes one rope, or records a problem and returns nullopt. `root` and `level` must belong to
// the same level as `rope`: body paths are measured from the one, and the surplus list is searched
// in the other.
std::optional<RopeDesign> RopeOf(Source& s, const Transform& root, const Level& level, const Rope& rope) {
    const std::string& ropeName = rope.GetGameObject().Name();
    const Engine::SpringJoint* joint = rope.GetJoint();
    if (!joint) joint = rope.GetComponent<Engine::SpringJoint>();
    const Engine::Rigidbody* body = joint ? joint->ConnectedBody() : nullptr;
    const Transform* bodyRoot = &root;
    // Only an edited level has a template to fall back on. The rope is matched by name, so a cut
    // rope that was renamed or is new on stage is reported as holding no body.
    if (joint && !body && &root != &s.templateRoot) {
        // A rope cut on stage has let go of its body: the template still holds it.
        if (const Transform* original = s.templateRoot.Find(ropeName))
            if (const auto* kept = original->GetComponent<Rope>())
                if (const Engine::SpringJoint* keptJoint = kept->GetJoint(); keptJoint && keptJoint->ConnectedBody()) {
                    // Joint, body and root change together: the body's path is only meaningful
                    // below the root it hangs under, and the point and length must come from the
                    // joint that still holds it. The anchor is still taken from the rope on stage.
                    joint = keptJoint;
                    body = keptJoint->ConnectedBody();
                    bodyRoot = &s.templateRoot;
                }
    }
    if (!joint || !body) {
        s.Problem(fmt::format("rope \"{}\" holds no body", ropeName));
        return std::nullopt;
    }
    const std::string bodyName = body->GetGameObject().Name();
    if (!IsRopeBody(bodyName)) {
        s.Problem(fmt::format("rope \"{}\" holds \"{}\", which is no puppet part or prop a design can name", ropeName,
                              bodyName));
        return std::nullopt;
    }
    // The bind pose is needed below, because a body on stage may have moved since the level was
    // built while the slack is defined by where the body started.
    const Engine::Rigidbody* bind = s.TemplateBody(*bodyRoot, *body);
    if (!bind) {
        s.Problem(fmt::format("rope \"{}\" holds \"{}\", which the level's template does not have", ropeName,
                              PathBelow(*bodyRoot, body->GetTransform())));
        return std::nullopt;
    }
    RopeDesign r;
    r.body = bodyName;
    r.point = joint->ConnectedAnchor();
    r.anchor = rope.GetTransform().LocalPosition();
    // Compares addresses, not names, so the rope counts as surplus only if the list refers to this
    // very object.
    r.surplus = std::any_of(level.SurplusRopes().begin(), level.SurplusRopes().end(),
                            [&](const Engine::Ref<Rope>& x) { return x.Get() == &rope; });
    // The builder makes the length from the bind pose: |attach - anchor| + slack.
    const Vector3 attach = s.templateRoot.InverseTransformPoint(bind->GetTransform().TransformPoint(r.point));
    // Both points are in the level root's space here: `attach` was converted into it and the
    // anchor is the rope's local position directly under the root.
    const float distance = glm::length(attach - r.anchor);
    const float length = joint->MaxDistance();
    // The slack is negative when the rope is shorter than the distance: a length of 1.5 over a
    // distance of 2 gives -0.5.
    const auto slack = Roundest(length, length - distance, [&](float c) { return distance + c; });
    if (!slack) {
        s.Problem(fmt::format("rope \"{}\": its length {} cannot be written as a slack", ropeName, length));
        return std::nullopt;
    }
    r.slack = static_cast<float>(*slack);
    return r;
}

void PropsOf(Source& s, const Transform& objects, LevelDesign& d) {
    // Looks at direct children only. A balloon is known by its component and may have any name,
    // while the hat and the watering can are known by theirs.
    for (const Transform* child : objects.Children()) {
        const Engine::GameObject& object = child->GetGameObject();
        const std::string& name = object.Name();
        if (name == kPuppet || name == "Flowerpot") continue;  // the pot comes with its can
        PropDesign prop;
        if (const auto* balloon = object.GetComponent<Balloon>()) {
            const auto* string = object.GetComponent<Engine::SpringJoint>();
            const Engine::Rigidbody* body = string ? string->ConnectedBody() : nullptr;
            // A balloon may only be tied to a puppet part, since the reader refuses the watering
            // can as a prop's body.
            if (!body || !IsPuppetPart(body->GetGameObject().Name())) {
                s.Problem(fmt::format("the balloon \"{}\" is tied to no puppet part", PathBelow(s.templateRoot, *child)));
                continue;
            }
            prop.kind = "Balloon";
            prop.body = body->GetGameObject().Name();
            prop.point = string->ConnectedAnchor();
            const float stringLength = string->MaxDistance();
            // The joint stores the string without the part inside the tie, so that part is added
            // back: a MaxDistance of 0.75 is written as a length of 1.
            const auto length = Roundest(stringLength, stringLength + kBalloonTie,
                                         [](float c) { return c - kBalloonTie; });
            prop.length = length ? static_cast<float>(*length) : stringLength + kBalloonTie;
            prop.force = balloon->Force();
        } else if (name == "Hat") {
            prop.kind = "Hat";
        } else if (name == kWateringCanBody) {
            prop.kind = "WateringCan";
            // Relative to the objects root, like the puppet's position.
            prop.position = child->LocalPosition();
        } else {
            // An object no design can describe is reported and not skipped, so saving cannot
            // silently lose it.
            s.Problem(fmt::format("\"{}\" is no prop a design can describe", PathBelow(s.templateRoot, *child)));
            continue;
        }
        d.props.push_back(prop);
    }
    // The cape hangs under the puppet's chest, not beside the other props, so the loop does not
    // meet it. It ends up last in the list whatever its place in the design was.
    if (const Transform* puppet = objects.Find(kPuppet))
        if (const Transform* chest = puppet->Find("Chest"); chest && chest->Find("Cape")) {
            PropDesign cape;
            cape.kind = "Cape";
            d.props.push_back(cape);
        }
}

}  // namespace

// Returns nullopt if this call added to `problems`. `edited` may be null, in which case the ropes
// come from the template too. The difficulty and origin are left unset, as the level does not hold
// them.
std::optional<LevelDesign> DesignOfLevel(const Engine::Template& levelTemplate, const Level* edited,
                                         std::vector<std::string>& problems) {
    const Engine::GameObject* root = levelTemplate.Root();
    const std::string name = root ? root->Name() : levelTemplate.Name();
    const Level* level = root ? root->GetComponent<Level>() : nullptr;
    if (!level) {
        problems.push_back(fmt::format("{}: not a level template (its root has no Level)", name));
        return std::nullopt;
    }
    const Transform* objects = level->ObjectsRoot();
    const Transform* puppet = objects ? objects->Find(kPuppet) : nullptr;
    if (!puppet) {
        problems.push_back(fmt::format("{}: there is no \"Objects/{}\" to take the puppet's placement from", name, kPuppet));
        return std::nullopt;
    }
    // The list may already hold entries from other levels, so success is judged by whether it
    // grew, not by whether it is empty.
    const size_t before = problems.size();
    Source s{levelTemplate, root->GetTransform(), *level, name, problems};
    LevelDesign d;
    d.name = name;
    d.puppetPosition = puppet->LocalPosition();
    d.puppetEuler = EulerOf(puppet->LocalRotation(), problems, name);

    // Ropes are read from the edited level, while the puppet, props and goals stay with the
    // template, where they still stand in their starting pose.
    const Level& ropesLevel = edited ? *edited : *level;
    const Transform& ropesRoot = ropesLevel.GetTransform();
    for (const Transform* child : ropesRoot.Children()) {
        const Rope* rope = child->GetComponent<Rope>();
        if (!rope) continue;
        if (auto r = RopeOf(s, ropesRoot, ropesLevel, *rope)) d.ropes.push_back(*r);
    }
    // Stays quiet if something was already reported, since the missing ropes may just be the ones
    // that failed above.
    if (d.ropes.empty() && problems.size() == before) problems.push_back(fmt::format("{}: the level has no ropes", name));

    PropsOf(s, *objects, d);
    for (const Level::GoalPosition& goal : level->GoalPositions()) {
        const Transform* t = goal.transform.Get();
        // A goal is stored by bare name, so its transform has to exist, lie under the objects root
        // and carry a name the reader accepts for goals.
        if (!t || !Below(*objects, *t) || !IsRopeBody(t->GetGameObject().Name())) {
            problems.push_back(fmt::format("{}: a goal names {}, which a design cannot name", name,
                                           t ? "\"" + PathBelow(root->GetTransform(), *t) + "\"" : "no transform"));
            continue;
        }
        d.goalBodies.push_back(t->GetGameObject().Name());
    }
    if (problems.size() != before) return std::nullopt;
    return d;
}

namespace {

std::string Number(float value) { return fmt::format("{}", Exact(value)); }

// [x, y] for a point in the puppet's plane where the reader allows it.
std::string Vector(const Vector3& v, bool zOptional) {
    // The reader fills in 0 for a z that is left out. Pass zOptional only where the reader does as
    // well: for anchors and prop positions, not for the puppet or attachment points.
    if (zOptional && v.z == 0.0f) return fmt::format("[{}, {}]", Number(v.x), Number(v.y));
    return fmt::format("[{}, {}, {}]", Number(v.x), Number(v.y), Number(v.z));
}

// A point's name where one gives exactly this point, most particular first.
std::string Point(const std::string& body, const Vector3& point) {
    // Order matters where names share a point: on a forearm "hand" and "bottom" are equal, and the
    // first match wins. Names the body does not have give nullopt and are passed over.
    static const char* const names[] = {"hand", "foot", "shoulderL", "shoulderR", "hipL", "hipR", "handle",
                                        "nose", "center", "top", "bottom", "front", "back"};
    for (const char* n : names)
        if (const auto named = NamedPoint(body, n); named && *named == point) return fmt::format("\"{}\"", n);
    return Vector(point, false);
}

// Puts a backslash before quotes and backslashes, so a"b becomes "a\"b".
std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

// Values equal to the reader's defaults are left out, and each rope and prop gets a line of its
// own. Doubled braces in the format strings print as single ones.
std::string FormatLevelDesign(const LevelDesign& d) {
    std::string out = "{\n";
    out += fmt::format("  \"puppet\": {{\"position\": {}", Vector(d.puppetPosition, false));
    if (d.puppetEuler != Vector3(0.0f)) out += fmt::format(", \"euler\": {}", Vector(d.puppetEuler, false));
    out += "},\n  \"ropes\": [\n";
    for (size_t i = 0; i < d.ropes.size(); ++i) {
        const RopeDesign& r = d.ropes[i];
        out += fmt::format("    {{\"body\": {}, \"point\": {}, \"anchor\": {}", Quoted(r.body), Point(r.body, r.point),
                           Vector(r.anchor, true));
        if (r.surplus) out += ", \"surplus\": true";
        if (r.slack != 0.0f) out += fmt::format(", \"slack\": {}", Number(r.slack));
        // JSON allows no comma after the last entry, so only the earlier ones get one.
        out += i + 1 < d.ropes.size() ? "},\n" : "}\n";
    }
    out += "  ]";
    if (!d.props.empty()) {
        out += ",\n  \"props\": [\n";
        for (size_t i = 0; i < d.props.size(); ++i) {
            const PropDesign& p = d.props[i];
            out += fmt::format("    {{\"kind\": {}", Quoted(p.kind));
            // Only the fields a kind uses are written: a balloon's tie, length and force, the
            // can's position, and for the others nothing but the kind.
            if (p.kind == "Balloon")
                out += fmt::format(", \"body\": {}, \"point\": {}, \"length\": {}, \"force\": {}", Quoted(p.body),
                                   Point(p.body, p.point), Number(p.length), Number(p.force));
            if (p.kind == "WateringCan") out += fmt::format(", \"position\": {}", Vector(p.position, true));
            out += i + 1 < d.props.size() ? "},\n" : "}\n";
        }
        out += "  ]";
    }
    // Left out when empty, so the design keeps using the default goals when it is read again.
    if (!d.goalBodies.empty()) {
        out += ",\n  \"goalBodies\": [";
        for (size_t i = 0; i < d.goalBodies.size(); ++i) out += (i ? ", " : "") + Quoted(d.goalBodies[i]);
        out += "]";
    }
    // Written as its own record even if it was read from the older place inside "generated", so
    // saving moves such a file to the current layout.
    if (const auto& f = d.difficulty)
        out += fmt::format(
            ",\n  \"difficulty\": {{\"figure\": {}, \"surplus\": {}, \"kept\": {}, \"crossings\": {}, \"props\": {}, "
            "\"spread\": {}}}",
            Number(f->figure), f->surplus, f->kept, f->crossings, f->props, Number(f->spread));
    if (const auto& g = d.generated)
        out += fmt::format(",\n  \"generated\": {{\"seed\": {}, \"candidate\": {}}}", g->seed, g->candidate);
    return out + "\n}\n";
}

// Returns an empty string on success and a message otherwise, so a non-empty result is the
// failure.
std::string WriteLevelDesign(const LevelDesign& design, const std::filesystem::path& file) {
    std::error_code ec;
    // A bare file name has no folder to make. A folder that already exists is not an error and
    // leaves `ec` clear.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return fmt::format("{}: cannot make the folder ({})", file.parent_path().string(), ec.message());
    const Engine::FileResult written = Engine::AtomicFile::WriteAllText(file, FormatLevelDesign(design));
    return written ? std::string() : written.error;
}

}  // namespace Tanglet::Content
