#pragma once
// The hint on the game's very first level: a hand sprite sweeps across the
// next rope the player should cut, moves on to the following one once it is
// cut, and after a wrong cut pulses over the retry button. One TutorialHand
// runs as a frame task of the game manager for one level instance.

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/tween/TweenHandle.h"

#include <array>

namespace Engine {
class Camera;
class Component;
class GameObject;
namespace UI {
class RectTransform;
}
}  // namespace Engine

namespace Tanglet {

class Level;
class Rope;

class TutorialHand {
public:
    static constexpr float kPollSeconds = 0.1f;     // game time
    static constexpr float kNextRopeDelay = 1.0f;   // before the sweep moves to a new rope
    static constexpr float kRetryHintDelay = 2.0f;  // after a wrong cut was seen
    static constexpr float kSweepSeconds = 1.8f;
    static constexpr float kSweepWidthShare = 0.15f;  // of the screen width, either side of the rope
    static constexpr float kPulseSeconds = 0.4f;
    static constexpr float kPulseScale = 1.15f;

    // Where one pass of the sweep starts and ends (screen pixels, z 0) for a
    // rope from a to b on screen: across the rope's middle, at right angles,
    // always toward larger x.
    struct Sweep {
        Engine::Vector3 from{0.0f};
        Engine::Vector3 to{0.0f};
    };
    static Sweep SweepAcross(Engine::Vector3 a, Engine::Vector3 b, float screenWidth);
    // Where the retry hint sits: the middle of the button's width, 30 % of
    // its height above its bottom edge (corners bottom-left, top-left,
    // top-right, bottom-right).
    static Engine::Vector3 RetryPoint(const std::array<Engine::Vector3, 4>& corners);

    // The task for one level; hand and retry button belong to the scene.
    static Engine::Task Run(Engine::Ref<Level> level, Engine::Ref<Engine::GameObject> hand,
                            Engine::Ref<Engine::UI::RectTransform> retryButton);

    // After a wrong cut on any level: kRetryHintDelay later the retry button
    // itself takes up the hint's pulse (kPulseScale, kPulseSeconds, to and
    // fro) until the level goes (a retry, the next level), then its scale
    // is put back. Nothing when the level has gone before the delay.
    static Engine::Task PulseRetryButton(Engine::Ref<Level> level, Engine::Ref<Engine::UI::RectTransform> retryButton);
};

}  // namespace Tanglet
