/*
 * Draws a string hanging between a spring joint and the body it holds, tests strokes and taps
 * against it in screen pixels, and turns a hit into two loose pieces that fade out. The late
 * update rebuilds the curve in local space, and the cut tests project those same points, so a hit
 * is judged on the curve last computed. The hit segment's index then decides how much rope each
 * piece gets. Initialize has to come first, since without a curve both drawing and cutting return
 * early. The cut flag is never cleared here, so a rope is cut at most once.
 */
#include "game/Rope.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SpringJoint.h"
#include "engine/render/Camera.h"
#include "engine/tween/TargetTweens.h"
#include "engine/tween/TweenManager.h"
#include "game/ABTestParameters.h"
#include "game/MaterialSetting.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tanglet {

TANGLET_REGISTER_COMPONENT(Rope)

using Engine::Vector2;
using Engine::Vector3;

namespace {

constexpr int kPiecePoints = 8;
constexpr const char* kStageLayer = "Stage";  // what a piece's free end lies on
// Lifting the end slightly off the surface lets the next ray from the hold stop short of a flat
// stage instead of ending exactly on it.
constexpr float kRestAboveStage = 0.01f;      // m

// The camera's placement is read once per test, then every point projects
// through it (the same mapping as Camera::WorldToScreenPoint).
Vector2 ScreenXY(const Engine::CameraParameters& camera, const Vector3& world) {
    const Vector3 s = Engine::CameraMath::WorldToScreenPoint(camera, world);
    return {s.x, s.y};
}

// Runs on every step of the fade. The piece may be null here, either because none was wired or
// because its weak reference has expired.
void PaintPiece(Rope* piece, const Engine::Color& color, float alpha) {
    if (!piece) return;
    if (Engine::LineRenderer* line = piece->GetLineRenderer()) {
        // The rope's own material is opaque; the piece's copy blends by its alpha.
        Engine::Material& material = line->GetMaterial();
        material.SetShader(Engine::ShaderKind::UnlitTransparent);
        material.SetColor(Engine::Color(color.r, color.g, color.b, alpha));
    }
}

// The hook is an object apart from the piece, so switching off the piece alone would leave the
// hook active.
void DeactivatePiece(Rope* piece) {
    if (!piece) return;
    piece->GetGameObject().SetActive(false);
    if (Engine::Rigidbody* hook = piece->Hook()) hook->GetGameObject().SetActive(false);
}

}  // namespace

// Leaves _hook as it is; a piece built from code gets its hook through SetHook.
void Rope::SetReferences(Engine::LineRenderer* lineRenderer, Engine::SpringJoint* joint, Rope* cutRopeOrigin,
                         Rope* cutRopeTarget, Engine::RendererComponent* anchorRenderer) {
    _lineRenderer = lineRenderer;
    _joint = joint;
    _cutRopeOrigin = cutRopeOrigin;
    _cutRopeTarget = cutRopeTarget;
    _anchorRenderer = anchorRenderer;
}

void Rope::Initialize(int div) {
    // One point spans no segment. On this error an earlier curve, if there is one, stays in use.
    if (div < 2) {
        Engine::Log::Error("Rope \"{}\": a curve needs at least 2 points, {} were asked for", Name(), div);
        return;
    }
    _catenary = std::make_unique<Catenary>(div, Catenary::DividingType::X);
    _screenPoints.assign(static_cast<size_t>(div), Vector2(0.0f));
    Engine::LineRenderer* line = _lineRenderer.Get();
    if (!line) return;
    // The curve is computed in this object's space.
    line->SetUseWorldSpace(false);
    // Must equal the number of points in the curve, because UpdateCurve hands all of them over
    // without setting the count again.
    line->SetPositionCount(div);
    const auto& setting = ABTestParameters::MaterialSetting();
    if (setting && setting->rope) {
        // The material is shared, so the shadow pass switched on below applies to everything that
        // uses it. Without a setting the line keeps the material it has.
        line->SetSharedMaterial(setting->rope.asset);
        setting->rope->SetShaderPassEnabled("SHADOWCASTER", true);
    }
}

Vector3 Rope::ConnectedPoint() const {
    const Engine::SpringJoint* joint = _joint.Get();
    // With no joint to ask, the rope's own position stands in, so callers get a usable point in
    // any case.
    if (!joint) return GetTransform().Position();
    if (const Engine::Rigidbody* body = joint->ConnectedBody())
        return body->GetTransform().TransformPoint(joint->ConnectedAnchor());
    // Without a body the connected anchor is a world point.
    return joint->ConnectedAnchor();
}

void Rope::FixedUpdate() {
    Engine::Rigidbody* hook = _hook.Get();
    // Ropes without a hook, such as those of a level, have nothing to do in the physics step.
    if (!hook) return;
    // A piece's hook keeps up with the end the piece hangs on.
    const Vector3 hold = ConnectedPoint();
    hook->MovePosition(hold);
    KeepEndOnStage(hold);
}

void Rope::KeepEndOnStage(const Vector3& hold) {
    Engine::Rigidbody* end = GetComponent<Engine::Rigidbody>();
    if (!end || end->IsKinematic()) return;
    const Vector3 toEnd = end->Position() - hold;
    const float length = glm::length(toEnd);
    // Hold and end practically coincide, so there is no direction to cast along and the division
    // below would be by nearly zero.
    if (length < 1e-4f) return;
    static const uint32_t stage = Engine::Layers::Mask({kStageLayer});
    Engine::Physics::RaycastHit hit;
    // The ray is exactly as long as the gap between hold and end, so a hit means the stage lies
    // between them, not somewhere beyond the end.
    if (!Engine::Physics::Raycast(hold, toEnd / length, hit, length, stage,
                                  Engine::Physics::QueryTriggerInteraction::Ignore))
        return;
    end->SetPosition(hit.point + hit.normal * kRestAboveStage);
    // It stops going into the surface and drags a little along it.
    const Vector3 velocity = end->Velocity();
    const float into = glm::dot(velocity, hit.normal);
    // Only motion into the surface is changed; an end already moving away keeps its velocity. With
    // velocity (2, -4, 0) and normal (0, 1, 0), into is -4, the downward part is removed to give
    // (2, 0, 0), and halving leaves (1, 0, 0).
    if (into < 0.0f) end->SetVelocity((velocity - hit.normal * into) * 0.5f);
}

void Rope::LateUpdate() { UpdateCurve(); }

void Rope::UpdateCurve() {
    if (_hasBeenCut || !_catenary) return;
    const Engine::SpringJoint* joint = _joint.Get();
    if (!joint) return;
    const Engine::Transform& transform = GetTransform();
    // Both ends are brought into this object's space because the line renderer was set to local
    // positions; world points would be transformed twice.
    const Vector3 start = transform.InverseTransformPoint(joint->GetTransform().Position());
    const Vector3 end = transform.InverseTransformPoint(ConnectedPoint());
    _catenary->UpdatePoints(start, end, joint->MaxDistance());
    if (Engine::LineRenderer* line = _lineRenderer.Get()) line->SetPositions(_catenary->points());
}

void Rope::SetVisible(bool visible) {
    // Only the renderer is switched, and neither UpdateCurve nor TryCut looks at that, so hiding
    // the line does not in itself prevent a cut.
    if (!_hasBeenCut)
        if (Engine::LineRenderer* line = _lineRenderer.Get()) line->SetEnabled(visible);
    if (Engine::RendererComponent* anchor = _anchorRenderer.Get()) anchor->GetGameObject().SetActive(visible);
}

// ---- hit tests ----------------------------------------------------------------

float Rope::Cross(const Vector2& vector1, const Vector2& vector2) {
    // Positive when vector2 points counter-clockwise from vector1, as (1, 0) and (0, 1) give 1;
    // zero when they are parallel.
    return vector1.x * vector2.y - vector1.y * vector2.x;
}

bool Rope::IsCrossing(const Vector2& startPoint1, const Vector2& endPoint1, const Vector2& startPoint2,
                      const Vector2& endPoint2) {
    const Vector2 d1 = endPoint1 - startPoint1;
    const Vector2 d2 = endPoint2 - startPoint2;
    // Each segment's ends must lie on opposite sides of the other's line, which makes both
    // products negative. For (0, 0)–(10, 0) and (5, -5)–(5, 5) the first product is -50 * 50 and
    // the second 50 * -50, so they cross. An end exactly on the other line gives 0 and fails.
    return Cross(d1, startPoint2 - startPoint1) * Cross(d1, endPoint2 - startPoint1) < 0.0f &&
           Cross(d2, startPoint1 - startPoint2) * Cross(d2, endPoint1 - startPoint2) < 0.0f;
}

float Rope::Distance(const Vector2& point, const Vector2& startPoint, const Vector2& endPoint) {
    const Vector2 along = endPoint - startPoint;
    // A negative value means the point lies before the start, so the start is nearest; the next
    // test does the same for the end. Otherwise the foot of the perpendicular counts: from (4, 3)
    // to (0, 0)–(10, 0) the projection is 40, 40 / 10 / 10 = 0.4, the foot is (4, 0) and the
    // distance 3.
    const float projection = glm::dot(point - startPoint, along);
    if (projection < 0.0f) return glm::length(point - startPoint);
    if (glm::dot(point - endPoint, startPoint - endPoint) < 0.0f) return glm::length(point - endPoint);
    // A zero-length segment divides 0 by 0 here: NaN, never the nearest.
    const float length = glm::length(along);
    const Vector2 foot = startPoint + along * (projection / length / length);
    return glm::length(point - foot);
}

bool Rope::ComputeScreenBox(const Engine::CameraParameters& camera, ScreenBox& box) const {
    const Engine::SpringJoint* joint = _joint.Get();
    if (!joint) return false;
    const Vector3 anchorWorld = joint->GetTransform().Position();
    const Vector2 a = ScreenXY(camera, anchorWorld);
    const Vector2 c = ScreenXY(camera, ConnectedPoint());
    const Vector2 e = ScreenXY(camera, anchorWorld + Vector3(0.0f, joint->MaxDistance(), 0.0f));
    // The curve can sag below its lower end by half of the on-screen slack.
    const float slack = std::abs(a.y - e.y) - std::abs(a.y - c.y);
    box.top = std::max(a.y, c.y);
    // With the anchor at y 800, the body at 500 and the full length reaching up to 1200, the slack
    // is 400 - 300 = 100, so the box ends at 500 - 50 = 450.
    box.bottom = std::min(a.y, c.y) - 0.5f * slack;
    box.left = std::min(a.x, c.x);
    box.right = std::max(a.x, c.x);
    return true;
}

void Rope::ScreenCurve(const Engine::CameraParameters& camera, std::vector<Vector2>& out) const {
    out.clear();
    if (!_catenary) return;
    const auto points = _catenary->points();
    out.reserve(points.size());
    const Engine::Transform& transform = GetTransform();
    for (const Vector3& p : points) out.push_back(ScreenXY(camera, transform.TransformPoint(p)));
}

bool Rope::TryCut(const Vector2& start, const Vector2& end, const Engine::Camera& camera) {
    if (_hasBeenCut || !_catenary) return false;
    const Engine::CameraParameters view = camera.Parameters();
    ScreenBox box{};
    // Passing this also proves that the joint exists, which Cut and ShowPiece rely on when they
    // use it without a check.
    if (!ComputeScreenBox(view, box)) return false;
    // A quick rejection when both stroke ends lie beyond the same side. A stroke that merely
    // passes a corner of the box gets through and is settled by the segment tests.
    if ((start.y > box.top && end.y > box.top) || (start.y < box.bottom && end.y < box.bottom) ||
        (start.x < box.left && end.x < box.left) || (start.x > box.right && end.x > box.right))
        return false;
    ScreenCurve(view, _screenPoints);
    for (size_t k = 1; k < _screenPoints.size(); ++k) {
        if (IsCrossing(start, end, _screenPoints[k - 1], _screenPoints[k])) {
            // Segment k - 1 runs from point k - 1 to point k. The search starts at the anchor, so
            // a stroke crossing the curve twice cuts at the crossing nearer the anchor along the
            // rope.
            Cut(static_cast<int>(k - 1));
            return true;
        }
    }
    return false;
}

bool Rope::TryCut(const Vector2& tapPoint, const Engine::Camera& camera, float hitRadius) {
    if (_hasBeenCut || !_catenary) return false;
    const Engine::CameraParameters view = camera.Parameters();
    ScreenBox box{};
    if (!ComputeScreenBox(view, box)) return false;
    // The box grows by hitRadius on all sides, so a tap just beside the curve still reaches the
    // exact test.
    if (tapPoint.y > box.top + hitRadius || tapPoint.y < box.bottom - hitRadius ||
        tapPoint.x < box.left - hitRadius || tapPoint.x > box.right + hitRadius)
        return false;
    ScreenCurve(view, _screenPoints);
    float nearest = std::numeric_limits<float>::max();
    int index = 0;
    for (size_t k = 1; k < _screenPoints.size(); ++k) {
        const float d = Distance(tapPoint, _screenPoints[k - 1], _screenPoints[k]);
        if (d < nearest) {  // the earlier segment keeps a tie
            nearest = d;
            index = static_cast<int>(k - 1);
        }
    }
    // A distance equal to hitRadius still cuts. With a radius of 40 and distances 55, 30 and 30,
    // index is 1.
    if (nearest > hitRadius) return false;
    Cut(index);
    return true;
}

// ---- the cut ------------------------------------------------------------------

void Rope::ShowPiece(Rope* piece, const Vector3& localPoint, float length, bool takeConnection) {
    // A rope that names itself as its piece would replace the curve the cut
    // is still reading (CheckReferences reports it).
    if (!piece || piece == this) return;
    Engine::SpringJoint* pieceJoint = piece->GetJoint();
    if (!pieceJoint) return;
    // The curve point is in this rope's space, while the piece is placed in the world.
    piece->GetTransform().SetPosition(GetTransform().TransformPoint(localPoint));
    pieceJoint->SetMaxDistance(length);
    // The body's piece takes over the connection to the puppet; the anchor's piece keeps the one
    // it was wired with.
    if (takeConnection) {
        const Engine::SpringJoint* joint = _joint.Get();
        pieceJoint->SetConnectedBody(joint->ConnectedBody());
        pieceJoint->SetConnectedAnchor(joint->ConnectedAnchor());
    }
    if (Engine::Rigidbody* hook = piece->Hook()) {
        // Has to follow the connection change above, because ConnectedPoint reads the piece's
        // joint and would otherwise return the old hold.
        hook->GetTransform().SetPosition(piece->ConnectedPoint());
        if (auto* tether = hook->GetComponent<Engine::SpringJoint>()) tether->SetMaxDistance(length);
        hook->GetGameObject().SetActive(true);
    }
    piece->GetGameObject().SetActive(true);
    piece->Initialize(kPiecePoints);
    // Gives the piece its curve at once instead of at its next late update. It needs the points
    // that Initialize has just created.
    piece->UpdateCurve();
}

// The segment from p[index] to p[index + 1] goes to neither piece. With 16 points and index 5, the
// anchor's piece ends at p[5] and is as long as segments 0 to 4, and the body's piece ends at p[6]
// with segments 6 to 14. A cut in the first or last segment shows only the piece on the other
// side. Callers must have made sure that curve and joint exist.
void Rope::Cut(int index) {
    _hasBeenCut = true;
    const auto p = _catenary->points();
    const int n = static_cast<int>(p.size());
    const int i = index;

    if (i >= 1) {
        float anchorSide = 0.0f;
        for (int k = 0; k < i; ++k) anchorSide += glm::length(p[k + 1] - p[k]);
        if (anchorSide > 0.0f) ShowPiece(_cutRopeOrigin.Get(), p[i], anchorSide, false);
    }
    if (i + 1 < n - 1) {
        float bodySide = 0.0f;
        for (int k = i + 1; k < n - 1; ++k) bodySide += glm::length(p[k + 1] - p[k]);
        if (bodySide > 0.0f) ShowPiece(_cutRopeTarget.Get(), p[i + 1], bodySide, true);
    }

    Engine::SpringJoint* joint = _joint.Get();
    // Both steps that need the connected body, handing it to the piece and waking it, come before
    // it is released. A sleeping body might otherwise stay hanging in place.
    if (Engine::Rigidbody* body = joint->ConnectedBody()) body->WakeUp();
    joint->SetConnectedBody(nullptr);
    // The joint component remains, and without a body its anchor counts as a world point; zero
    // spring and damper leave it no force to pull with.
    joint->SetSpring(0.0f);
    joint->SetDamper(0.0f);

    Engine::Color color = Engine::RendererComponent::DefaultMaterial().GetColor();
    if (Engine::LineRenderer* line = _lineRenderer.Get()) {
        // The colour has to be read before the line is destroyed, because the fade paints both
        // pieces with it.
        if (const auto shared = line->SharedMaterial()) color = shared->GetColor();
        Engine::Object::Destroy(line);
    }
    StartFade(color);
}

void Rope::StartFade(const Engine::Color& color) {
    Engine::TweenManager* tweens = Engine::Tweens::Manager();
    // Without a tween manager no fade runs, and nothing here deactivates the pieces.
    if (!tweens) return;
    // Everything is held weakly: the level (and the pieces with it) may be
    // destroyed while the fade runs, and then the fade just stops.
    const Engine::Ref<Rope> self(this);
    const Engine::Ref<Rope> origin = _cutRopeOrigin;
    const Engine::Ref<Rope> target = _cutRopeTarget;
    _fadeAlpha = 1.0f;
    _fade = tweens
                ->To([self] { return self ? self->_fadeAlpha : 0.0f; },
                     [self, origin, target, color](float alpha) {
                         if (Rope* rope = self.Get()) rope->_fadeAlpha = alpha;
                         PaintPiece(origin.Get(), color, alpha);
                         PaintPiece(target.Get(), color, alpha);
                     },
                     0.0f, kFadeSeconds)
                .From(1.0f)
                .SetEase(Engine::Ease::InQuad)
                .SetTarget(this)
                .SetLink(GetGameObject().Handle())
                .OnComplete([origin, target] {
                    DeactivatePiece(origin.Get());
                    DeactivatePiece(target.Get());
                });
}

// ---- template checks ----------------------------------------------------------

bool Rope::CheckReferences(std::string_view levelName) const {
    bool ok = true;
    auto missing = [&](std::string_view what) {
        Engine::Log::Error("Level \"{}\": rope \"{}\" has no {}", levelName, Name(), what);
        ok = false;
    };
    if (!_joint) missing("spring joint (_joint); it can be neither drawn nor cut");
    if (!_lineRenderer) missing("line renderer (_lineRenderer)");
    if (!_anchorRenderer) missing("anchor renderer (_anchorRenderer)");
    auto checkPiece = [&](const Engine::Ref<Rope>& piece, std::string_view field) {
        if (!piece) {
            missing(fmt::format("cut piece ({})", field));
            return;
        }
        // Returns before the checks below, which would only report the rope's own gaps a second
        // time as those of a piece.
        if (piece.Get() == this) {
            missing(fmt::format("cut piece of its own ({} names the rope itself)", field));
            return;
        }
        if (!piece->_joint) missing(fmt::format("spring joint on its cut piece {} \"{}\"", field, piece->Name()));
        if (!piece->_lineRenderer)
            missing(fmt::format("line renderer on its cut piece {} \"{}\"", field, piece->Name()));
    };
    checkPiece(_cutRopeOrigin, "_cutRopeOrigin");
    checkPiece(_cutRopeTarget, "_cutRopeTarget");
    return ok;
}

}  // namespace Tanglet
