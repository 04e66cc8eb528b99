/*
 * Hands out slots to objects and resolves handles back to pointers. Register fills a slot and
 * raises its generation, Unregister empties it and queues the index for reuse, and Resolve, on
 * which QueryLink builds, accepts only the current generation.
 */
#include "engine/core/Object.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectHandle.h"
#include "engine/core/Ref.h"

#include <vector>

namespace Engine {

namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 0;
};
struct Registry {
    std::vector<Slot> slots{1};  // slot 0 stays empty: the none handle
    std::vector<uint32_t> free;
    size_t live = 0;
};
Registry& Instance() {
    static Registry r;
    return r;
}
}  // namespace

ObjectHandle ObjectRegistry::Register(Object* object) {
    Registry& r = Instance();
    uint32_t index;
    if (!r.free.empty()) {
        index = r.free.back();
        r.free.pop_back();
    } else {
        index = static_cast<uint32_t>(r.slots.size());
        r.slots.emplace_back();
    }
    // Taken only after emplace_back, which may move the slots in memory.
    Slot& s = r.slots[index];
    s.object = object;
    // If slot 5 is freed at generation 1 and reused, the new handle is {5, 2}, and {5, 1} no
    // longer resolves.
    ++s.generation;
    ++r.live;
    return {index, s.generation};
}

void ObjectRegistry::Unregister(ObjectHandle h) {
    Registry& r = Instance();
    if (h.index == 0 || h.index >= r.slots.size()) return;
    Slot& s = r.slots[h.index];
    // Ignores stale and repeated calls, which would otherwise free a newer object's slot or queue
    // the index twice.
    if (s.generation != h.generation || !s.object) return;
    s.object = nullptr;
    r.free.push_back(h.index);
    --r.live;
}

Object* ObjectRegistry::Resolve(ObjectHandle h) {
    Registry& r = Instance();
    if (h.index == 0 || h.index >= r.slots.size()) return nullptr;
    const Slot& s = r.slots[h.index];
    // Between removal and reuse the generation still matches, but the stored pointer is already
    // null.
    return s.generation == h.generation ? s.object : nullptr;
}

LinkState ObjectRegistry::QueryLink(ObjectHandle h) {
    Object* o = Resolve(h);
    if (!o) return LinkState::Gone;
    return o->IsActiveForLinks() ? LinkState::Active : LinkState::Inactive;
}

size_t ObjectRegistry::LiveCount() { return Instance().live; }

}  // namespace Engine

namespace Engine::Detail {

void FailEmptyRef(const std::type_info& type, ObjectHandle handle) {
    Log::Fatal(fmt::format("Ref<{}>: dereferenced {}", Log::TypeName(type),
                           handle.IsNone() ? "an empty reference" : "a reference whose object no longer exists"));
}

}  // namespace Engine::Detail
