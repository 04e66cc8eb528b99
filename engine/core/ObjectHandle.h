#pragma once
// Weak handles to engine objects. A handle stays valid as a value forever;
// once its object is gone it resolves to none, and a slot's generation makes
// sure a later object in the same slot is never reached through it.

#include <cstdint>
#include <functional>

namespace Engine {

class Object;

struct ObjectHandle {
    uint32_t index = 0;  // 0 is the none handle
    uint32_t generation = 0;

    bool IsNone() const { return index == 0; }
    friend bool operator==(const ObjectHandle&, const ObjectHandle&) = default;
};

// What a link (a tween, a frame task) sees of the object it belongs to.
enum class LinkState : uint8_t {
    Gone = 0,      // destroyed, or never existed
    Inactive = 1,  // exists, but not active in the hierarchy
    Active = 2,
};

// Main thread only: a registration from another thread is refused (the
// object keeps the none handle) and stops a debug build.
class ObjectRegistry {
public:
    static ObjectHandle Register(Object* object);
    static void Unregister(ObjectHandle handle);
    // The object, or nullptr once it is gone (destroyed at end of frame).
    static Object* Resolve(ObjectHandle handle);
    static LinkState QueryLink(ObjectHandle handle);
    static size_t LiveCount();
    // Whether the calling thread is the one objects belong to.
    static bool OnOwnerThread();
};

}  // namespace Engine

template <>
struct std::hash<Engine::ObjectHandle> {
    size_t operator()(const Engine::ObjectHandle& h) const noexcept {
        // Both halves in one 64-bit word, folded where size_t is narrower (wasm32).
        const uint64_t key = (static_cast<uint64_t>(h.generation) << 32) ^ h.index;
        if constexpr (sizeof(size_t) >= sizeof(uint64_t)) return static_cast<size_t>(key);
        else return static_cast<size_t>(key ^ (key >> 32));
    }
};
