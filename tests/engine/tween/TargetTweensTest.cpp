/*
 * Checks the shortcuts that tween engine objects, running them through a real Runtime and its
 * frames instead of a bare manager. Transform shortcuts work on the game object's own transform;
 * Swatch stands in for a render component and offers a colour and an alpha through the two adapter
 * interfaces. Its TweenLink ties those tweens to the owner, so that destroying the object ends
 * them.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/core/ColorTarget.h"
#include "engine/tween/TargetTweens.h"
#include "engine/tween/TweenManager.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// A render-layer style adapter: a colour that belongs to a game object.
class Swatch final : public IColorTweenTarget, public IAlphaTweenTarget {
public:
    // Keeps a handle and not a reference, so the link can be checked after the owner has been
    // destroyed.
    explicit Swatch(const GameObject& owner) : _owner(owner.Handle()) {}
    Color GetTweenColor() const override { return color; }
    void SetTweenColor(const Color& c) override { color = c; }
    float GetTweenAlpha() const override { return groupAlpha; }
    void SetTweenAlpha(float a) override { groupAlpha = a; }
    ObjectHandle TweenLink() const override { return _owner; }
    Color color{1, 0, 0, 1};
    float groupAlpha = 1;

private:
    ObjectHandle _owner;
};

class TargetTweensTest : public testing::Test {
protected:
    TargetTweensTest() { Log::SetEcho(false); }
    ~TargetTweensTest() override { Log::SetEcho(true); }
    Runtime runtime;
    // Declared after the runtime because members are built in this order, and the runtime has to
    // exist when the object is created.
    GameObject* object = new GameObject("Flower");
};

TEST_F(TargetTweensTest, TransformShortcutsRunOnTheRuntimesTweenStep) {
    Transform& t = object->GetTransform();
    t.SetLocalPosition({1, 2, 3});
    Tweens::LocalMoveY(t, 4.0f, 0.5f).SetEase(Ease::Linear);
    Tweens::Scale(t, 2.0f, 0.5f).SetEase(Ease::Linear);
    runtime.Frame(0.25f);
    EXPECT_EQ(t.LocalPosition(), Vector3(1, 3, 3));
    EXPECT_EQ(t.LocalScale(), Vector3(1.5f));
    runtime.Frame(0.25f);
    EXPECT_EQ(t.LocalPosition(), Vector3(1, 4, 3));
    EXPECT_EQ(Tweens::Manager()->PlayingCount(), 0u);
}

TEST_F(TargetTweensTest, LocalRotateTakesTheShortWayAndPunchScaleReturnsToTheStart) {
    Transform& t = object->GetTransform();
    // From 340 to 20 degrees the short way is 40 degrees through 0, so a quarter of the time gives
    // 350; the long way would be at 260.
    t.SetLocalRotation(Math::Euler(0, 340, 0));
    Tweens::LocalRotate(t, {0, 20, 0}, 1.0f).SetEase(Ease::Linear);
    Tweens::PunchScale(t, {0.08f, 0.08f, 0}, 0.4f, 1, 1);
    runtime.Frame(0.25f);
    EXPECT_LT(Math::Angle(t.LocalRotation(), Math::Euler(0, 350, 0)), 0.05f);
    EXPECT_GT(t.LocalScale().x, 1.0f);
    runtime.RunFrames(3, 0.25f);
    EXPECT_LT(Math::Angle(t.LocalRotation(), Math::Euler(0, 20, 0)), 0.05f);
    EXPECT_EQ(t.LocalScale(), Vector3(1));
}

TEST_F(TargetTweensTest, DestroyingTheObjectKillsItsTweensWithoutCompletingThem) {
    Swatch swatch(*object);
    int completions = 0;
    TweenHandle move = Tweens::Move(object->GetTransform(), {5, 0, 0}, 1.0f).OnComplete([&] { ++completions; });
    // Swatch implements both adapter interfaces, so the cast picks the Fade that changes the
    // colour's alpha and leaves groupAlpha alone.
    TweenHandle fade = Tweens::Fade(static_cast<IColorTweenTarget&>(swatch), 0.0f, 1.0f).SetEase(Ease::Linear);
    runtime.Frame(0.25f);
    EXPECT_FLOAT_EQ(swatch.color.a, 0.75f);
    EXPECT_EQ(swatch.color.r, 1.0f);
    Object::Destroy(object);
    // Destroy takes effect late, so this frame still moves the fade from 0.75 to 0.5. The next one
    // must not, and 0.5 is what the last check finds.
    runtime.Frame(0.25f);  // removed at the end of this frame
    runtime.Frame(0.25f);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(completions, 0);
    EXPECT_FLOAT_EQ(swatch.color.a, 0.5f);
}

TEST_F(TargetTweensTest, AdapterTargetsTweenColourAlphaAndCanBeKilledByTarget) {
    Swatch swatch(*object);
    Tweens::ColorTo(swatch, Color(0, 0, 1, 1), 1.0f).SetEase(Ease::Linear);
    Tweens::Fade(static_cast<IAlphaTweenTarget&>(swatch), 0.0f, 1.0f).SetEase(Ease::Linear);
    runtime.RunFrames(2, 0.25f);
    EXPECT_EQ(swatch.color, Color(0.5f, 0, 0.5f, 1));
    EXPECT_FLOAT_EQ(swatch.groupAlpha, 0.5f);
    // The two interfaces are separate bases at different addresses. The pointer passed here
    // matches the colour tween and not the alpha tween, so the count is 1.
    EXPECT_EQ(Tweens::Manager()->KillTarget(static_cast<IColorTweenTarget*>(&swatch)), 1);
}

}  // namespace
