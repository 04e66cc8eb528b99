#pragma once
// The frame the framework's tests step their runtimes by.

namespace HubTest {

inline constexpr float kStep = 1.0f / 60.0f;

}  // namespace HubTest
