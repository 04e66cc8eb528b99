#pragma once
// The puppet's build sheet: eleven bodies in their bind pose (standing, arms
// hanging at the sides, facing -z, the camera's side), their colliders and
// masses, and the joints between them with human-like limits. Positions are
// relative to the pelvis centre, in metres; angles in degrees.
//
// Joint angle signs: a positive turn about +x takes a hanging limb (-y)
// toward -z, the puppet's front, so elbows bend positive (hand forward) and
// knees negative (foot backward); a positive turn about +z takes it toward
// +x, so the left shoulder turns about -z and the right about +z to raise
// both arms outward with positive angles.

#include "engine/core/Math.h"

#include <array>
#include <string_view>

namespace Tanglet::Content {

enum class PuppetShape { Sphere,
                         Capsule };

struct PuppetPart {
    std::string_view name;
    PuppetShape shape;
    Engine::Vector3 center;  // bind pose, relative to the pelvis centre
    float radius;
    float height;  // capsule total height along y
    float mass;    // kg; heaviest : lightest stays below 10 : 1
};

struct PuppetJoint {
    std::string_view owner;      // the child body, which carries the joint
    std::string_view connected;  // its parent body
    Engine::Vector3 pivot;       // bind pose, relative to the pelvis centre
    Engine::Vector3 axis;        // joint x (bind pose = world axes)
    Engine::Vector3 secondaryAxis;
    float lowX, highX;     // about axis
    float limitY, limitZ;  // symmetric; 0 locks the axis
};

inline constexpr std::array<PuppetPart, 11> kPuppetParts{{
    {"Pelvis", PuppetShape::Capsule, {0.0f, 0.0f, 0.0f}, 0.14f, 0.30f, 8.0f},
    {"Chest", PuppetShape::Capsule, {0.0f, 0.33f, 0.0f}, 0.16f, 0.44f, 10.0f},
    {"Head", PuppetShape::Sphere, {0.0f, 0.70f, 0.0f}, 0.12f, 0.0f, 4.0f},
    {"UpperArmL", PuppetShape::Capsule, {-0.20f, 0.31f, 0.0f}, 0.05f, 0.30f, 2.0f},
    {"LowerArmL", PuppetShape::Capsule, {-0.20f, -0.01f, 0.0f}, 0.045f, 0.30f, 1.2f},
    {"UpperArmR", PuppetShape::Capsule, {0.20f, 0.31f, 0.0f}, 0.05f, 0.30f, 2.0f},
    {"LowerArmR", PuppetShape::Capsule, {0.20f, -0.01f, 0.0f}, 0.045f, 0.30f, 1.2f},
    {"UpperLegL", PuppetShape::Capsule, {-0.085f, -0.36f, 0.0f}, 0.07f, 0.40f, 5.0f},
    {"LowerLegL", PuppetShape::Capsule, {-0.085f, -0.79f, 0.0f}, 0.06f, 0.42f, 3.0f},
    {"UpperLegR", PuppetShape::Capsule, {0.085f, -0.36f, 0.0f}, 0.07f, 0.40f, 5.0f},
    {"LowerLegR", PuppetShape::Capsule, {0.085f, -0.79f, 0.0f}, 0.06f, 0.42f, 3.0f},
}};

// Shoulders: the arm can rise from hanging at the side to above the head.
// Their pivots sit low and close enough to the chest (4 to 5 cm off its
// rounded top, under the radius of the ball drawn there) that a raised arm
// still looks attached; the arm overlaps the chest, which its joint allows,
// and clears the pelvis by 1.5 cm.
inline constexpr std::array<PuppetJoint, 10> kPuppetJoints{{
    {"Chest", "Pelvis", {0.0f, 0.13f, 0.0f}, {1, 0, 0}, {0, 1, 0}, -30.0f, 15.0f, 15.0f, 15.0f},
    {"Head", "Chest", {0.0f, 0.58f, 0.0f}, {1, 0, 0}, {0, 1, 0}, -30.0f, 25.0f, 30.0f, 20.0f},
    {"UpperArmL", "Chest", {-0.20f, 0.45f, 0.0f}, {0, 0, -1}, {0, 1, 0}, -15.0f, 165.0f, 20.0f, 60.0f},
    {"LowerArmL", "UpperArmL", {-0.20f, 0.15f, 0.0f}, {1, 0, 0}, {0, 1, 0}, -5.0f, 140.0f, 0.0f, 0.0f},
    {"UpperArmR", "Chest", {0.20f, 0.45f, 0.0f}, {0, 0, 1}, {0, 1, 0}, -15.0f, 165.0f, 20.0f, 60.0f},
    {"LowerArmR", "UpperArmR", {0.20f, 0.15f, 0.0f}, {1, 0, 0}, {0, 1, 0}, -5.0f, 140.0f, 0.0f, 0.0f},
    {"UpperLegL", "Pelvis", {-0.085f, -0.15f, 0.0f}, {1, 0, 0}, {0, 1, 0}, -20.0f, 100.0f, 15.0f, 35.0f},
    {"LowerLegL", "UpperLegL", {-0.085f, -0.57f, 0.0f}, {1, 0, 0}, {0, 1, 0}, -140.0f, 5.0f, 0.0f, 0.0f},
    {"UpperLegR", "Pelvis", {0.085f, -0.15f, 0.0f}, {1, 0, 0}, {0, 1, 0}, -20.0f, 100.0f, 15.0f, 35.0f},
    {"LowerLegR", "UpperLegR", {0.085f, -0.57f, 0.0f}, {1, 0, 0}, {0, 1, 0}, -140.0f, 5.0f, 0.0f, 0.0f},
}};

// Projection closes what the solver leaves of a joint gap past half a pixel
// at the game camera (1 px is 3.8 mm at the puppet's depth on a 1080x1920
// screen; 0.5 degrees is 3.5 mm at the end of a 0.4 m limb).
inline constexpr float kJointProjectionDistance = 0.002f;  // m
inline constexpr float kJointProjectionAngle = 0.5f;       // degrees

// Over every trial of every level, 99.6 % of the puppet's body steps turn
// below 15 rad/s; above 20 rad/s lies a flat tail up to 65 rad/s, limbs
// flicking back and forth from one step to the next where a stiff rope drags
// a hand or foot against the joints. The bound cuts that tail and leaves the
// swings alone (20 rad/s at a hand 0.6 m from the shoulder is 12 m/s).
inline constexpr float kPuppetMaxAngularSpeed = 20.0f;  // rad/s

// Damping that brings a swinging puppet to rest within a few seconds (1/s).
inline constexpr float kPuppetDrag = 1.5f;
inline constexpr float kPuppetAngularDrag = 5.0f;

// Rope: a stiff spring that only pulls.
inline constexpr float kRopeSpring = 8000.0f;  // N/m
inline constexpr float kRopeDamper = 80.0f;    // N*s/m

inline const PuppetPart* FindPuppetPart(std::string_view name) {
    for (const PuppetPart& p : kPuppetParts)
        if (p.name == name) return &p;
    return nullptr;
}

}  // namespace Tanglet::Content
