#pragma once
// An engine system (physics, rendering, tweens, input...) plugs into the
// runtime's frame through these hooks. Systems are created on first use with
// Runtime::System<T>(), or installed behind an interface with
// Runtime::Install<I>(), and live until the runtime ends, after every object.

namespace Engine {

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Frame step 1: platform events (pointer, window, pause and resume).
    virtual void PollEvents() {}
    // Frame step 2, once per fixed step, after the components' FixedUpdate.
    virtual void SimulatePhysics(float /*stepSeconds*/) {}
    // Frame step 2, after the simulation (trigger-stay reports).
    virtual void AfterPhysicsStep() {}
    // Frame step 6: tweens advance.
    virtual void AdvanceTweens(float /*scaledDelta*/, float /*unscaledDelta*/) {}
    // Frame step 8: cameras, UI canvases, presentation.
    virtual void Render() {}
    // After step 10, once destroyed objects are gone.
    virtual void EndFrame() {}
};

}  // namespace Engine
