#pragma once
// A headless window and a renderer of a chosen screen size, for tests that
// draw and read pixels back.

#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

namespace Engine::Testing {

class HeadlessRenderTest : public ::testing::Test {
protected:
    void SetUpContext(int width, int height) {
        WindowSettings settings;
        settings.headless = true;
        window = Window::Create(settings);
        ASSERT_NE(window, nullptr);
        renderer = Renderer::Create(width, height);
        ASSERT_NE(renderer, nullptr);
    }
    void SetUp() override { SetUpContext(270, 480); }
    void TearDown() override {
        renderer.reset();
        window.reset();
    }

    std::unique_ptr<Window> window;
    std::shared_ptr<Renderer> renderer;
};

}  // namespace Engine::Testing
