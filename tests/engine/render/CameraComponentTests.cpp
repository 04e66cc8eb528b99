// The camera component's mappings are CameraMath's over its transform and
// its target's pixel rectangle.

#include "ComponentFixture.h"

#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"

namespace Engine {
namespace {

class CameraComponentTest : public Testing::ComponentTest {};

// Compares each component on its own and prints the case name on failure, so a miss tells both the
// axis and the camera setup.
void ExpectNear(const Vector3& a, const Vector3& b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// The camera hangs under a moved and turned rig, so its world pose differs from its local one. The
// expected values are built from the world position and rotation, and a mapping that used the
// local pose would miss them.
TEST_F(CameraComponentTest, MappingsEqualCameraMathForScreenAndTarget) {
    auto* parent = new GameObject("Rig");
    parent->GetTransform().SetPosition({1, 2, -3});
    parent->GetTransform().SetRotation(Math::Euler(0, 20, 0));
    Camera& cam = AddCamera("Main Camera", {0, 0, 0}, 50.0f);
    cam.GetTransform().SetParent(&parent->GetTransform(), false);
    cam.GetTransform().SetLocalPosition({0, 1.2f, -6});
    cam.GetTransform().SetLocalRotation(Math::Euler(8, 0, 0));
    cam.SetNearClipPlane(0.5f);
    cam.SetFarClipPlane(80.0f);

    struct Case {
        const char* name;
        std::shared_ptr<RenderTexture> target;
        Rect viewport;
        Rect pixels;
    };
    // With no target the viewport is taken of the 1080 x 1920 screen. The last case starts at 0.5
    // * 1080 = 540 and 0.25 * 1920 = 480, and is 540 x 960 in size.
    const Case cases[] = {
        {"screen", nullptr, {0, 0, 1, 1}, {0, 0, 1080, 1920}},
        {"render texture", std::make_shared<RenderTexture>(300, 500, 16), {0, 0, 1, 1}, {0, 0, 300, 500}},
        {"viewport", nullptr, {0.5f, 0.25f, 0.5f, 0.5f}, {540, 480, 540, 960}},
    };
    for (const Case& c : cases) {
        // Target and viewport are both set on each pass, so the last case is back on the screen
        // after the render texture.
        cam.SetTargetTexture(c.target);
        cam.SetViewportRect(c.viewport);
        EXPECT_EQ(cam.PixelRect(), c.pixels) << c.name;
        CameraParameters p;
        p.position = cam.GetTransform().Position();
        p.rotation = cam.GetTransform().Rotation();
        p.fieldOfView = 50.0f;
        p.nearClip = 0.5f;
        p.farClip = 80.0f;
        p.pixelRect = c.pixels;
        for (const Vector3 world : {Vector3(0, 0, 0), Vector3(-2.5f, 3, 4), Vector3(1, -1, 10)}) {
            const Vector3 screen = cam.WorldToScreenPoint(world);
            ExpectNear(screen, CameraMath::WorldToScreenPoint(p, world), 1e-3f, c.name);
            // The screen point's z carries the view depth, which is what lets the way back find
            // one world point rather than a whole line.
            ExpectNear(cam.ScreenToWorldPoint(screen), world, 1e-3f, c.name);
            const Ray ray = cam.ScreenPointToRay({screen.x, screen.y});
            const Ray expected = CameraMath::ScreenPointToRay(p, {screen.x, screen.y});
            ExpectNear(ray.origin, expected.origin, 1e-4f, c.name);
            ExpectNear(ray.direction, expected.direction, 1e-5f, c.name);
        }
    }
}

TEST_F(CameraComponentTest, ScreenResolutionChangesTheCameraRect) {
    Camera& cam = AddCamera("Main Camera", {0, 0, -10});
    const Vector3 before = cam.WorldToScreenPoint({1, 1, 0});
    Screen::SetResolution(540, 960);
    EXPECT_EQ(cam.PixelWidth(), 540);
    const Vector3 after = cam.WorldToScreenPoint({1, 1, 0});
    // 540 x 960 keeps the 1080 x 1920 aspect, so x and y both shrink by exactly half. The depth
    // stays 0 - (-10) = 10, as it does not depend on pixels.
    EXPECT_NEAR(after.x, before.x * 0.5f, 1e-3f);
    EXPECT_NEAR(after.y, before.y * 0.5f, 1e-3f);
    EXPECT_NEAR(after.z, 10.0f, 1e-4f);
}

}  // namespace
}  // namespace Engine
