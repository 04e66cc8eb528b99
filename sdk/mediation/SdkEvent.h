#pragma once
// A callback list of an outside SDK. Subscribing returns an id to
// unsubscribe with. A handler may unsubscribe itself or another while the
// event runs: one removed is not called any more, one added is called from
// the next invocation on. Invoked only on the main thread, by the SDK's own
// per-frame delivery.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Sdk {

template <class... Args>
class SdkEvent {
public:
    using Handler = std::function<void(Args...)>;

    uint32_t Add(Handler handler) {
        _handlers.push_back({++_lastId, std::move(handler)});
        return _lastId;
    }
    void Remove(uint32_t id) {
        std::erase_if(_handlers, [id](const Entry& e) { return e.id == id; });
    }
    void Clear() { _handlers.clear(); }
    size_t Count() const { return _handlers.size(); }

    void Invoke(Args... args) const {
        if (_handlers.empty()) return;
        const std::vector<Entry> snapshot = _handlers;
        for (const Entry& e : snapshot)
            if (Has(e.id)) e.handler(args...);
    }

private:
    struct Entry {
        uint32_t id;
        Handler handler;
    };
    bool Has(uint32_t id) const {
        for (const Entry& e : _handlers)
            if (e.id == id) return true;
        return false;
    }
    std::vector<Entry> _handlers;
    uint32_t _lastId = 0;
};

}  // namespace Sdk
