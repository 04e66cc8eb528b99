/*
 * Turns each call on a handle into a read or write of the pooled record behind it. The record is
 * looked up anew by its id every time, so a handle whose tween is gone finds nothing and the call
 * falls through to a neutral result. Settings are just stored in the record and count from the
 * next time the manager renders it, while Restart, From and a completing Kill can write the
 * tweened value at once. The sequence builders work out a place on the timeline and leave the
 * linking to the manager's AddToSequence.
 */
#include "engine/tween/TweenHandle.h"

#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenRecord.h"

#include <algorithm>
#include <exception>

namespace Engine {

bool TweenRef::IsActive() const { return _manager && _manager->Find(_id); }

bool TweenRef::IsPlaying() const {
    const TweenManager::Record* r = _manager ? _manager->Find(_id) : nullptr;
    return r && !r->paused && !r->linkPaused;
}

double TweenRef::Elapsed() const {
    const TweenManager::Record* r = _manager ? _manager->Find(_id) : nullptr;
    return r ? r->elapsed : 0.0;
}

// The delay is not part of the result. A 0.5 s tween with 3 loops reads 0.5, or 1.5 with its loops
// included.
float TweenRef::Duration(bool includeLoops) const {
    const TweenManager::Record* r = _manager ? _manager->Find(_id) : nullptr;
    if (!r) return 0;
    if (!includeLoops) return r->duration;
    return r->loops < 0 ? -1.0f : r->duration * static_cast<float>(std::max(1, r->loops));
}

void TweenRef::Kill(bool complete) const {
    if (TweenManager::Record* r = _manager ? _manager->Find(_id) : nullptr) _manager->KillRecord(*r, complete);
}

void TweenRef::Pause() const {
    if (TweenManager::Record* r = _manager ? _manager->Find(_id) : nullptr) r->paused = true;
}

void TweenRef::Play() const {
    if (TweenManager::Record* r = _manager ? _manager->Find(_id) : nullptr) r->paused = false;
}

// Entries of a sequence are left alone because their time comes from the sequence's clock, not
// from their own elapsed. The record stays started, so the start value captured earlier is used
// again and the getter is not read a second time.
void TweenRef::Restart() const {
    TweenManager::Record* r = _manager ? _manager->Find(_id) : nullptr;
    if (!r || r->parent != 0) return;
    r->paused = false;
    r->elapsed = 0;
    try {
        _manager->Rewind(*r);
    } catch (const std::exception& e) {
        Log::Exception(e);
    }
}

void TweenRef::ApplyEase(Ease ease, float overshootOrAmplitude, float period) const {
    if (TweenManager::Record* r = _manager ? _manager->Find(_id) : nullptr) {
        r->ease = ease;
        r->easeParameter = overshootOrAmplitude;
        r->easePeriod = period;
    }
}

void TweenRef::ApplyLoops(int loops, LoopType type) const {
    if (TweenManager::Record* r = _manager ? _manager->Find(_id) : nullptr) {
        // Folds the input to -1 or at least 1: -5 becomes -1 and 0 becomes 1. The manager tests
        // for endless loops with loops < 0.
        r->loops = loops < 0 ? -1 : std::max(1, loops);
        r->loopType = type;
    }
}

void TweenRef::ApplyDelay(float seconds) const {
    if (TweenManager::Record* r = _manager ? _manager->Find(_id) : nullptr) r->delay = std::max(0.0f, seconds);
}

void TweenRef::ApplyIgnoreTimeScale(bool ignoreTimeScale) const {
    if (TweenManager::Record* r = _manager ? _manager->Find(_id) : nullptr) r->ignoreTimeScale = ignoreTimeScale;
}

void TweenRef::ApplyLink(ObjectHandle link, LinkBehaviour behaviour) const {
    if (TweenManager::Record* r = _manager ? _manager->Find(_id) : nullptr) {
        r->link = link;
        r->linkBehaviour = behaviour;
    }
}

void TweenRef::ApplyTarget(const void* target) const {
    if (TweenManager::Record* r = _manager ? _manager->Find(_id) : nullptr) r->target = target;
}

void TweenRef::ApplyFrom(TweenValueKind kind, const Vector4& value) const {
    TweenManager::Record* r = _manager ? _manager->Find(_id) : nullptr;
    if (!r) return;
    // Startup has already derived the change from the old start value, so a new start would no
    // longer lead to the end value.
    if (r->started) {
        Log::Error("Tween.From: the tween has already started; its start value stays");
        return;
    }
    // An Euler tween takes its start as degrees in a Vector3, while its setter receives a
    // quaternion. The record therefore keeps the angles, and they are converted for the setter
    // call below.
    const bool euler = r->kind == TweenValueKind::EulerRotation && kind == TweenValueKind::Vector3;
    if (r->kind != kind && !euler) {
        Log::Error("Tween.From: the value is not of the kind this tween moves");
        return;
    }
    // Makes Startup keep this start value instead of calling the getter.
    r->hasFrom = true;
    r->start = value;
    if (kind == TweenValueKind::Quaternion) {
        r->start = TweenValues::Pack(glm::normalize(TweenValues::Unpack<Quaternion>(value)));
    }
    if (!r->set) return;
    try {
        r->set(euler ? TweenValues::Pack(Math::Euler(Vector3(value))) : r->start);
    } catch (const std::exception& e) {
        Log::Exception(e);
    }
}

void TweenRef::ApplyOnUpdate(std::function<void()> callback) const {
    if (TweenManager::Record* r = _manager ? _manager->Find(_id) : nullptr) r->onUpdate = std::move(callback);
}

void TweenRef::ApplyOnComplete(std::function<void()> callback) const {
    if (TweenManager::Record* r = _manager ? _manager->Find(_id) : nullptr) r->onComplete = std::move(callback);
}

void TweenRef::ApplyOnKill(std::function<void()> callback) const {
    if (TweenManager::Record* r = _manager ? _manager->Find(_id) : nullptr) r->onKill = std::move(callback);
}

bool Sequence::Alive(const char* operation) const {
    if (_manager && _manager->Find(_id)) return true;
    Log::Error("Sequence.{}: the sequence is not alive (killed, ended or none)", operation);
    return false;
}

void Sequence::Add(const TweenRef& tween, Placement placement, float time, const char* operation) {
    if (!Alive(operation)) return;
    // An id means something only within its own manager, so the managers are compared first; the
    // same index and generation could name a different tween here.
    TweenManager::Record* entry = tween.Manager() == _manager ? _manager->Find(tween.Id()) : nullptr;
    if (!entry) {
        Log::Error("Sequence.{}: the tween is not alive (killed, ended, none or of another manager)", operation);
        return;
    }
    TweenManager::Record& s = *_manager->Find(_id);
    // After Append of a 1 s tween A, Join places B at 0 and the next Append lands at 1. An
    // interval moves the end but not lastAddedAt, so a Join after it still lines up with the last
    // entry.
    const double at = placement == Placement::AtEnd ? s.duration : placement == Placement::WithLast ? s.lastAddedAt
                                                                                                    : time;
    _manager->AddToSequence(s, *entry, at, operation);
}

Sequence& Sequence::Append(const TweenRef& tween) {
    Add(tween, Placement::AtEnd, 0, "Append");
    return *this;
}

Sequence& Sequence::Join(const TweenRef& tween) {
    Add(tween, Placement::WithLast, 0, "Join");
    return *this;
}

Sequence& Sequence::Insert(float time, const TweenRef& tween) {
    Add(tween, Placement::AtTime, time, "Insert");
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (!Alive("AppendInterval")) return *this;
    TweenManager::Record& s = *_manager->Find(_id);
    if (s.started) {
        Log::Error("Sequence.AppendInterval: the sequence has already started playing");
    } else {
        s.duration += std::max(0.0f, seconds);
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (!Alive("AppendCallback")) return *this;
    return InsertCallback(_manager->Find(_id)->duration, std::move(callback));
}

Sequence& Sequence::InsertCallback(float time, std::function<void()> callback) {
    if (!Alive("InsertCallback")) return *this;
    TweenManager::Record& s = *_manager->Find(_id);
    TweenManager::Record& entry = _manager->At(_manager->Allocate());  // records never move
    // Must be set before AddToSequence and Discard, which both use it to leave the count of root
    // tweens alone.
    entry.isCallback = true;
    entry.action = std::move(callback);
    if (!_manager->AddToSequence(s, entry, time, "InsertCallback")) _manager->Discard(entry);
    return *this;
}

}  // namespace Engine
