#pragma once
// Small fixtures shared by the tween tests: a linkable object and a manager
// stepped with a fixed frame delta.

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/tween/TweenManager.h"

#include <gtest/gtest.h>

#include "tests/engine/LinkProbe.h"

#include <string>

namespace TweenTest {

using LinkObject = EngineTest::LinkProbe;

class TweenFixture : public testing::Test {
protected:
    TweenFixture() { Engine::Log::SetEcho(false); }
    ~TweenFixture() override { Engine::Log::SetEcho(true); }

    // A float tween of `value`, Linear unless told otherwise.
    Engine::TweenHandle Float(float end, float duration, Engine::Ease ease = Engine::Ease::Linear) {
        return tweens.To([this] { return value; }, [this](float v) { value = v; }, end, duration).SetEase(ease);
    }
    void Step(float delta = 0.25f, int frames = 1) {
        for (int i = 0; i < frames; ++i) tweens.Update(delta, delta);
    }

    Engine::TweenManager tweens;
    Engine::LogCapture log;
    float value = 0;
};

}  // namespace TweenTest
