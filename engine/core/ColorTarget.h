#pragma once
// What a tween of a colour, an alpha or a fill amount needs from its target.
// The render and UI layers implement these on materials, graphics, canvas
// groups and images; TargetTweens.h tweens them.

#include "engine/core/Math.h"
#include "engine/core/ObjectHandle.h"

namespace Engine {

// The object whose end ends the tween (killed once it is gone); none: no link.
class ITweenLinked {
public:
    virtual ObjectHandle TweenLink() const { return {}; }

protected:
    ~ITweenLinked() = default;
};

class IColorTweenTarget : public virtual ITweenLinked {
public:
    virtual Color GetTweenColor() const = 0;
    virtual void SetTweenColor(const Color& color) = 0;

protected:
    ~IColorTweenTarget() = default;
};

// A lone alpha, such as a canvas group's (0..1).
class IAlphaTweenTarget : public virtual ITweenLinked {
public:
    virtual float GetTweenAlpha() const = 0;
    virtual void SetTweenAlpha(float alpha) = 0;

protected:
    ~IAlphaTweenTarget() = default;
};

// An image's fill amount (0..1).
class IFillTweenTarget : public virtual ITweenLinked {
public:
    virtual float GetTweenFill() const = 0;
    virtual void SetTweenFill(float amount) = 0;

protected:
    ~IFillTweenTarget() = default;
};

}  // namespace Engine
