/*
 * Compares two vectors axis by axis, so a failure shows which component is off.
 */
#pragma once

#include "engine/core/Math.h"

#include <gtest/gtest.h>

namespace EngineTest {

inline void ExpectNear(const Engine::Vector3& a, const Engine::Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace EngineTest
