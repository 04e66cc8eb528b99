/*
 * Each tween here is one getter and setter pair over a single value of a UI component. The public
 * functions supply only that pair and the end value; Make wraps the pair in weak access, starts
 * the tween on the current runtime's manager, then ties it to the component's object and to the
 * component.
 */
#include "engine/ui/UiTweens.h"

#include "engine/core/Runtime.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace Engine::UI::UiTweens {

namespace {

// The setter goes through a weak reference: a tween that outlives its
// element for the rest of a frame writes nothing.
template <class C, class V, class Get, class Set>
TweenHandle Make(C& component, const V& end, float duration, Get get, Set set) {
    // Both closures keep their own copy of this Ref, never the C& parameter, so they stay valid
    // after Make returns. With the element gone the getter yields V{}, which goes nowhere because
    // the setter then skips its write.
    Ref<C> ref(&component);
    TweenHandle h = Runtime::Current().System<TweenManager>().To(
        [ref, get]() { return ref ? get(*ref.Get()) : V{}; },
        [ref, set](const V& v) {
            if (ref) set(*ref.Get(), v);
        },
        end, duration);
    h.SetLink(component.GetGameObject().Handle()).SetTarget(&component);
    return h;
}

}  // namespace

TweenHandle Color(Graphic& graphic, const Engine::Color& end, float duration) {
    return Make(
        graphic, end, duration, [](Graphic& g) { return g.GetColor(); },
        [](Graphic& g, const Engine::Color& c) { g.SetColor(c); });
}

TweenHandle Fade(Graphic& graphic, float endAlpha, float duration) {
    return Make(
        graphic, endAlpha, duration, [](Graphic& g) { return g.Alpha(); },
        [](Graphic& g, float a) { g.SetAlpha(a); });
}

TweenHandle Fade(CanvasGroup& group, float endAlpha, float duration) {
    return Make(
        group, endAlpha, duration, [](CanvasGroup& g) { return g.Alpha(); },
        [](CanvasGroup& g, float a) { g.SetAlpha(a); });
}

TweenHandle FillAmount(Image& image, float endAmount, float duration) {
    return Make(
        image, endAmount, duration, [](Image& i) { return i.FillAmount(); },
        [](Image& i, float a) { i.SetFillAmount(a); });
}

}  // namespace Engine::UI::UiTweens
