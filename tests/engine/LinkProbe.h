#pragma once
// The least an owner of frame tasks or tweens needs: a name and an active
// flag that links can see. For tests of the task scheduler and the tweens.

#include "engine/core/Object.h"

#include <string>

namespace EngineTest {

class LinkProbe final : public Engine::Object {
public:
    explicit LinkProbe(std::string name = "probe") : _name(std::move(name)) {}
    const std::string& Name() const override { return _name; }
    void SetName(std::string name) override { _name = std::move(name); }
    bool IsActiveForLinks() const override { return active; }
    bool active = true;

private:
    std::string _name;
};

}  // namespace EngineTest
