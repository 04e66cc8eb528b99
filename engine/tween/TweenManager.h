#pragma once
// Owns and advances every tween (frame step 6). A tween moves one value
// through a getter and a setter from a start to an end over a duration with
// an ease (default OutQuad). It plays at once; its start value is read at
// its first update after the delay, unless From gave one (applied at once).
// Records are pooled and a running tween allocates nothing per frame;
// making one may allocate (its callbacks).
//
//   auto& tweens = *TweenManager::Current();
//   tweens.To([&] { return alpha; }, [&](float a) { alpha = a; }, 0.0f, 0.2f).SetEase(Ease::Linear);

#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "engine/core/ObjectHandle.h"
#include "engine/tween/TweenHandle.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {

// Four floats carry every kind of tweened value.
namespace TweenValues {
inline Vector4 Pack(float v) { return {v, 0, 0, 0}; }
inline Vector4 Pack(const Vector2& v) { return {v, 0, 0}; }
inline Vector4 Pack(const Vector3& v) { return {v, 0}; }
inline Vector4 Pack(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Vector4 Pack(const Color& c) { return c.ToVector4(); }
template <class T> T Unpack(const Vector4& v);
template <> inline float Unpack<float>(const Vector4& v) { return v.x; }
template <> inline Vector2 Unpack<Vector2>(const Vector4& v) { return {v.x, v.y}; }
template <> inline Vector3 Unpack<Vector3>(const Vector4& v) { return {v.x, v.y, v.z}; }
template <> inline Quaternion Unpack<Quaternion>(const Vector4& v) { return Quaternion(v.w, v.x, v.y, v.z); }
template <> inline Color Unpack<Color>(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }
}  // namespace TweenValues

class TweenManager : public EngineSystem {
public:
    using Getter = std::function<Vector4()>;
    using Setter = std::function<void(const Vector4&)>;

    TweenManager();            // becomes the current manager when there is none
    ~TweenManager() override;  // drops every tween without callbacks
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    static TweenManager* Current();
    static void SetCurrent(TweenManager* manager);

    // Plain values through a getter and a setter; duration in seconds.
    template <class Get, class Set> TweenHandle To(Get get, Set set, float end, float duration) {
        return Make<float>(std::move(get), std::move(set), end, duration, TweenValueKind::Float);
    }
    template <class Get, class Set> TweenHandle To(Get get, Set set, const Vector2& end, float duration) {
        return Make<Vector2>(std::move(get), std::move(set), end, duration, TweenValueKind::Vector2);
    }
    template <class Get, class Set> TweenHandle To(Get get, Set set, const Vector3& end, float duration) {
        return Make<Vector3>(std::move(get), std::move(set), end, duration, TweenValueKind::Vector3);
    }
    // Rotation as a quaternion, along the shorter arc.
    template <class Get, class Set> TweenHandle To(Get get, Set set, const Quaternion& end, float duration) {
        return Make<Quaternion>(std::move(get), std::move(set), end, duration, TweenValueKind::Quaternion);
    }
    template <class Get, class Set> TweenHandle To(Get get, Set set, const Color& end, float duration) {
        return Make<Color>(std::move(get), std::move(set), end, duration, TweenValueKind::Color);
    }
    // A quaternion getter and setter turned towards Euler angles (degrees,
    // z x y order); each angle takes the short way round (at most 180°).
    // From takes Euler angles (Vector3) here.
    template <class Get, class Set> TweenHandle ToRotation(Get get, Set set, const Vector3& endEuler, float duration) {
        return Make<Quaternion>(std::move(get), std::move(set), endEuler, duration, TweenValueKind::EulerRotation);
    }
    // Punches a Vector3 by `punch` and back onto its start value (see PunchShape).
    template <class Get, class Set>
    TweenHandle Punch(Get get, Set set, const Vector3& punch, float duration, int vibrato = 10, float elasticity = 1) {
        TweenHandle h = Make<Vector3>(std::move(get), std::move(set), punch, duration, TweenValueKind::Punch);
        SetPunchShape(h.Id(), vibrato, elasticity);
        return h;
    }
    // Calls back after `seconds`; by default on unscaled time. The callback
    // also runs on kill-and-complete.
    TweenHandle DelayedCall(float seconds, std::function<void()> callback, bool ignoreTimeScale = true);
    Sequence CreateSequence();

    // Frame step 6: scaled and unscaled frame deltas in seconds. Tweens made
    // during this call first move at the next one.
    void Update(float scaledDelta, float unscaledDelta);
    void AdvanceTweens(float scaledDelta, float unscaledDelta) override { Update(scaledDelta, unscaledDelta); }

    // Kill every playing tween (sequences count as one) with that target or
    // link; returns how many.
    int KillTarget(const void* target, bool complete = false);
    int KillLinked(ObjectHandle link, bool complete = false);
    int KillAll(bool complete = false);

    // Alive tweens that play on their own (not those inside a sequence).
    size_t PlayingCount() const { return _rootCount; }
    void Reserve(size_t tweens);

private:
    friend class TweenRef;
    friend class Sequence;
    struct Record;

    template <class T, class Get, class Set, class End>
    TweenHandle Make(Get get, Set set, const End& end, float duration, TweenValueKind kind) {
        return CreateTweener(
            kind, [g = std::move(get)]() -> Vector4 { return TweenValues::Pack(static_cast<T>(g())); },
            [s = std::move(set)](const Vector4& v) { s(TweenValues::Unpack<T>(v)); }, TweenValues::Pack(end),
            duration);
    }
    TweenHandle CreateTweener(TweenValueKind kind, Getter get, Setter set, const Vector4& end, float duration);
    void SetPunchShape(TweenId id, int vibrato, float elasticity);

    Record* Find(TweenId id);
    const Record* Find(TweenId id) const;
    Record& At(uint32_t slot);
    uint32_t Allocate();
    TweenId IdOf(uint32_t slot);

    // The timeline engine (TweenManager.cpp).
    bool RenderRecord(Record& r, double time);
    void Goto(Record& r, int64_t cycle, double position);
    void ApplyValue(Record& r, double position);
    void MoveTimeline(Record& sequence, double position);
    void Startup(Record& r);
    void Rewind(Record& r);
    void RewindChildren(Record& sequence);
    double Span(const Record& r) const;
    void GotoEnd(Record& r);
    void KillRecord(Record& r, bool complete);
    void Discard(Record& r);
    void Invoke(std::function<void()>& callback);
    bool AddToSequence(Record& sequence, Record& child, double time, const char* operation);
    void Recycle();

    static constexpr uint32_t kChunkSize = 256;
    std::vector<std::unique_ptr<Record[]>> _chunks;
    std::vector<uint32_t> _free;     // slots ready for reuse
    std::vector<uint32_t> _killed;   // slots to clear once no callback can run
    std::vector<uint32_t> _playing;  // root slots in creation order (may hold dead ones)
    uint32_t _slotCount = 0;
    size_t _rootCount = 0;
    bool _updating = false;
};

}  // namespace Engine
