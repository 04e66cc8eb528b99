#pragma once
// The full-screen cutting surface: hears the strokes that the event system
// gives its not-over-UI listeners (a stroke that begins on a button, a
// dialog or an ad never reaches it) and forwards press, drag and release as
// screen points (pixels, bottom-left origin, z = 0) to its receiver. It
// listens only while its object is active and the component enabled.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registration.h"

#include <cstdint>

namespace Tanglet {

class UserInput : public Engine::Component {
    TANGLET_COMPONENT(UserInput)
public:
    class IReceiver {
    public:
        virtual ~IReceiver() = default;
        virtual void OnPointerDown(const Engine::Vector3& position) = 0;
        virtual void OnPointerUp(const Engine::Vector3& position) = 0;
        virtual void OnDrag(const Engine::Vector3& position) = 0;
    };

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) { Component::DeclareFields(f); }

    // The receiver must outlive this component or be replaced first; null
    // drops the notifications.
    void Initialize(IReceiver* receiver) { _receiver = receiver; }
    IReceiver* Receiver() const { return _receiver; }

    void OnEnable() override;
    void OnDisable() override;

private:
    IReceiver* _receiver = nullptr;
    uint32_t _listener = 0;
};

}  // namespace Tanglet
