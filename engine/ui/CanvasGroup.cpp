/*
 * Folds the enabled groups on an object and its ancestors into one effect: alphas multiply, and
 * each switch stays on only while no group turns it off.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/FieldTraits.h"
namespace Engine::UI {

TANGLET_REGISTER_COMPONENT(CanvasGroup)

CanvasGroup::Effect CanvasGroup::EffectOn(const GameObject& object) {
    Effect effect;
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        bool stop = false;
        // Walks the components in place: selectables ask this every frame.
        for (Component* c : t->GetGameObject().Components()) {
            auto* g = dynamic_cast<CanvasGroup*>(c);
            if (!g || !g->Enabled()) continue;
            effect.alpha *= g->_alpha;
            effect.interactable = effect.interactable && g->_interactable;
            effect.blocksRaycasts = effect.blocksRaycasts && g->_blocksRaycasts;
            // Tested after the whole object is read, so sibling groups count whatever their order.
            stop = stop || g->_ignoreParentGroups;
        }
        if (stop) break;
    }
    return effect;
}

}  // namespace Engine::UI
