/*
 * Builds the debugger panel in the constructor and then only replaces its body text; what the text
 * says is decided by the owner, which passes it in whole through SetText. Pressing the close
 * button merely calls the owner's handler. The panel leaves the screen when the owner destroys the
 * view.
 */
#include "sdk/mediation/DebuggerView.h"

#include "sdk/common/SdkUi.h"

#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Sdk::Mediation {

using namespace Engine;
using Engine::UI::Button;
using Engine::UI::RectTransform;
using Engine::UI::Text;
using UiImage = Engine::UI::Image;

DebuggerView::DebuggerView(std::function<void()> onClose) : _onClose(std::move(onClose)) {
    GameObject& root = Ui::MakeOverlayCanvas("MediationDebugger", kSortingOrder);
    _root = &root;
    Transform& top = root.GetTransform();
    Ui::AddImage(Ui::MakeRect(top, "Backdrop", {0, 0}, {1, 1}), Color{0, 0, 0, 0.6f});
    RectTransform& panel = Ui::MakeRect(top, "Panel", {0.05f, 0.08f}, {0.95f, 0.92f});
    Ui::AddImage(panel, Color{0.97f, 0.97f, 0.98f, 1});
    Transform& p = panel.GetTransform();
    RectTransform& header = Ui::MakeRect(p, "Header", {0, 0.93f}, {1, 1});
    Ui::AddImage(header, Color{0.13f, 0.36f, 0.62f, 1}, false);
    Ui::AddText(header, "Mediation Debugger", 48, Color{1, 1, 1, 1});
    _text = &Ui::AddText(Ui::MakeRect(p, "Body", {0.04f, 0.1f}, {0.96f, 0.91f}), "", 34, Color{0.1f, 0.1f, 0.12f, 1},
                         TextAlignment::UpperLeft);
    RectTransform& close = Ui::MakeRect(p, "Close", {0.3f, 0.015f}, {0.7f, 0.08f});
    Button& button = Ui::AddButton(close, Color{0.13f, 0.36f, 0.62f, 1}, "Close", 44, Color{1, 1, 1, 1});
    // The view does not remove itself here: destroying it inside this listener would also destroy
    // the handler that is still running.
    button.OnClick().AddListener([this] {
        if (_onClose) _onClose();
    });
    _close = &close;
}

DebuggerView::~DebuggerView() {
    if (GameObject* root = _root.Get()) Object::Destroy(root);
}

void DebuggerView::SetText(std::string text) {
    if (auto* t = _text.Get()) t->SetText(std::move(text));
}

// Returns a reference, so the fallback for a vanished text object must be a static string; a local
// one would be gone by the time the caller read it.
const std::string& DebuggerView::GetText() const {
    static const std::string kEmpty;
    auto* t = _text.Get();
    return t ? t->GetText() : kEmpty;
}

// Empty once the button object no longer exists, so a caller can tell that from a real rectangle.
std::optional<Rect> DebuggerView::CloseButtonRect() const {
    RectTransform* close = _close.Get();
    if (!close) return std::nullopt;
    return Ui::ScreenRect(*close);
}

}  // namespace Sdk::Mediation
