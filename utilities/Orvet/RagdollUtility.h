#pragma once
// Authoring operations on ragdolls: copying a pose between two hierarchies
// with the same bone names, copying configurable-joint settings, and turning
// a character (twist-and-swing) joint into a configurable joint. The running
// game never calls these.

#include "engine/core/Transform.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/ConfigurableJoint.h"

namespace Orvet {

class RagdollUtility {
public:
    RagdollUtility() = delete;

    // Gives targetRoot, and every bone below it that sourceRoot has at the
    // same path, the world pose of its source. False (logged) at the first
    // source bone the target lacks; bones before it are already copied.
    static bool CopyPose(const Engine::Transform& sourceRoot, Engine::Transform& targetRoot);

    // Limits, motions, drives, projection, break and mass settings; anchors,
    // axes and the connected body stay as they are.
    static void CopyConfigurableJoint(const Engine::ConfigurableJoint& source, Engine::ConfigurableJoint& target);

    // Adds a configurable joint with the character joint's connection and
    // limits to its object and removes the character joint (at the end of
    // the frame in a running scene, at once on a template being authored).
    static Engine::ConfigurableJoint& ConvertToConfigurableJoint(Engine::CharacterJoint& characterJoint);

    // The drive spring a converted joint starts with, N*m/rad.
    static constexpr float kConvertedDriveSpring = 180.0f;
};

}  // namespace Orvet
