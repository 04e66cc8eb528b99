#pragma once
// The overlay that holds the game between levels while the phone is offline:
// a dimmed backdrop that takes every press, a window frame with a pulsing
// icon and a message in the device's language. It shows only once the phone
// has been offline for longer than the tolerance, and closes by itself (with
// a fade) at the first check after the connection is back.
//
// Made from the template "Brindle/Prefabs/NoConnectionWindow" under the
// game's canvas; the owner calls ManualStart once and ManualUpdate every frame.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registration.h"
#include "engine/core/Task.h"

#include <limits>
#include <string_view>

namespace Engine {
class Transform;
namespace UI {
class Image;
class Text;
}  // namespace UI
}  // namespace Engine

namespace Brindle::HyperCasual {

class NoConnectionWindow : public Engine::Component {
    TANGLET_COMPONENT(NoConnectionWindow)
public:
    static constexpr std::string_view kTemplate = "Brindle/Prefabs/NoConnectionWindow";

    // The window from its template under `parent`. A missing or unusable
    // template is logged with its path and the built-in layout is used.
    static NoConnectionWindow* Instantiate(Engine::Transform* parent);
    // The built-in layout: a root rectangle filling its parent; outside any
    // scene with `detached` (for writing the template).
    static NoConnectionWindow& Build(Engine::Transform* parent, bool detached);

    // Sets the tolerance in seconds and starts hidden.
    void ManualStart(int toleranceSeconds);
    // Fade and reachability check; every frame with the frame delta in seconds.
    void ManualUpdate(float deltaTime);
    // Shows the overlay when the phone has been offline longer than the tolerance.
    bool TryShow();
    // TryShow, then waits while the overlay is visible.
    Engine::Task CoTryShow();
    void Show();
    // Starts the fade out; the overlay stays visible until it has faded.
    void Hide() { animGoal = 0; }
    bool Visible() const;

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        Engine::Component::DeclareFields(f);
        f("blackScreen", &NoConnectionWindow::blackScreen);
        f("icon", &NoConnectionWindow::icon);
        f("frameTransform", &NoConnectionWindow::frameTransform);
        f("text", &NoConnectionWindow::text);
        f("checkInterval", &NoConnectionWindow::checkInterval);
    }

    Engine::Ref<Engine::UI::Image> blackScreen;
    Engine::Ref<Engine::UI::Image> icon;
    Engine::Ref<Engine::Transform> frameTransform;  // its object is active exactly while visible
    Engine::Ref<Engine::UI::Text> text;
    float checkInterval = 1;  // seconds between two reachability checks

    float animGoal = 0;
    float animCurrent = 0;
    float disconnection = 0;  // seconds offline without a break
    float toleranceSeconds = std::numeric_limits<float>::max();
    float checkTimer = 0;

private:
    void ApplyLook();
};

}  // namespace Brindle::HyperCasual
