#pragma once
// The mediation debugger as the stand-in SDK shows it: a panel over
// everything with the SDK's state (initialization, country, consent, every
// ad unit with its format and load state, the networks) and a close button.
// Ad unit ids are shown by their last four characters only.

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <functional>
#include <optional>
#include <string>

namespace Engine {
class GameObject;
namespace UI {
class RectTransform;
class Text;
}  // namespace UI
}  // namespace Engine

namespace Sdk::Mediation {

class DebuggerView {
public:
    static constexpr int kSortingOrder = 32500;

    explicit DebuggerView(std::function<void()> onClose);
    ~DebuggerView();
    DebuggerView(const DebuggerView&) = delete;
    DebuggerView& operator=(const DebuggerView&) = delete;

    void SetText(std::string text);
    const std::string& GetText() const;
    std::optional<Engine::Rect> CloseButtonRect() const;

private:
    Engine::Ref<Engine::GameObject> _root;
    Engine::Ref<Engine::UI::Text> _text;
    Engine::Ref<Engine::UI::RectTransform> _close;
    std::function<void()> _onClose;
};

}  // namespace Sdk::Mediation
