/*
 * Lays out a canvas, draws its object tree into a draw list and finds the graphics under a point.
 * Rebuild fits a root canvas to the screen first and then walks the tree; RaycastGraphics makes
 * the same walk to collect candidates. Both go through Enter at each object, which decides whether
 * the subtree counts and folds in its canvas groups. The group state is passed by value, so what
 * one branch changes does not reach its siblings.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/FieldTraits.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ComponentLookup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace Engine::UI {

TANGLET_REGISTER_COMPONENT(Canvas)

namespace {

// Every UI object carries a Transform and a RectTransform, which are never graphics.
Graphic* AsGraphic(Component* c) {
    const TypeInfo* type = &c->Type();
    // These two pointer comparisons spare the dynamic_cast for components found on every object.
    if (type == &Transform::StaticType() || type == &RectTransform::StaticType()) return nullptr;
    return dynamic_cast<Graphic*>(c);
}

}  // namespace

void Canvas::Awake() {
    if (!GetGameObject().GetComponent<RectTransform>()) GetGameObject().AddComponent<RectTransform>();
}

void Canvas::OnEnable() { UiSystem::Current().Register(*this); }

void Canvas::OnDisable() {
    // Unlike OnEnable, this copes with there being no UI system.
    if (UiSystem* ui = UiSystem::Find()) ui->Unregister(*this);
}

// Adds the RectTransform when it is missing, so even this const call can change the object.
RectTransform& Canvas::GetRectTransform() const {
    RectTransform* r = Detail::FindExact<RectTransform>(GetGameObject());
    if (!r) r = &GetGameObject().AddComponent<RectTransform>();
    return *r;
}

// An enabled canvas on any ancestor makes this one nested; a disabled one does not count.
bool Canvas::IsRootCanvas() const {
    for (const Transform* t = GetTransform().Parent(); t; t = t->Parent())
        for (Component* c : t->GetGameObject().Components())
            if (&c->Type() == &Canvas::StaticType() && c->Enabled()) return false;
    return true;
}

// For a 1920 x 1080 screen and a scale factor of 2, the rect becomes 960 x 540 units, centred at
// (960, 540) and scaled by 2. Nested canvases keep their own layout.
void Canvas::UpdateLayout(Vector2 screenSize) {
    if (!IsRootCanvas()) return;
    const CanvasScaler* scaler = GetGameObject().GetComponent<CanvasScaler>();
    _scaleFactor = scaler && scaler->Enabled() ? scaler->ScaleFor(screenSize) : 1.0f;

    // The root fills the screen: its world space is screen pixels, its
    // local space canvas units.
    RectTransform& rect = GetRectTransform();
    rect._anchorMin = rect._anchorMax = Vector2{0.0f};
    rect._pivot = Vector2{0.5f};
    rect._anchoredPosition = Vector2{0.0f};
    rect._sizeDelta = screenSize / _scaleFactor;
    rect._placed = false;

    Transform& t = GetTransform();
    const Vector3 center{screenSize.x * 0.5f, screenSize.y * 0.5f, 0.0f};
    // Position, rotation and scale are written only when they differ, so a canvas that already
    // fits leaves its Transform alone.
    if (t.Position() != center) t.SetPosition(center);
    if (t.Rotation() != Math::Identity()) t.SetRotation(Math::Identity());
    Vector3 scale{_scaleFactor};
    if (const Transform* parent = t.Parent()) {
        const Vector3 p = parent->LossyScale();
        // Divides out the parent's scale so that the world scale equals the factor: under a parent
        // scaled by 2, a factor of 1 needs a local scale of 0.5. A zero axis counts as 1 to avoid
        // dividing by zero.
        scale /= Vector3{p.x != 0 ? p.x : 1.0f, p.y != 0 ? p.y : 1.0f, p.z != 0 ? p.z : 1.0f};
    }
    if (t.LocalScale() != scale) t.SetLocalScale(scale);
}

// Returns false to skip the object with everything below it: when it is inactive or carries
// another canvas that is disabled. Otherwise it updates the state for the object and its children.
bool Canvas::Enter(GameObject& object, GroupState& state) {
    if (!object.ActiveSelf()) return false;
    float groupAlpha = 1.0f;
    bool groupBlocks = true;
    bool restart = false;
    const TypeInfo& canvasType = Canvas::StaticType();
    const TypeInfo& groupType = CanvasGroup::StaticType();
    for (Component* c : object.Components()) {
        const TypeInfo& type = c->Type();
        if (&type == &canvasType && c != this && !c->Enabled()) return false;
        if (&type == &groupType && c->Enabled()) {
            auto* g = static_cast<CanvasGroup*>(c);
            groupAlpha *= g->Alpha();
            groupBlocks = groupBlocks && g->BlocksRaycasts();
            restart = restart || g->IgnoreParentGroups();
        }
    }
    // Drops what the ancestors contributed before this object's own groups apply. With an
    // inherited alpha of 0.5 and a group alpha of 0.5, the result is 0.25 without a restart.
    if (restart) state = {};
    state.alpha *= groupAlpha;
    state.blocksRaycasts = state.blocksRaycasts && groupBlocks;
    // Runs before the children are visited, so each parent rect is synced ahead of those inside
    // it. The canvas's own rect is set by UpdateLayout when it is a root.
    if (&object != &GetGameObject())
        if (auto* rect = Detail::FindExact<RectTransform>(object)) rect->Sync();
    return true;
}

// Draws an object before its children and siblings in order, so later ones land on top.
void Canvas::DrawTree(GameObject& object, GroupState state, GraphicDrawContext& ctx) {
    if (!Enter(object, state)) return;
    ctx.groupAlpha = state.alpha;
    for (Component* c : object.Components())
        if (auto* g = AsGraphic(c); g && g->Enabled()) g->Draw(ctx);
    for (Transform* child : object.GetTransform().Children()) DrawTree(child->GetGameObject(), state, ctx);
}

void Canvas::CollectTree(GameObject& object, GroupState state, std::vector<Graphic*>& out) {
    if (!Enter(object, state)) return;
    // A group that blocks no raycasts hides these graphics, yet the children are still visited:
    // one of them may ignore its parent groups.
    if (state.blocksRaycasts)
        for (Component* c : object.Components())
            if (auto* g = AsGraphic(c); g && g->Enabled() && g->RaycastTarget()) out.push_back(g);
    for (Transform* child : object.GetTransform().Children()) CollectTree(child->GetGameObject(), state, out);
}

void Canvas::Rebuild(Vector2 screenSize, Font* font) {
    // The root rect must have its new size before the walk syncs the rects below it.
    UpdateLayout(screenSize);
    _drawList.Clear();
    GraphicDrawContext ctx{_drawList, 1.0f, font};
    DrawTree(GetGameObject(), {}, ctx);
}

// Candidates come in drawing order, so walking them backwards puts the topmost hit first. Hits are
// appended; the caller's earlier entries stay.
void Canvas::RaycastGraphics(Vector2 screenPoint, std::vector<Graphic*>& hits) {
    std::vector<Graphic*> candidates;
    CollectTree(GetGameObject(), {}, candidates);
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
        if ((*it)->Raycast(screenPoint)) hits.push_back(*it);
}

}  // namespace Engine::UI
