/*
 * Plays tweens kept in pooled records. Update advances the clock of each root record, RenderRecord
 * turns that time into a cycle and a position, Goto applies the loop direction, and ApplyValue
 * hands the eased value to the setter. A sequence takes the same path, but its Goto calls
 * MoveTimeline, which renders the entries through RenderRecord in turn. Killing has two stages:
 * Discard marks a record dead at once, and Recycle frees its slot at the end of Update, so that
 * records stay valid while callbacks run.
 */
#include "engine/tween/TweenManager.h"

#include "engine/core/Log.h"
#include "engine/tween/Punch.h"
#include "engine/tween/TweenRecord.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace Engine {

namespace {

// Not owned. The first manager built while this is null takes the place, and destroying that
// manager clears it without choosing another.
TweenManager* currentManager = nullptr;

// Sums of fixed frame deltas land a hair short of round durations (12
// frames of 1/60 s against 0.2 s); this close to the end counts as the end.
constexpr double kEndTolerance = 1e-6;  // seconds

// Accepts t outside 0 to 1, so that easings which overshoot turn past the end rotation. Nearly
// equal rotations are blended linearly because the sine in the divisor approaches zero. Startup
// has already flipped the end onto the shorter arc; this function does not.
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    const float cosine = glm::dot(a, b);
    if (cosine > 0.9995f) return glm::normalize(a + (b - a) * t);
    const float angle = std::acos(std::clamp(cosine, -1.0f, 1.0f));
    const float sine = std::sin(angle);
    return glm::normalize(a * (std::sin((1.0f - t) * angle) / sine) + b * (std::sin(t * angle) / sine));
}

}  // namespace

TweenManager::TweenManager() {
    if (!currentManager) currentManager = this;
}

TweenManager::~TweenManager() {
    if (currentManager == this) currentManager = nullptr;
}

TweenManager* TweenManager::Current() { return currentManager; }
void TweenManager::SetCurrent(TweenManager* manager) { currentManager = manager; }

void TweenManager::Reserve(size_t tweens) {
    while (static_cast<size_t>(_chunks.size()) * kChunkSize < tweens) {
        _chunks.push_back(std::make_unique<Record[]>(kChunkSize));
    }
    _free.reserve(tweens);
    _killed.reserve(tweens);
    _playing.reserve(tweens);
}

// Chunks stay where they are when the chunk list grows, so a Record reference remains valid across
// Allocate. The slot must lie within an existing chunk.
TweenManager::Record& TweenManager::At(uint32_t slot) { return _chunks[slot / kChunkSize][slot % kChunkSize]; }

uint32_t TweenManager::Allocate() {
    uint32_t slot;
    if (!_free.empty()) {
        slot = _free.back();
        _free.pop_back();
    } else {
        slot = _slotCount++;
        if (slot / kChunkSize >= _chunks.size()) _chunks.push_back(std::make_unique<Record[]>(kChunkSize));
    }
    Record& r = At(slot);
    // The generation has to survive the reset. Discard raised it when the slot was last killed,
    // and that difference is what makes old handles to this slot fail in Find.
    const uint32_t generation = r.generation;
    r = Record{};
    r.slot = slot;
    r.generation = generation;
    r.alive = true;
    return slot;
}

// The index is the slot plus one, which leaves 0 free to mean none. Sibling, child and parent
// links use the same encoding.
TweenId TweenManager::IdOf(uint32_t slot) { return {slot + 1, At(slot).generation}; }

TweenManager::Record* TweenManager::Find(TweenId id) {
    if (id.index == 0 || id.index > _slotCount) return nullptr;
    Record& r = At(id.index - 1);
    return r.alive && r.generation == id.generation ? &r : nullptr;
}

const TweenManager::Record* TweenManager::Find(TweenId id) const {
    return const_cast<TweenManager*>(this)->Find(id);
}

// The getter is not called here but at the first render after the delay, so the tween starts from
// whatever the value is by then.
TweenHandle TweenManager::CreateTweener(TweenValueKind kind, Getter get, Setter set, const Vector4& end,
                                        float duration) {
    const uint32_t slot = Allocate();
    Record& r = At(slot);
    r.kind = kind;
    r.duration = std::max(0.0f, duration);
    r.end = end;
    r.get = std::move(get);
    r.set = std::move(set);
    _playing.push_back(slot);
    ++_rootCount;
    return TweenHandle(this, IdOf(slot));
}

void TweenManager::SetPunchShape(TweenId id, int vibrato, float elasticity) {
    if (Record* r = Find(id)) {
        r->vibrato = vibrato;
        r->elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    }
}

// The wait is the duration of a tween that has no getter or setter. The callback sits in action,
// which runs when the tween ends or is killed with completion, just before onComplete.
TweenHandle TweenManager::DelayedCall(float seconds, std::function<void()> callback, bool ignoreTimeScale) {
    TweenHandle h = CreateTweener(TweenValueKind::None, nullptr, nullptr, Vector4(0.0f), seconds);
    Record& r = *Find(h.Id());
    r.action = std::move(callback);
    r.ignoreTimeScale = ignoreTimeScale;
    r.ease = Ease::Linear;
    return h;
}

Sequence TweenManager::CreateSequence() {
    const uint32_t slot = Allocate();
    Record& r = At(slot);
    r.isSequence = true;
    r.ease = Ease::Linear;  // a sequence's ease reshapes its whole timeline
    _playing.push_back(slot);
    ++_rootCount;
    return Sequence(this, IdOf(slot));
}

// Exceptions stop here so that one failing callback does not keep the remaining tweens from being
// updated.
void TweenManager::Invoke(std::function<void()>& callback) {
    if (!callback) return;
    try {
        callback();
    } catch (const std::exception& e) {
        Log::Exception(e);
    } catch (...) {
        Log::Error("A tween callback threw an exception that is not a std::exception");
    }
}

// Time an entry takes up on a timeline, delay included: a delay of 0.5 s with 3 loops of 2 s gives
// 6.5. Endless loops count as one cycle.
double TweenManager::Span(const Record& r) const {
    return r.delay + static_cast<double>(r.duration) * std::max(1, r.loops);
}

// Fixes the start value and the change once, at the first render past the delay. Later renders and
// rewinds build on these stored values.
void TweenManager::Startup(Record& r) {
    r.started = true;
    if (r.isSequence || !r.get) return;
    switch (r.kind) {
        case TweenValueKind::EulerRotation: {
            if (!r.hasFrom) r.start = Vector4(Math::EulerAngles(TweenValues::Unpack<Quaternion>(r.get())), 0);
            // Taken per axis, so going from 350 to 10 degrees is a change of 20 and not -340.
            for (int i = 0; i < 3; ++i) r.change[i] = Math::DeltaAngle(r.start[i], r.end[i]);
            break;
        }
        case TweenValueKind::Quaternion: {
            if (!r.hasFrom) r.start = r.get();
            Quaternion a = glm::normalize(TweenValues::Unpack<Quaternion>(r.start));
            Quaternion b = glm::normalize(TweenValues::Unpack<Quaternion>(r.end));
            // A quaternion and its negative are the same rotation, so flipping the sign changes
            // the path but not the goal.
            if (glm::dot(a, b) < 0) b = -b;  // the shorter arc
            r.start = TweenValues::Pack(a);
            r.end = TweenValues::Pack(b);
            break;
        }
        // For a punch, end holds the punch vector rather than a goal, so there is no change to
        // derive.
        case TweenValueKind::Punch:
            if (!r.hasFrom) r.start = r.get();
            break;
        default:
            if (!r.hasFrom) r.start = r.get();
            r.change = r.end - r.start;
            break;
    }
}

// Position is in seconds within one cycle, already mirrored for Yoyo. A punch passes its ease on
// to PunchShape and skips the general easing below.
void TweenManager::ApplyValue(Record& r, double position) {
    if (!r.set) return;
    if (r.kind == TweenValueKind::Punch) {
        const PunchShape shape{Vector3(r.end), r.duration, r.vibrato, r.elasticity, r.ease, r.easeParameter, r.easePeriod};
        r.set(r.start + Vector4(shape.OffsetAt(static_cast<float>(position)), 0));
        return;
    }
    const float fraction = r.duration > 0 ? static_cast<float>(position / r.duration) : 1.0f;
    const float e = EvaluateEase(r.ease, fraction, r.easeParameter, r.easePeriod);
    switch (r.kind) {
        case TweenValueKind::Quaternion:
            r.set(TweenValues::Pack(SlerpUnclamped(TweenValues::Unpack<Quaternion>(r.start),
                                                   TweenValues::Unpack<Quaternion>(r.end), e)));
            break;
        case TweenValueKind::EulerRotation:
            r.set(TweenValues::Pack(Math::Euler(Vector3(r.start) + Vector3(r.change) * e)));
            break;
        default: r.set(r.start + r.change * e); break;
    }
}

// Returns true once the last cycle has reached its end; during the delay nothing is touched. With
// a delay of 0.5 and 2 loops of 1 s, time 1.8 gives local 1.3, which is cycle 1 at position 0.3.
bool TweenManager::RenderRecord(Record& r, double time) {
    const double local = time - r.delay;
    if (local < 0) return false;
    if (!r.started) Startup(r);
    const bool endless = r.loops < 0;
    const int64_t loops = std::max(1, r.loops);
    const double length = r.duration;
    // Without a length there is no cycle to divide by, so the tween jumps to its last cycle and
    // ends, even when its loops are endless.
    if (length <= 0) {
        Goto(r, endless ? 0 : loops - 1, 0);
        return true;
    }
    // The end is rendered as the last cycle at full length. With 2 loops of 1 s, the division
    // below would turn local 2.0 into cycle 2 at position 0, which is the start again.
    if (!endless && local >= length * static_cast<double>(loops) - kEndTolerance) {
        Goto(r, loops - 1, length);
        return true;
    }
    const int64_t cycle = static_cast<int64_t>(std::floor(local / length));
    Goto(r, cycle, std::clamp(local - static_cast<double>(cycle) * length, 0.0, length));
    return false;
}

// Odd Yoyo cycles are mirrored: cycle 1 at 0.3 of a 1 s tween is shown at 0.7.
void TweenManager::Goto(Record& r, int64_t cycle, double position) {
    const bool yoyo = r.loopType == LoopType::Yoyo;
    const double length = r.duration;
    if (r.isSequence) {
        // Close the cycles passed since the last render (their callbacks and
        // ends), rewinding between Restart cycles.
        if (cycle - r.cycle > 64) r.cycle = cycle - 64;
        // Each skipped cycle is run to its own end, so a long frame still fires what lay in
        // between. A jump of more than 64 cycles closes just the last 64, which bounds the work of
        // one frame.
        while (r.cycle < cycle) {
            const bool wasBackwards = yoyo && (r.cycle % 2 == 1);
            MoveTimeline(r, wasBackwards ? 0.0 : length);
            if (!r.alive) return;
            ++r.cycle;
            if (!yoyo) {
                RewindChildren(r);
                // Lies before time 0, so entries placed at 0 count as passed again in the next
                // cycle.
                r.lastPosition = -1;
            }
        }
        const bool backwards = yoyo && (cycle % 2 == 1);
        const double p = backwards ? length - position : position;
        const double eased =
            length > 0 ? length * EvaluateEase(r.ease, static_cast<float>(p / length), r.easeParameter, r.easePeriod)
                       : 0.0;
        MoveTimeline(r, eased);
    } else {
        const bool backwards = yoyo && (cycle % 2 == 1);
        ApplyValue(r, backwards ? length - position : position);
    }
    if (r.alive) Invoke(r.onUpdate);
}

// Moves the entries from the last position to the new one. An entry at 1 with a span of 2 goes
// from 0 to 0.5 when the timeline moves from 0.5 to 1.5. Entries whose clamped time does not
// change are not rendered, so they cannot overwrite a value that another entry is moving.
void TweenManager::MoveTimeline(Record& sequence, double position) {
    const double previous = sequence.lastPosition;
    // Backwards, the later entries give way first, so that the earlier ones
    // leave their values on what they share.
    const bool backwards = position < previous;
    for (uint32_t c = backwards ? sequence.lastChild : sequence.firstChild; c != 0 && sequence.alive;) {
        Record& child = At(c - 1);
        c = backwards ? child.previousSibling : child.nextSibling;
        const double span = child.isCallback ? 0.0 : Span(child);
        if (span <= 0) {
            // Instants (callbacks, zero-length tweens) fire when passed forwards.
            if (previous < child.at && child.at <= position) {
                if (child.isCallback) {
                    Invoke(child.action);
                } else {
                    RenderRecord(child, 0);
                    if (sequence.alive) Invoke(child.onComplete);
                }
            }
            continue;
        }
        const double now = std::clamp(position - child.at, 0.0, span);
        const double before = std::clamp(previous - child.at, 0.0, span);
        if (now == before) continue;
        if (now <= 0) {
            Rewind(child);  // went back before its start
            continue;
        }
        const bool ended = RenderRecord(child, now);
        if (!sequence.alive) return;
        // The end tolerance can report the end on two successive steps, and the flag keeps
        // onComplete to one call. Moving back from the end clears it, so the next forward pass
        // calls it again.
        if (ended && !child.completeReached) {
            child.completeReached = true;
            Invoke(child.onComplete);
        } else if (!ended) {
            child.completeReached = false;
        }
    }
    sequence.lastPosition = position;
}

// A plain tween that has not started is skipped, since its change has not been worked out yet.
void TweenManager::Rewind(Record& r) {
    r.completeReached = false;
    if (r.isSequence) {
        RewindChildren(r);
        r.lastPosition = -1;
        r.cycle = 0;
    } else if (r.started) {
        ApplyValue(r, 0);
    }
}

void TweenManager::RewindChildren(Record& sequence) {
    // Last to first, so that when several entries move one value the
    // earliest one's start value is what remains.
    for (uint32_t c = sequence.lastChild; c != 0;) {
        Record& child = At(c - 1);
        c = child.previousSibling;
        if (!child.isCallback && (child.started || child.isSequence)) Rewind(child);
    }
}

// Finite tweens are rendered at their full time, so a sequence also closes the cycles it has left.
// An endless one finishes its current cycle: 2.3 s into 1 s loops without a delay means cycle 2 at
// position 1.
void TweenManager::GotoEnd(Record& r) {
    if (!r.started) Startup(r);
    const double length = r.duration;
    if (r.loops >= 0 || length <= 0) {
        RenderRecord(r, r.delay + length * std::max(1, r.loops));
        return;
    }
    const double local = std::max(0.0, r.elapsed - r.delay);
    Goto(r, static_cast<int64_t>(std::floor(local / length)), length);
}

// The record is marked dead before any callback runs, so a nested kill returns at once. The raised
// generation cuts off existing handles and skips 0 when it wraps. Entries of a sequence are
// discarded first, so their onKill runs before the sequence's own.
void TweenManager::Discard(Record& r) {
    if (!r.alive) return;
    r.alive = false;
    if (++r.generation == 0) r.generation = 1;
    if (r.parent == 0 && !r.isCallback) --_rootCount;
    _killed.push_back(r.slot);
    for (uint32_t c = r.firstChild; c != 0;) {
        Record& child = At(c - 1);
        c = child.nextSibling;
        Discard(child);
    }
    Invoke(r.onKill);
}

// The order on completion is end value, action, onComplete, onKill. Each of these may kill the
// record itself, hence the repeated alive checks.
void TweenManager::KillRecord(Record& r, bool complete) {
    if (!r.alive) return;
    if (r.parent != 0) {
        Log::Warning("Tween.Kill: this tween plays inside a sequence; kill the sequence instead");
        return;
    }
    if (complete) {
        try {
            GotoEnd(r);
        } catch (const std::exception& e) {
            Log::Exception(e);
        }
        if (!r.alive) return;
        if (!r.isSequence) Invoke(r.action);
        if (!r.alive) return;
        Invoke(r.onComplete);
    }
    Discard(r);
}

void TweenManager::Update(float scaledDelta, float unscaledDelta) {
    // A nested pass would compact the playing list and free slots that the outer loop is still
    // using.
    if (_updating) {
        Log::Error("TweenManager.Update: called again from inside a tween callback; ignored");
        return;
    }
    _updating = true;
    // Tweens created by callbacks are appended behind this count and get their first step in the
    // next Update. Indexing is needed because such an append can reallocate the list.
    const size_t count = _playing.size();
    for (size_t i = 0; i < count; ++i) {
        Record& r = At(_playing[i]);
        // A tween taken into a sequence stays listed until the compaction below, so it is passed
        // over by its parent.
        if (!r.alive || r.parent != 0 || r.paused) continue;
        if (!r.link.IsNone()) {
            const LinkState state = ObjectRegistry::QueryLink(r.link);
            if (state == LinkState::Gone) {
                Discard(r);
                continue;
            }
            if (r.linkBehaviour == LinkBehaviour::PauseOnDisableRestartOnEnable) {
                if (state == LinkState::Inactive) {
                    r.linkPaused = true;
                    continue;
                }
                if (r.linkPaused) {
                    r.linkPaused = false;
                    r.elapsed = 0;
                    Rewind(r);
                    if (!r.alive) continue;
                }
            }
        }
        r.elapsed += r.ignoreTimeScale ? unscaledDelta : scaledDelta;
        try {
            if (RenderRecord(r, r.elapsed) && r.alive) {
                if (!r.isSequence) Invoke(r.action);
                if (r.alive) Invoke(r.onComplete);
                Discard(r);
            }
        } catch (const std::exception& e) {
            // A getter or setter that throws a std::exception ends its own tween, without
            // onComplete but with onKill.
            Log::Exception(e);
            Discard(r);
        }
    }
    // Has to come before Recycle: a freed slot that was still listed could be handed out again and
    // then be listed twice.
    size_t kept = 0;
    for (uint32_t slot : _playing) {
        const Record& r = At(slot);
        if (r.alive && r.parent == 0) _playing[kept++] = slot;
    }
    _playing.resize(kept);
    _updating = false;
    Recycle();
}

void TweenManager::Recycle() {
    // Only what was killed before this point: clearing callbacks may run
    // destructors that kill more, and those may still be listed as playing.
    const size_t count = _killed.size();
    // Reads the list by index because a destructor run by the clearing may kill tweens and grow
    // it. The slot is freed only after its callbacks are gone, so a tween created meanwhile cannot
    // take it.
    for (size_t i = 0; i < count; ++i) {
        Record& r = At(_killed[i]);
        r.get = nullptr;
        r.set = nullptr;
        r.action = nullptr;
        r.onUpdate = nullptr;
        r.onComplete = nullptr;
        r.onKill = nullptr;
        _free.push_back(_killed[i]);
    }
    _killed.erase(_killed.begin(), _killed.begin() + static_cast<std::ptrdiff_t>(count));
}

// A null target matches nothing. Killed slots stay in the playing list until the next Update drops
// them. The count covers root tweens, not the entries that go down with a sequence.
int TweenManager::KillTarget(const void* target, bool complete) {
    int killed = 0;
    for (size_t i = 0; i < _playing.size(); ++i) {
        Record& r = At(_playing[i]);
        if (r.alive && r.parent == 0 && r.target == target && target) {
            KillRecord(r, complete);
            ++killed;
        }
    }
    return killed;
}

int TweenManager::KillLinked(ObjectHandle link, bool complete) {
    int killed = 0;
    for (size_t i = 0; i < _playing.size(); ++i) {
        Record& r = At(_playing[i]);
        if (r.alive && r.parent == 0 && r.link == link && !link.IsNone()) {
            KillRecord(r, complete);
            ++killed;
        }
    }
    return killed;
}

int TweenManager::KillAll(bool complete) {
    int killed = 0;
    for (size_t i = 0; i < _playing.size(); ++i) {
        Record& r = At(_playing[i]);
        if (r.alive && r.parent == 0) {
            KillRecord(r, complete);
            ++killed;
        }
    }
    return killed;
}

// Returns false with the child unchanged when a check fails; InsertCallback relies on that to
// discard its record.
bool TweenManager::AddToSequence(Record& sequence, Record& child, double time, const char* operation) {
    if (sequence.started || sequence.elapsed > 0) {
        Log::Error("Sequence.{}: the sequence has already started playing; build it before its first update", operation);
        return false;
    }
    if (&child == &sequence || child.parent != 0) {
        Log::Error("Sequence.{}: the tween is already part of a sequence", operation);
        return false;
    }
    if (child.started || child.elapsed > 0) {
        Log::Error("Sequence.{}: the tween has already started playing on its own", operation);
        return false;
    }
    if (child.loops < 0) {
        Log::Warning("Sequence.{}: a tween inside a sequence cannot loop endlessly; it plays once", operation);
        // RenderRecord would never report an endless entry as ended.
        child.loops = 1;
    }
    child.parent = sequence.slot + 1;
    if (!child.isCallback) --_rootCount;
    child.at = std::max(0.0, time);
    // Entries are chained in the order they were added, not by time. MoveTimeline follows this
    // order, so of two entries moving the same value forwards, the one added later wins.
    child.previousSibling = sequence.lastChild;
    child.nextSibling = 0;
    if (sequence.lastChild != 0) At(sequence.lastChild - 1).nextSibling = child.slot + 1;
    else sequence.firstChild = child.slot + 1;
    sequence.lastChild = child.slot + 1;
    sequence.lastAddedAt = child.at;
    // Grows but never shrinks: a 1 s sequence given an entry at 0.5 with a span of 1 becomes 1.5 s
    // long. The span is read now, so set the entry's delay and loops before adding it.
    sequence.duration = static_cast<float>(std::max<double>(sequence.duration, child.at + (child.isCallback ? 0.0 : Span(child))));
    return true;
}

}  // namespace Engine
