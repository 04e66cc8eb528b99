#pragma once
// The pooled state of one tween, sequence, delayed call or sequence callback.
// Private to engine/tween.

#include "engine/tween/TweenManager.h"

#include <functional>

namespace Engine {

struct TweenManager::Record {
    uint32_t slot = 0;
    uint32_t generation = 1;
    bool alive = false;
    bool isSequence = false;
    bool isCallback = false;  // a callback entry on a sequence's timeline
    TweenValueKind kind = TweenValueKind::None;

    // Settings.
    float duration = 0;  // one cycle, seconds (a sequence: its timeline)
    float delay = 0;     // seconds, once before the first cycle
    int loops = 1;       // -1 endless
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    float easeParameter = kDefaultEaseParameter;
    float easePeriod = kDefaultEaseParameter;
    bool ignoreTimeScale = false;
    bool paused = false;
    ObjectHandle link;
    LinkBehaviour linkBehaviour = LinkBehaviour::KillOnDestroy;
    const void* target = nullptr;
    int vibrato = 10;
    float elasticity = 1;

    // Playback.
    bool started = false;  // start values taken
    bool hasFrom = false;
    bool linkPaused = false;
    bool completeReached = false;  // inside a sequence: its end has been passed
    double elapsed = 0;            // a playing root's clock, delay included; seconds
    Vector4 start{0.0f};
    Vector4 end{0.0f};
    Vector4 change{0.0f};

    // Timeline (slots + 1, 0 for none).
    uint32_t parent = 0;
    uint32_t firstChild = 0;
    uint32_t lastChild = 0;
    uint32_t nextSibling = 0;
    uint32_t previousSibling = 0;
    double at = 0;             // where it sits on its parent's timeline, seconds
    double lastAddedAt = 0;    // a sequence: where its last entry went (for Join)
    double lastPosition = -1;  // a sequence: timeline position last rendered (-1: before all)
    int64_t cycle = 0;         // a sequence: the cycle last rendered

    TweenManager::Getter get;
    TweenManager::Setter set;
    std::function<void()> action;  // delayed call or sequence callback
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
    std::function<void()> onKill;
};

}  // namespace Engine
