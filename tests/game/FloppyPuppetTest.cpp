// The shipped levels' puppet after a cut: a free arm drops to hang at the
// side, and nothing falls asleep in a pose it would not keep.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Template.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "game/Level.h"
#include "game/LevelOwner.h"
#include "game/Rope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Tanglet {
namespace {

using namespace Engine;

// Length of every frame in these cases, in seconds: 50 frames make one second.
constexpr float kStep = 0.02f;

// Takes the level's reports and does nothing with them, so completing or failing a level has no
// effect on the puppet being watched.
struct QuietOwner : LevelOwner {
    void OnLevelComplete() override {}
    void OnLevelFail() override {}
    void OnLevelDeadlock() override {}
    void OnLevelProgressUpdated(float) override {}
};

// One level in a runtime of its own, with no game manager around it. Physics advances only through
// Run and Frame.
class ShippedLevel {
public:
    // A path that does not load leaves the level null. Body and RopeOn use it unchecked, so a case
    // must test level() first.
    explicit ShippedLevel(const std::string& path) : _runtime(Options()) {
        Log::SetEcho(false);
        auto levelTemplate = Resources::Load<Template>(path);
        if (!levelTemplate) return;
        GameObject* instance = Instantiate(*levelTemplate, Vector3(0.0f), Quaternion(1, 0, 0, 0));
        _level = instance->GetComponent<Level>();
        if (_level) _level->Initialize(&_owner);
    }
    ~ShippedLevel() { Log::SetEcho(true); }

    Level* level() const { return _level; }
    // Rounds instead of truncating, because a quotient such as 0.5 / 0.02 may come out just under
    // 25 and lose a frame.
    void Run(float seconds) { _runtime.RunFrames(int(std::lround(seconds / kStep)), kStep); }
    void Frame() { _runtime.Frame(kStep); }
    // Gives the first body whose object has this name, or null if there is none.
    Rigidbody* Body(const std::string& name) const {
        for (Rigidbody* body : _level->GetObjectBodies())
            if (body->GetGameObject().Name() == name) return body;
        return nullptr;
    }
    // Lets go of the body the way a cut does: the rope's springs are gone.
    void Release(const Rope& rope) {
        // Only the springs go. The rope object stays, and the level is not told of any cut.
        for (SpringJoint* spring : rope.GetGameObject().GetComponentsInChildren<SpringJoint>()) Object::Destroy(spring);
    }
    const Rope* RopeOn(const std::string& bodyName) const {
        for (const Ref<Rope>& rope : _level->Ropes()) {
            // Looks at the first spring found under each rope and takes the body at its connected
            // end. Springs further along the same rope are not searched.
            const auto* spring = rope->GetGameObject().GetComponentInChildren<SpringJoint>();
            if (spring && spring->ConnectedBody() && spring->ConnectedBody()->GetGameObject().Name() == bodyName)
                return rope.Get();
        }
        return nullptr;
    }

private:
    // Static because it runs while _runtime is being constructed, before the other members exist.
    static Runtime::Options Options() {
        Runtime::Options options;
        options.assetsRoot = TANGLET_TEST_ASSETS_DIR;
        return options;
    }
    Runtime _runtime;
    QuietOwner _owner;
    Level* _level = nullptr;
};

// Angle between the limb's own downward axis and world down. With no rotation the axis is (0, -1,
// 0), so the cosine is 1 and the angle 0; a level limb has y = 0 and gives 90 degrees.
float DegreesFromHanging(const Rigidbody& limb) {
    const Vector3 along = limb.GetTransform().Rotation() * Vector3(0.0f, -1.0f, 0.0f);
    // Rounding can push the cosine slightly past 1, where acos returns NaN; the clamp prevents
    // that.
    return std::acos(std::clamp(-along.y, -1.0f, 1.0f)) * Math::Rad2Deg;
}

TEST(FloppyPuppet, AnArmWhoseRopeIsCutHangsAtTheSideThreeSecondsLater) {
    struct Case {
        const char* level;
        const char* hand;
        const char* arm;
    };
    const Case cases[] = {
        {"Levels/Level_001", "LowerArmL", "UpperArmL"},
        {"Levels/Level_006", "LowerArmL", "UpperArmL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // A fresh stage for each level, so no body or speed carries over from the one before.
        ShippedLevel stage(c.level);
        ASSERT_TRUE(stage.level());
        stage.Run(1.0f);
        const Rope* rope = stage.RopeOn(c.hand);
        ASSERT_TRUE(rope);
        Rigidbody* arm = stage.Body(c.arm);
        ASSERT_TRUE(arm);
        // An arm that already hung would pass the final check without moving, so the start must be
        // clearly outside the 25 degree limit.
        ASSERT_GT(DegreesFromHanging(*arm), 30.0f) << "the arm starts raised";
        stage.Release(*rope);
        stage.Run(3.0f);
        EXPECT_LT(DegreesFromHanging(*arm), 25.0f);
    }
}

// A body falls asleep only once it is slower than its thresholds, and only
// where it stays: woken again, it does not move off.
TEST(FloppyPuppet, BodiesSleepOnlyAtRest) {
    for (const char* path : {"Levels/Level_001", "Levels/Level_006"}) {
        SCOPED_TRACE(path);
        ShippedLevel stage(path);
        ASSERT_TRUE(stage.level());
        stage.Run(0.5f);
        // Letting go of the surplus ropes sets the puppet moving, so its bodies have something to
        // come to rest from.
        for (const Ref<Rope>& rope : stage.level()->SurplusRopes()) stage.Release(*rope);
        std::vector<Rigidbody*> bodies = stage.level()->GetObjectBodies();
        // Speeds from the frame before. A body already asleep may report no speed, so the frame in
        // which it fell asleep cannot show how fast it was.
        std::vector<float> lastLinear(bodies.size()), lastAngular(bodies.size());
        std::vector<bool> wasAsleep(bodies.size(), false);
        // 12 s at 0.02 s makes 600 frames, long enough for bodies to settle.
        for (int step = 0; step < int(12.0f / kStep); ++step) {
            stage.Frame();
            for (size_t i = 0; i < bodies.size(); ++i) {
                const Rigidbody& body = *bodies[i];
                const bool asleep = body.IsSleeping();
                // True only in the frame where a body goes from awake to asleep. One that wakes
                // and sleeps again is checked again.
                if (asleep && !wasAsleep[i]) {
                    EXPECT_LT(lastLinear[i], body.SleepThreshold()) << body.GetGameObject().Name() << " at step " << step;
                    EXPECT_LT(lastAngular[i], body.SleepThreshold() * 1.5f) << body.GetGameObject().Name();
                }
                wasAsleep[i] = asleep;
                lastLinear[i] = glm::length(body.Velocity());
                lastAngular[i] = glm::length(body.AngularVelocity());
            }
        }
        // With no body asleep at the end, the drift check below would skip everything and pass.
        EXPECT_GT(std::count(wasAsleep.begin(), wasAsleep.end(), true), 0) << "nothing is asleep to check";
        std::vector<Vector3> resting;
        // Positions go in for every body, even those skipped later, so resting and bodies share
        // the same index.
        for (Rigidbody* body : bodies) {
            resting.push_back(body->GetTransform().Position());
            body->WakeUp();
        }
        stage.Run(1.0f);
        for (size_t i = 0; i < bodies.size(); ++i) {
            // wasAsleep still holds the state of the last frame before the wake-up. Kinematic
            // bodies are not moved by forces, and bodies still awake had not claimed to be at
            // rest.
            if (bodies[i]->IsKinematic() || !wasAsleep[i]) continue;
            EXPECT_LT(glm::distance(bodies[i]->GetTransform().Position(), resting[i]), 0.01f)
                << bodies[i]->GetGameObject().Name() << " slept where it would not stay";
        }
    }
}

}  // namespace
}  // namespace Tanglet
