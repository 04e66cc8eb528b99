#pragma once
// The benchmark puppets of tests/engine/physics/TestRagdoll.h built with
// Bullet's own API only, set up as the physics server sets up its world
// (world classes, solver iterations, compound bodies, damping, joint frames,
// implicit rope rows): the yardstick every physics figure is divided by.

#include "tests/engine/physics/TestRagdoll.h"

#include <memory>

namespace Bench {

enum class RawJointClass {
    // btGeneric6DofSpring2Constraint, two rows per limited angular axis;
    // joints 30 and ropes 20 sweeps, every sweep run (the server's old settings)
    Spring2,
    // btGeneric6DofConstraint, rows only for locked axes and limits hit;
    // joints 28 and ropes 10 sweeps, stopping once converged (the server's settings)
    Classic,
};

class RawBulletScene {
public:
    RawBulletScene();
    ~RawBulletScene();
    RawBulletScene(const RawBulletScene&) = delete;
    RawBulletScene& operator=(const RawBulletScene&) = delete;

    // One puppet of the test ragdoll with its options.
    void AddPuppet(const Engine::Testing::RagdollOptions& options, RawJointClass joints);
    // One fixed step of 0.02 s.
    void Step();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace Bench
