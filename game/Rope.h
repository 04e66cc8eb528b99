#pragma once
// One cuttable string of a level: a spring joint on this object (the anchor)
// holding a body of the puppet, drawn every frame as the hanging curve of its
// length. Strokes and taps are tested against the curve on screen; a cut lets
// the body go, removes the drawn curve and shows two short pieces (one from
// the anchor, one from the body) that fade out over 2 s.
//
// A piece is a short rope of its own: its object is the free end, a light
// body that falls and swings under gravity, tied by a tether to a kinematic
// hook that follows the end it still hangs on (the anchor, or the point on
// the puppet) every physics step. Being kinematic, the hook passes nothing
// back: a piece never pulls on what it hangs from.

#include "engine/core/Ref.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registration.h"
#include "engine/physics/SpringJoint.h"
#include "engine/render/CameraMath.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RendererComponent.h"
#include "engine/tween/TweenHandle.h"
#include "game/Catenary.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Engine {
class Camera;
}  // namespace Engine

namespace Tanglet {

class Rope : public Engine::Component {
    TANGLET_COMPONENT(Rope)
public:
    static constexpr float kFadeSeconds = 2.0f;

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("_lineRenderer", &Rope::_lineRenderer);
        f("_joint", &Rope::_joint);
        f("_cutRopeOrigin", &Rope::_cutRopeOrigin);
        f("_cutRopeTarget", &Rope::_cutRopeTarget);
        f("_anchorRenderer", &Rope::_anchorRenderer);
        f("_hook", &Rope::_hook);
    }

    // Sizes the curve to `div` points (16 for a level's ropes, 8 for cut
    // pieces) and paints the line with the current setting's rope material.
    void Initialize(int div);

    bool HasBeenCut() const { return _hasBeenCut; }
    // World position where the rope holds its body.
    Engine::Vector3 ConnectedPoint() const;

    // Drag step from start to end (screen pixels): cuts at the first curve
    // segment the stroke crosses and returns true.
    bool TryCut(const Engine::Vector2& start, const Engine::Vector2& end, const Engine::Camera& camera);
    // Tap: cuts at the nearest curve segment when it lies within hitRadius
    // pixels and returns true.
    bool TryCut(const Engine::Vector2& tapPoint, const Engine::Camera& camera, float hitRadius);

    // Shows or hides the line (while intact); the anchor fitting in any case.
    void SetVisible(bool visible);

    // Recomputes the curve from the joint and hands it to the line renderer,
    // unless cut or not yet initialized. Runs every late update.
    void UpdateCurve();

    // Strict crossing of segments P1–P2 and Q1–Q2: touching or collinear
    // overlap does not count.
    static bool IsCrossing(const Engine::Vector2& startPoint1, const Engine::Vector2& endPoint1,
                           const Engine::Vector2& startPoint2, const Engine::Vector2& endPoint2);
    // z of the 3D cross product.
    static float Cross(const Engine::Vector2& vector1, const Engine::Vector2& vector2);
    // Distance from a point to a segment; NaN for a zero-length segment.
    static float Distance(const Engine::Vector2& point, const Engine::Vector2& startPoint,
                          const Engine::Vector2& endPoint);

    // The drawn curve on screen through the camera: every curve point in
    // pixels, what the cut tests cross and what a stroke is planned against.
    // Empty before Initialize.
    void ScreenCurve(const Engine::CameraParameters& camera, std::vector<Engine::Vector2>& out) const;

    // Logs an error for every reference the rope needs and lacks, naming the
    // level and the rope; true when nothing is missing.
    bool CheckReferences(std::string_view levelName) const;

    // The curve in the rope's local space (null before Initialize).
    const Catenary* GetCatenary() const { return _catenary.get(); }
    Engine::LineRenderer* GetLineRenderer() const { return _lineRenderer.Get(); }
    Engine::SpringJoint* GetJoint() const { return _joint.Get(); }
    Rope* CutRopeOrigin() const { return _cutRopeOrigin.Get(); }
    Rope* CutRopeTarget() const { return _cutRopeTarget.Get(); }
    Engine::RendererComponent* AnchorRenderer() const { return _anchorRenderer.Get(); }
    // A piece's kinematic hook (null on a level's ropes); its spring joint is
    // the tether to the piece's body.
    Engine::Rigidbody* Hook() const { return _hook.Get(); }
    void SetHook(Engine::Rigidbody* hook) { _hook = hook; }
    // The running fade of the pieces (none before a cut and after it ends).
    const Engine::TweenHandle& Fade() const { return _fade; }

    // Wiring from code (authoring tools, tests); templates set these as fields.
    void SetReferences(Engine::LineRenderer* lineRenderer, Engine::SpringJoint* joint, Rope* cutRopeOrigin,
                       Rope* cutRopeTarget, Engine::RendererComponent* anchorRenderer);

protected:
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    struct ScreenBox {
        float top, bottom, left, right;
    };
    // A, C and E through the camera; false without a joint.
    bool ComputeScreenBox(const Engine::CameraParameters& camera, ScreenBox& box) const;
    void Cut(int index);
    void ShowPiece(Rope* piece, const Engine::Vector3& localPoint, float length, bool takeConnection);
    void StartFade(const Engine::Color& color);
    // A piece's free end has no collider (it must never touch the puppet):
    // where the line from its hold to it passes through the stage, it is put
    // back on the stage's surface.
    void KeepEndOnStage(const Engine::Vector3& hold);

    Engine::Ref<Engine::LineRenderer> _lineRenderer;
    Engine::Ref<Engine::SpringJoint> _joint;
    Engine::Ref<Rope> _cutRopeOrigin;
    Engine::Ref<Rope> _cutRopeTarget;
    Engine::Ref<Engine::RendererComponent> _anchorRenderer;
    Engine::Ref<Engine::Rigidbody> _hook;
    std::unique_ptr<Catenary> _catenary;
    bool _hasBeenCut = false;

    std::vector<Engine::Vector2> _screenPoints;  // scratch of the cut tests, pixels
    float _fadeAlpha = 1.0f;
    Engine::TweenHandle _fade;
};

}  // namespace Tanglet
