#pragma once
// Canvas: the root of a screen-space overlay UI. Every frame at the render
// step a root canvas fits itself to the screen (its CanvasScaler gives the
// scale factor), lays out its RectTransforms top-down and draws its active
// graphics in hierarchy order into its own UiDrawList: later graphics are on
// top, and higher sorting orders draw over lower ones. A canvas below
// another canvas is part of that one's drawing (disabling it hides its part).

#include "engine/core/StoredEnum.h"
#include "engine/core/Registration.h"
#include "engine/render/UiDrawList.h"

#include <cstdint>
#include <vector>

namespace Engine {
class Font;
}

namespace Engine::UI {

class Graphic;
class RectTransform;

enum class RenderMode : int32_t {
    ScreenSpaceOverlay = 0,
};
TANGLET_STORED_ENUM(RenderMode, ScreenSpaceOverlay)

class Canvas : public Component {
    TANGLET_COMPONENT(Canvas)
public:
    template <class Self> static void DeclareFields(FieldList<Self>& f) {
        f("renderMode", &Canvas::_renderMode);
        f("sortingOrder", &Canvas::_sortingOrder);
    }

    RenderMode GetRenderMode() const { return _renderMode; }
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    // Canvas units to screen pixels, as last applied.
    float ScaleFactor() const { return _scaleFactor; }
    bool IsRootCanvas() const;
    RectTransform& GetRectTransform() const;

    // Fits the canvas to a screen of this size (pixels) and lays out every
    // RectTransform below it.
    void UpdateLayout(Vector2 screenSize);
    // Layout, then the draw list.
    void Rebuild(Vector2 screenSize, Font* font);
    const UiDrawList& DrawList() const { return _drawList; }

    // The graphics that take the pointer at a screen point, topmost first.
    void RaycastGraphics(Vector2 screenPoint, std::vector<Graphic*>& hits);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct GroupState {
        float alpha = 1.0f;
        bool blocksRaycasts = true;
    };
    // Both walk the active objects in hierarchy order, laying out each
    // RectTransform before its children; disabled nested canvases are skipped.
    bool Enter(GameObject& object, GroupState& state);
    void DrawTree(GameObject& object, GroupState state, struct GraphicDrawContext& ctx);
    void CollectTree(GameObject& object, GroupState state, std::vector<Graphic*>& out);

    RenderMode _renderMode = RenderMode::ScreenSpaceOverlay;
    int _sortingOrder = 0;
    float _scaleFactor = 1.0f;
    UiDrawList _drawList;
};

}  // namespace Engine::UI
