#pragma once
// A looping pulse that draws the eye to an object (a button, a prop): a small
// scale punch every cycle, paused while the object is inactive and started
// over when it comes back.

#include "engine/core/Component.h"
#include "engine/core/Registration.h"
#include "engine/tween/TweenHandle.h"

namespace Tanglet {

class AttentionAnimation : public Engine::Component {
    TANGLET_COMPONENT(AttentionAnimation)
public:
    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) { Component::DeclareFields(f); }

    // The looping sequence (none before Start).
    const Engine::Sequence& Pulse() const { return _pulse; }

protected:
    void Start() override;

private:
    Engine::Sequence _pulse;
};

}  // namespace Tanglet
