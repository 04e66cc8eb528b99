#pragma once
// A list of listeners for a control's event (a click, a changed value).
// Listeners added or removed while the event runs take effect at its next
// invocation; listeners are run-time only and never stored.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Engine::UI {

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener.
    uint32_t AddListener(Listener listener) {
        _listeners.push_back({++_lastId, std::move(listener)});
        return _lastId;
    }
    void RemoveListener(uint32_t id) {
        std::erase_if(_listeners, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { _listeners.clear(); }
    size_t ListenerCount() const { return _listeners.size(); }

    void Invoke(Args... args) const {
        // A copy: a listener may add or remove listeners (or destroy the owner).
        const std::vector<Entry> snapshot = _listeners;
        for (const Entry& e : snapshot) e.listener(args...);
    }

private:
    struct Entry {
        uint32_t id;
        Listener listener;
    };
    std::vector<Entry> _listeners;
    uint32_t _lastId = 0;
};

}  // namespace Engine::UI
