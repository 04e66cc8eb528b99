#include "engine/core/Object.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectHandle.h"
#include "engine/core/Ref.h"

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace Engine {

namespace {
// The registry has no lock: objects are made, found and destroyed on the
// thread that started the program. Bound during static initialisation, which
// runs there, or by an object made earlier in it (also in a forked worker,
// which keeps the forking thread's id).
std::thread::id OwnerThread() {
    static const std::thread::id owner = std::this_thread::get_id();
    return owner;
}
[[maybe_unused]] const std::thread::id g_boundAtLoad = OwnerThread();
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

bool ObjectRegistry::OnOwnerThread() { return std::this_thread::get_id() == OwnerThread(); }

namespace {
// Off the owner thread the log is no place to write to either (it has no lock);
// stderr is. A debug build stops at once, so the fault shows where it is made.
void ReportForeignThread(const char* what) {
    std::fprintf(stderr,
                 "[Error] ObjectRegistry: %s from a thread other than the main thread; "
                 "workers make data, engine objects are made on the main thread\n",
                 what);
#ifndef NDEBUG
    std::fflush(stderr);
    std::abort();
#endif
}
}  // namespace

ObjectHandle ObjectRegistry::Register(Object* object) {
    if (!OnOwnerThread()) {
        // Refused: the object lives on with the none handle, never found by one.
        ReportForeignThread("an object was made");
        return {};
    }
    Registry& r = Instance();
    uint32_t index;
    if (!r.free.empty()) {
        index = r.free.back();
        r.free.pop_back();
    } else {
        index = static_cast<uint32_t>(r.slots.size());
        r.slots.emplace_back();
    }
    Slot& s = r.slots[index];
    s.object = object;
    ++s.generation;
    ++r.live;
    return {index, s.generation};
}

void ObjectRegistry::Unregister(ObjectHandle h) {
    if (h.index == 0) return;
    // A registered object destroyed elsewhere: its slot must still go, or a
    // handle would reach freed memory; the report says the owner is wrong.
    if (!OnOwnerThread()) ReportForeignThread("a registered object was destroyed");
    Registry& r = Instance();
    if (h.index >= r.slots.size()) return;
    Slot& s = r.slots[h.index];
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
