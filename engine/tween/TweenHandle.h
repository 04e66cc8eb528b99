#pragma once
// Handles to tweens and sequences made by a TweenManager. A handle is a weak
// value: once its tween has been killed (or has ended, which kills it) every
// call on it does nothing and the queries read false, even after the pooled
// record was reused (generation check). A handle must not outlive its manager.
//
//   TweenHandle t = tweens.To(get, set, 1.0f, 0.5f).SetEase(Ease::InQuad).SetLoops(-1, LoopType::Yoyo);
//   Sequence s = tweens.CreateSequence();
//   s.Append(a).Join(b).AppendInterval(0.8f).AppendCallback([] { ... });

#include "engine/core/Math.h"
#include "engine/core/ObjectHandle.h"
#include "engine/tween/Ease.h"

#include <cstdint>
#include <functional>

namespace Engine {

class TweenManager;

enum class LoopType : int32_t {
    Restart = 0,  // every cycle runs from the start to the end
    Yoyo = 1,     // every other cycle runs back from the end to the start
};

enum class LinkBehaviour : int32_t {
    KillOnDestroy = 0,                  // killed once the object is gone
    PauseOnDisableRestartOnEnable = 1,  // also paused while the object is inactive, restarted when active again
};

// What a tween moves; every kind is carried as four floats.
enum class TweenValueKind : uint8_t {
    None = 0,  // delayed calls, sequences
    Float = 1,
    Vector2 = 2,
    Vector3 = 3,
    Quaternion = 4,  // slerp along the shorter arc
    Color = 5,
    EulerRotation = 6,  // a rotation towards Euler angles, each axis the short way
    Punch = 7,          // a Vector3 punched around its start
};

struct TweenId {
    uint32_t index = 0;  // 0 is the none id
    uint32_t generation = 0;
    friend bool operator==(const TweenId&, const TweenId&) = default;
};

// What every handle can do; the typed front ends below add chaining.
class TweenRef {
public:
    bool IsNone() const { return _id.index == 0; }
    // Alive: not yet killed (a paused or delayed tween is alive).
    bool IsActive() const;
    bool IsPlaying() const;  // alive, not paused and not held by its link
    // Seconds since it started playing, delay included (its own clock).
    double Elapsed() const;
    // One cycle, or every cycle when includeLoops (-1 for endless loops); seconds.
    float Duration(bool includeLoops = false) const;
    TweenId Id() const { return _id; }
    TweenManager* Manager() const { return _manager; }

    // Kill leaves the value where it is; complete first jumps to the end and
    // runs the completion callback. OnKill runs either way.
    void Kill(bool complete = false) const;
    void Complete() const { Kill(true); }
    void Pause() const;
    void Play() const;
    // Back to the start (start values applied), delay included, playing.
    void Restart() const;

    friend bool operator==(const TweenRef& a, const TweenRef& b) { return a._manager == b._manager && a._id == b._id; }

protected:
    TweenRef() = default;
    TweenRef(TweenManager* manager, TweenId id) : _manager(manager), _id(id) {}

    void ApplyEase(Ease ease, float overshootOrAmplitude, float period) const;
    void ApplyLoops(int loops, LoopType type) const;
    void ApplyDelay(float seconds) const;
    void ApplyIgnoreTimeScale(bool ignoreTimeScale) const;
    void ApplyLink(ObjectHandle link, LinkBehaviour behaviour) const;
    void ApplyTarget(const void* target) const;
    void ApplyFrom(TweenValueKind kind, const Vector4& value) const;
    void ApplyOnUpdate(std::function<void()> callback) const;
    void ApplyOnComplete(std::function<void()> callback) const;
    void ApplyOnKill(std::function<void()> callback) const;

    TweenManager* _manager = nullptr;
    TweenId _id;
};

template <class Self>
class TweenSettings : public TweenRef {
public:
    Self& SetEase(Ease ease) {
        ApplyEase(ease, kDefaultEaseParameter, kDefaultEaseParameter);
        return Me();
    }
    Self& SetEase(Ease ease, float overshootOrAmplitude, float period = kDefaultEaseParameter) {
        ApplyEase(ease, overshootOrAmplitude, period);
        return Me();
    }
    // loops: number of cycles, -1 endless (0 counts as 1).
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
        ApplyLoops(loops, type);
        return Me();
    }
    // Seconds before the first cycle; once, not per loop.
    Self& SetDelay(float seconds) {
        ApplyDelay(seconds);
        return Me();
    }
    // true: runs on unscaled time.
    Self& SetUpdate(bool ignoreTimeScale) {
        ApplyIgnoreTimeScale(ignoreTimeScale);
        return Me();
    }
    Self& SetLink(ObjectHandle object, LinkBehaviour behaviour = LinkBehaviour::KillOnDestroy) {
        ApplyLink(object, behaviour);
        return Me();
    }
    // Identity for TweenManager::KillTarget (the object whose value moves).
    Self& SetTarget(const void* target) {
        ApplyTarget(target);
        return Me();
    }
    // Start value, applied at once (in place of reading it at the first update).
    Self& From(float value) {
        ApplyFrom(TweenValueKind::Float, Vector4(value, 0, 0, 0));
        return Me();
    }
    Self& From(const Vector2& value) {
        ApplyFrom(TweenValueKind::Vector2, Vector4(value, 0, 0));
        return Me();
    }
    Self& From(const Vector3& value) {
        ApplyFrom(TweenValueKind::Vector3, Vector4(value, 0));
        return Me();
    }
    Self& From(const Quaternion& value) {
        ApplyFrom(TweenValueKind::Quaternion, Vector4(value.x, value.y, value.z, value.w));
        return Me();
    }
    Self& From(const Color& value) {
        ApplyFrom(TweenValueKind::Color, value.ToVector4());
        return Me();
    }
    // Every update that moved the tween (after its delay).
    Self& OnUpdate(std::function<void()> callback) {
        ApplyOnUpdate(std::move(callback));
        return Me();
    }
    // Natural end or kill-and-complete only.
    Self& OnComplete(std::function<void()> callback) {
        ApplyOnComplete(std::move(callback));
        return Me();
    }
    // Every kill, the natural end included (after OnComplete).
    Self& OnKill(std::function<void()> callback) {
        ApplyOnKill(std::move(callback));
        return Me();
    }

protected:
    using TweenRef::TweenRef;

private:
    Self& Me() { return static_cast<Self&>(*this); }
};

class TweenHandle final : public TweenSettings<TweenHandle> {
public:
    TweenHandle() = default;
    TweenHandle(TweenManager* manager, TweenId id) : TweenSettings(manager, id) {}
};

// A timeline of tweens, intervals and callbacks that plays (and loops) as a
// whole. Build it before its first update; tweens added to it stop playing
// on their own and follow the sequence's clock (their delays and finite
// loops count, their links and time settings are the sequence's).
class Sequence final : public TweenSettings<Sequence> {
public:
    Sequence() = default;
    Sequence(TweenManager* manager, TweenId id) : TweenSettings(manager, id) {}

    // After the end of what is there.
    Sequence& Append(const TweenRef& tween);
    // At the start of the last tween or callback added.
    Sequence& Join(const TweenRef& tween);
    // At `time` seconds on the timeline.
    Sequence& Insert(float time, const TweenRef& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float time, std::function<void()> callback);

    operator TweenHandle() const { return TweenHandle(_manager, _id); }

private:
    enum class Placement { AtEnd,
                           WithLast,
                           AtTime };
    void Add(const TweenRef& tween, Placement placement, float time, const char* operation);
    bool Alive(const char* operation) const;
};

}  // namespace Engine
