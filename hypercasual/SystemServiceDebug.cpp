// The hub's debug menu, frame-time overlay, mediation debugger and consent dialog.

#include "hypercasual/SystemService.h"

#include "hypercasual/AdService.h"
#include "hypercasual/GdprDialog.h"
#include "hypercasual/debug/DebugMenuBase.h"
#include "hypercasual/debug/FpsView.h"
#include "hypercasual/firebase/FirebaseWrapper.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/Waits.h"

#include "sdk/common/SdkUi.h"
#include "sdk/mediation/MediationSdk.h"

namespace Brindle::HyperCasual {

namespace {

// Used only when the scene sets no debug menu template of its own.
constexpr const char* kDebugMenuTemplate = "Brindle/Prefabs/DebugMenu";
// The framework's own UI root when the scene gives the hub none: over the
// game, under the ads.
constexpr int kFrameworkCanvasOrder = 29000;

// Takes the reference itself so that a canvas made here is written back to it. The menu, the
// frame-time view and the consent dialog then share one root instead of each making another.
Engine::Transform& UiRoot(Engine::Ref<Engine::Transform>& canvasTransform) {
    if (Engine::Transform* t = canvasTransform.Get()) return *t;
    Engine::GameObject& canvas = Sdk::Ui::MakeOverlayCanvas("BrindleCanvas", kFrameworkCanvasOrder);
    canvasTransform = &canvas.GetTransform();
    return canvas.GetTransform();
}

// A template's first component of type T, made under `parent`; nullptr after
// logging what was missing.
template <class T>
T* MakeFrom(const Engine::Template* t, const std::string& what, Engine::Transform& parent) {
    // Covers both a template that did not load and one without a root object, so callers may pass
    // the result of a failed load straight in.
    if (!t || !t->Root()) {
        Engine::Log::Error("SystemService: no template for the {} (resource '{}' under {})", T::StaticType().name, what,
                           Engine::Resources::Root().string());
        return nullptr;
    }
    Engine::GameObject* go = Engine::Instantiate(*t, &parent);
    T* component = go ? go->GetComponentInChildren<T>(true) : nullptr;
    if (!component) {
        Engine::Log::Error("SystemService: the template '{}' carries no {}", what, T::StaticType().name);
        // Removes the instance just made, so a template without the component leaves no stray
        // object under the parent.
        if (go) Engine::Object::Destroy(go);
    }
    return component;
}

}  // namespace

void SystemService::ShowDebugMenu() {
    // The menu is built on the first call and reused afterwards. If building fails, debugMenu
    // stays empty and the next call tries again.
    if (!debugMenu) {
        // Declared outside the inner block because t may point into it; the loaded template has to
        // stay alive until MakeFrom has instantiated it.
        std::shared_ptr<Engine::Template> fallback;
        const Engine::Template* t = debugMenuTemplate.Get();
        std::string what = debugMenuTemplate.path;
        if (!t) {
            fallback = Engine::Resources::Load<Engine::Template>(kDebugMenuTemplate);
            t = fallback.get();
            what = kDebugMenuTemplate;
        }
        // UiRoot runs before MakeFrom checks the template, so the canvas can be created even when
        // no menu results.
        DebugMenuBase* menu = MakeFrom<DebugMenuBase>(t, what, UiRoot(canvasTransform));
        if (!menu) return;
        // The menu receives the hub before it is stored and before its first Show.
        menu->ManualStart(*this);
        debugMenu = menu;
    }
    debugMenu->Show();
}

void SystemService::SetEnableFpsView(bool enabled) {
    // Hiding keeps the view for the next call that enables it, and disabling never creates one.
    if (!enabled) {
        if (FpsView* view = fpsView.Get()) view->Hide();
        return;
    }
    if (!fpsView) {
        auto t = Engine::Resources::Load<Engine::Template>(FpsView::kTemplate);
        FpsView* view = MakeFrom<FpsView>(t.get(), FpsView::kTemplate, UiRoot(canvasTransform));
        if (!view) return;
        fpsView = view;
    }
    fpsView->Show(*this);
}

void SystemService::ShowMediationDebugger() {
    // The ad service takes the request when the scene has one; without it the SDK is asked
    // directly, so the debugger can be opened either way.
    if (AdService* ads = adService.Get())
        ads->ShowMediationDebugger();
    else
        Sdk::Mediation::MediationSdk::Current().ShowMediationDebugger();
}

Engine::Task SystemService::CoShowGdprDialog() {
    auto t = Engine::Resources::Load<Engine::Template>(GdprDialog::kTemplate);
    // Leaving here or after a failed MakeFrom skips everything below, so no consent is set and no
    // event is sent.
    if (!t) {
        Engine::Log::Error("SystemService: no consent dialog template (resource '{}' under {}); consent is not recorded",
                           GdprDialog::kTemplate, Engine::Resources::Root().string());
        co_return;
    }
    GdprDialog* dialog = MakeFrom<GdprDialog>(t.get(), GdprDialog::kTemplate, UiRoot(canvasTransform));
    if (!dialog) co_return;
    // The dialog may be gone by the time CoShow completes, so it is looked up again through this
    // reference instead of the raw pointer.
    Engine::Ref<GdprDialog> ref = dialog;
    if (auto* b = dialog->blackScreen.Get()) b->SetEnabled(true);
    co_await dialog->CoShow();
    if (GdprDialog* d = ref.Get()) Engine::Object::Destroy(&d->GetGameObject());
    auto& sdk = Sdk::Mediation::MediationSdk::Current();
    // Reached only after CoShow has completed, which counts as acceptance. The log line further
    // down reads the value back from the SDK instead of assuming it.
    sdk.SetHasUserConsent(true);
    if (firebase) firebase->AddEvent("br_gdpr_accept");
    Engine::Log::Info("Accept Gdpr: {}", sdk.HasUserConsent() ? "True" : "False");
}

}  // namespace Brindle::HyperCasual
