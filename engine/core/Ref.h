#pragma once
// Ref<T>: a weak reference to a game object or component. Reads as none once
// the object is gone; never dangles.

#include "engine/core/Object.h"
#include "engine/core/ObjectHandle.h"

#include <type_traits>
#include <typeinfo>

namespace Engine {

namespace Detail {
[[noreturn]] void FailEmptyRef(const std::type_info& type, ObjectHandle handle);
}  // namespace Detail

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : _handle(object ? static_cast<const Object*>(object)->Handle() : ObjectHandle{}) {}
    Ref(T& object) : Ref(&object) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : _handle(other.Handle()) {}

    // The object, or nullptr when none or gone. The handle was taken from a T,
    // and a slot's generation never comes back, so the cast is exact.
    T* Get() const { return static_cast<T*>(ObjectRegistry::Resolve(_handle)); }
    // Stop with a message naming T when the reference is empty or its
    // object is gone: test with `if (ref)` first where that may happen.
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsNone() const { return Get() == nullptr; }

    ObjectHandle Handle() const { return _handle; }
    static Ref FromHandle(ObjectHandle h) {
        Ref r;
        r._handle = h;
        return r;
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    T* Checked() const {
        T* t = Get();
        if (!t) Detail::FailEmptyRef(typeid(T), _handle);
        return t;
    }
    ObjectHandle _handle;
};

}  // namespace Engine
