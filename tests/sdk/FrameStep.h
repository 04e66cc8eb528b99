#pragma once
// The frame the SDK stand-ins' tests step their runtimes by.

namespace SdkTest {

inline constexpr float kStep = 1.0f / 60.0f;

}  // namespace SdkTest
