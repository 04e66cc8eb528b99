/*
 * Checks the mapping between world points and screen pixels in both directions, and that matrices
 * and picking rays agree with it. A screen point holds pixels in x and y and the view depth in z,
 * and the way back to the world needs that depth. Values worked out by hand fix the convention
 * first; the later tests then compare the functions with each other over more cameras and points.
 * MakeCamera supplies the cameras and ExpectNear does the vector comparisons.
 */
#include "engine/render/CameraMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Engine {
namespace {

// Comparing one component at a time makes a failure show which axis is off, which a distance would
// hide.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The clip planes keep the defaults of CameraParameters, and the rotation is given as Euler angles
// in degrees.
CameraParameters MakeCamera(Vector3 position, Vector3 euler, float fov, Rect rect) {
    CameraParameters c;
    c.position = position;
    c.rotation = Math::Euler(euler);
    c.fieldOfView = fov;
    c.pixelRect = rect;
    return c;
}

struct ProjectionCase {
    const char* name;
    CameraParameters camera;
    Vector3 world;
    Vector3 screen;  // worked out by hand
};

// For the wide pixel rect the aspect is 800 / 400 = 2. The point (2, 1, 2) gives x = 2 / (2 * 2) =
// 0.5 and y = 1 / 2 = 0.5. Half way from centre to edge is 75% of the rectangle, so x = 100 + 600
// = 700 and y = 200 + 300 = 500.
TEST(CameraMath, WorldToScreenMatchesHandComputedValues) {
    // fov 90 makes tan(fov / 2) = 1, so a point at depth d maps x / (d * aspect) onto -1..1.
    const ProjectionCase cases[] = {
        {"centre", MakeCamera({0, 0, 0}, {0, 0, 0}, 90, {0, 0, 1000, 1000}), {0, 0, 7}, {500, 500, 7}},
        {"right of centre", MakeCamera({0, 0, 0}, {0, 0, 0}, 90, {0, 0, 1000, 1000}), {1, 0, 2}, {750, 500, 2}},
        {"top edge", MakeCamera({0, 0, 0}, {0, 0, 0}, 90, {0, 0, 1000, 1000}), {0, 3, 3}, {500, 1000, 3}},
        {"offset camera", MakeCamera({1, 2, -3}, {0, 0, 0}, 90, {0, 0, 1000, 1000}), {2, 2, 1}, {625, 500, 4}},
        {"wide pixel rect", MakeCamera({0, 0, 0}, {0, 0, 0}, 90, {100, 200, 800, 400}), {2, 1, 2}, {700, 500, 2}},
        // Yaw +90 turns the view onto +x; the camera's right is then -z.
        {"yawed", MakeCamera({0, 0, 0}, {0, 90, 0}, 90, {0, 0, 1000, 1000}), {5, 0, -5}, {1000, 500, 5}},
        // Pitch +90 looks straight down; the camera's up is then +z.
        {"pitched down", MakeCamera({0, 10, 0}, {90, 0, 0}, 90, {0, 0, 1000, 1000}), {0, 6, 2}, {500, 750, 4}},
        // fov 60 at 16:9 portrait: tan 30 = 0.57735.
        {"portrait", MakeCamera({0, 0, -10}, {0, 0, 0}, 60, {0, 0, 1080, 1920}), {1, 1, 0}, {540 + 540 / (10 * 0.57735027f * 0.5625f), 960 + 960 / (10 * 0.57735027f), 10}},
    };
    for (const ProjectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is used both ways, so the hand-computed screen point also has to lead back to
        // the world point.
        ExpectNear(CameraMath::WorldToScreenPoint(c.camera, c.world), c.screen, 1e-3f);
        ExpectNear(CameraMath::ScreenToWorldPoint(c.camera, c.screen), c.world, 1e-4f);
    }
}

TEST(CameraMath, ScreenToWorldIsTheExactInverseAcrossCamerasAndPoints) {
    const CameraParameters cameras[] = {
        MakeCamera({0, 1, -10}, {10, 0, 0}, 60, {0, 0, 1080, 1920}),
        MakeCamera({3, -2, 5}, {-25, 140, 30}, 35, {0, 0, 1536, 2048}),
        MakeCamera({0, 0, 0}, {0, 270, 0}, 100, {50, 80, 300, 900}),
    };
    for (const CameraParameters& camera : cameras) {
        // This gives 5 * 3 * 3 = 45 points per camera. At depth 0.5 many fall far outside the
        // picture, so the round trip holds only while the projection does not clamp to the screen.
        for (float x = -4; x <= 4; x += 2)
            for (float y = -3; y <= 3; y += 3)
                for (float depth : {0.5f, 5.0f, 40.0f}) {
                    // Place the point in front of the camera so that it has a projection.
                    const Vector3 world = camera.position + camera.rotation * Vector3(x, y, depth);
                    const Vector3 screen = CameraMath::WorldToScreenPoint(camera, world);
                    EXPECT_NEAR(screen.z, depth, 1e-3f * depth);
                    // Rounding error grows with distance, so the tolerance does too: about 0.00015
                    // at depth 0.5 and 0.0041 at depth 40.
                    ExpectNear(CameraMath::ScreenToWorldPoint(camera, screen), world, 1e-4f * (1 + depth));
                }
    }
}

TEST(CameraMath, MatricesAgreeWithTheScreenMapping) {
    // The renderer draws with the matrices while picking uses the direct formulas.
    const CameraParameters camera = MakeCamera({0.5f, 2, -8}, {12, -20, 5}, 55, {0, 0, 540, 960});
    // The view matrix stands on the right because it is applied to the column vector first.
    const Matrix4x4 vp = CameraMath::ProjectionMatrix(camera) * CameraMath::ViewMatrix(camera);
    for (const Vector3 p : {Vector3(0, 0, 0), Vector3(1, 2, 3), Vector3(-2, -1, 10)}) {
        const Vector4 clip = vp * Vector4(p, 1.0f);
        const Vector3 screen = CameraMath::WorldToScreenPoint(camera, p);
        // Dividing by w gives -1..1, which is moved to 0..1 and scaled to pixels. No offset is
        // added because this camera's rectangle starts at (0, 0).
        EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f * 540, screen.x, 1e-2f);
        EXPECT_NEAR((clip.y / clip.w + 1) * 0.5f * 960, screen.y, 1e-2f);
        EXPECT_NEAR(clip.w, screen.z, 1e-4f);  // w is the view depth
        const float ndcZ = clip.z / clip.w;
        // Strictly inside -1..1 means the point lies between the near and far planes.
        EXPECT_GT(ndcZ, -1.0f);
        EXPECT_LT(ndcZ, 1.0f);
    }
}

TEST(CameraMath, RayStartsOnTheNearPlaneAndPassesThroughThePixel) {
    const CameraParameters camera = MakeCamera({1, 2, -6}, {15, 30, 0}, 60, {0, 0, 1080, 1920});
    const Vector3 forward = camera.rotation * Vector3(0, 0, 1);
    // Half of 1080 by 1920 is (540, 960), the one pixel position whose ray runs straight along the
    // camera's forward axis.
    const Ray centre = CameraMath::ScreenPointToRay(camera, {540, 960});
    ExpectNear(centre.direction, forward, 1e-5f);
    ExpectNear(centre.origin, camera.position + forward * camera.nearClip, 1e-5f);

    const Ray corner = CameraMath::ScreenPointToRay(camera, {100, 1800});
    EXPECT_NEAR(glm::length(corner.direction), 1.0f, 1e-5f);
    // The near plane is flat, so the distance measured along forward is nearClip even for an
    // off-centre pixel. The straight distance from the camera is longer there.
    EXPECT_NEAR(glm::dot(corner.origin - camera.position, forward), camera.nearClip, 1e-5f);
    // A point at another depth under the same pixel must lie on the same ray; 25 is simply well
    // beyond the near plane.
    const Vector3 far = CameraMath::ScreenToWorldPoint(camera, {100, 1800, 25});
    const Vector3 along = far - corner.origin;
    ExpectNear(glm::normalize(along), corner.direction, 1e-5f);
}

}  // namespace
}  // namespace Engine
