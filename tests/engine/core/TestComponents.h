/*
 * Supplies the component and data asset types that the object-model tests create and inspect.
 * Recorder turns engine callbacks into text in one shared journal, which a test can read to check
 * their order. The holder types describe their members to a FieldList through DeclareFields,
 * pairing a name with a member pointer. The journal lives as long as the process, so entries stay
 * in it from one test to the next until something clears them.
 */
#pragma once
// Small components for the object-model tests: they record their callbacks
// and hold one field of every stored kind.

#include "engine/core/Ref.h"
#include "engine/core/Registration.h"
#include "engine/core/Resources.h"
#include "engine/core/StoredEnum.h"

#include <string>
#include <vector>

namespace EngineTest {

using namespace Engine;

// A function-local static in an inline function is one object for the whole program, so each
// source file that includes this header sees the same list. It is returned by reference so that
// callers can also clear it.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

// Entries have the form tag.Callback, so the default tag gives "r.Awake". The tag is read when the
// callback runs; changing it later does not rename older entries.
class Recorder : public Component {
    TANGLET_COMPONENT(Recorder)
public:
    std::string tag = "r";
    void Awake() override { Journal().push_back(tag + ".Awake"); }
    void OnEnable() override { Journal().push_back(tag + ".OnEnable"); }
    void OnDisable() override { Journal().push_back(tag + ".OnDisable"); }
    void Start() override { Journal().push_back(tag + ".Start"); }
    void Update() override { Journal().push_back(tag + ".Update"); }
    // Counted instead of journaled, so the number of physics steps in a frame does not change the
    // recorded sequence.
    void FixedUpdate() override { ++fixedSteps; }
    void LateUpdate() override { Journal().push_back(tag + ".LateUpdate"); }
    void OnDestroy() override { Journal().push_back(tag + ".OnDestroy"); }
    int fixedSteps = 0;
    // fixedSteps is not declared, so code that walks the field list does not see it.
    template <class Self> static void DeclareFields(FieldList<Self>& f) { f("tag", &Recorder::tag); }
};

// Not a component, but it declares its own fields so that a vector of it can be a field of Holder.
struct Waypoint {
    Ref<Transform> transform;
    Vector3 position{0.0f};
    // The w part comes first, so this is the identity rotation.
    Quaternion rotation{1, 0, 0, 0};
    template <class Self> static void DeclareFields(FieldList<Self>& f) {
        f("transform", &Waypoint::transform);
        f("position", &Waypoint::position);
        f("rotation", &Waypoint::rotation);
    }
};

// The gap before C keeps value and position apart: C is third in the list but has the value 7, so
// mixing up the two shows.
enum class Mode : int32_t { A = 0,
                            B = 1,
                            C = 7 };
TANGLET_STORED_ENUM(Mode, A, B, C)

class Holder : public Component {
    TANGLET_COMPONENT(Holder)
public:
    int count = 0;
    float speed = 1.5f;
    double precise = 0;
    bool flag = false;
    std::string label;
    Vector3 offset{0.0f};
    Color tint{1, 1, 1, 1};
    Mode mode = Mode::A;
    Ref<GameObject> target;
    Ref<Recorder> recorder;
    std::vector<Ref<Transform>> chain;
    std::vector<Waypoint> waypoints;
    // Self is a template parameter so that a derived class can pass its own FieldList through this
    // function.
    template <class Self> static void DeclareFields(FieldList<Self>& f) {
        f("count", &Holder::count);
        f("speed", &Holder::speed);
        f("precise", &Holder::precise);
        f("flag", &Holder::flag);
        f("label", &Holder::label);
        f("offset", &Holder::offset);
        f("tint", &Holder::tint);
        f("mode", &Holder::mode);
        f("target", &Holder::target);
        f("recorder", &Holder::recorder);
        f("chain", &Holder::chain);
        f("waypoints", &Holder::waypoints);
    }
};

// Inherits its base's fields.
class SpecialHolder : public Holder {
    TANGLET_COMPONENT(SpecialHolder)
public:
    int extra = 0;
    template <class Self> static void DeclareFields(FieldList<Self>& f) {
        // Adds the twelve Holder fields ahead of extra. The qualifier matters: without it the call
        // would resolve to this function and recurse.
        Holder::DeclareFields(f);
        f("extra", &SpecialHolder::extra);
    }
};

class Settings : public DataAsset {
    TANGLET_DATA_ASSET(Settings)
public:
    int level = 0;
    std::vector<std::string> names;
    template <class Self> static void DeclareFields(FieldList<Self>& f) {
        f("level", &Settings::level);
        f("names", &Settings::names);
    }
};

// Names a data asset by resource path.
class AssetHolder : public Component {
    TANGLET_COMPONENT(AssetHolder)
public:
    AssetRef<Settings> settings;
    template <class Self> static void DeclareFields(FieldList<Self>& f) { f("settings", &AssetHolder::settings); }
};

// Fields whose values are checked as they are read; one per object.
class Checked : public Component {
    TANGLET_COMPONENT(Checked)
public:
    // The defaults meet the checks declared below: 0 is not negative, the axis has length 1, 60
    // lies between 0 and 180, and 8 between 2 and 64.
    float drag = 0.0f;
    Vector3 axis{1, 0, 0};
    float fieldOfView = 60.0f;
    int resolution = 8;
    template <class Self> static void DeclareFields(FieldList<Self>& f) {
        f.OnePerObject();
        f("drag", &Checked::drag, FieldCheck::NotNegative());
        f("axis", &Checked::axis, FieldCheck::NotZero());
        f("fieldOfView", &Checked::fieldOfView, FieldCheck::Between{0.0, 180.0});
        f("resolution", &Checked::resolution, FieldCheck::Limit{2, 64});
    }
};

}  // namespace EngineTest
