#include "tools/content-builder/LevelBuilder.h"

#include "engine/core/HierarchyFile.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/render/MeshRenderer.h"
#include "game/AttentionAnimation.h"
#include "game/Level.h"
#include "game/Rope.h"
#include "tools/content-builder/Authoring.h"
#include "tools/content-builder/ContentLook.h"
#include "tools/content-builder/PropBuilder.h"
#include "tools/content-builder/StageLayout.h"

namespace Tanglet::Content {

using namespace Engine;

namespace {

GameObject* Place(const GameObject& original, GameObject& parent, const std::string& name) {
    GameObject* copy = HierarchyFile::Clone(original);
    copy->SetName(name);
    copy->GetTransform().SetParent(&parent.GetTransform(), false);
    return copy;
}

constexpr float kAttentionFittingSize = 0.34f;  // m, twice a plain fitting

// The way down, in the can's space, once it hangs at rest from its handle.
Vector3 CanStreamDirection() { return glm::normalize(-kCanHandlePoint); }

}  // namespace

GameObject* BuildLevel(const LevelDesign& design, const LevelParts& parts) {
    GameObject* root = NewObject(design.name);
    GameObject* objects = NewObject("Objects", root);
    GameObject* puppet = Place(*parts.marionette, *objects, "Marionette");
    puppet->GetTransform().SetLocalPosition(design.puppetPosition);
    puppet->GetTransform().SetLocalRotation(Math::Euler(design.puppetEuler));
    auto part = [&](const std::string& name) -> GameObject* {
        if (Transform* t = puppet->GetTransform().Find(name)) return &t->GetGameObject();
        if (Transform* t = objects->GetTransform().Find(name)) return &t->GetGameObject();
        return nullptr;
    };

    for (const PropDesign& prop : design.props) {
        if (prop.kind == "Balloon") {
            GameObject* body = part(prop.body.empty() ? "LowerArmR" : prop.body);
            BuildBalloon(objects, body, prop.point, prop.length > 0 ? prop.length : 0.9f,
                         prop.force > 0 ? prop.force : 30.0f);
        } else if (prop.kind == "Hat") {
            BuildHat(objects, *part("Head"));
        } else if (prop.kind == "Cape") {
            BuildCape(*part("Chest"));
        } else if (prop.kind == "WateringCan") {
            // The can hangs level from two ropes; once it hangs from its handle
            // alone, the stream falls onto the pot on the floor below the spout.
            const float dropToFloor = prop.position.y + 0.3f - kGroundY;
            const Vector3 down = CanStreamDirection();
            // Where the spout comes to rest once the can hangs from its handle.
            const Vector3 handle = prop.position + kCanHandlePoint;
            const Vector3 spout(0.34f, 0.1f, 0.0f);
            // Turn the can so its handle-to-centre line points straight down.
            const Quaternion hang = Math::FromToRotation(down, {0.0f, -1.0f, 0.0f});
            const Vector3 spoutWorld = handle + hang * (spout - kCanHandlePoint);
            // The drops fall into the pot, whose walls hide them down to the floor.
            BuildWateringCan(objects, prop.position, down, dropToFloor, spoutWorld.y - kGroundY);
            BuildFlowerpot(objects, {spoutWorld.x, kGroundY, 0.0f});
        }
    }

    std::vector<Ref<Rope>> surplus;
    int number = 0;
    for (const RopeDesign& r : design.ropes) {
        GameObject* body = part(r.body);
        if (!body || !body->GetComponent<Rigidbody>()) {
            Log::Error("{}: rope {} holds \"{}\", which has no body", design.name, number + 1, r.body);
            return nullptr;
        }
        GameObject* rope = Place(*parts.rope, *root, "Rope" + std::to_string(++number));
        rope->GetTransform().SetLocalPosition(r.anchor);
        auto* joint = rope->GetComponent<SpringJoint>();
        joint->SetConnectedBody(body->GetComponent<Rigidbody>());
        joint->SetConnectedAnchor(r.point);
        const Vector3 attach = body->GetTransform().TransformPoint(r.point);
        joint->SetMaxDistance(glm::length(attach - r.anchor) + r.slack);
        if (r.surplus) surplus.push_back(rope->GetComponent<Rope>());
        // The very first rope to cut pulses to catch the eye: its fitting is
        // drawn large and bright, so that the pulse reads at phone size.
        if (r.surplus && surplus.size() == 1 && design.name == "Level_001") {
            RendererComponent* fitting = rope->GetComponent<Rope>()->AnchorRenderer();
            if (auto* mesh = dynamic_cast<MeshRenderer*>(fitting)) mesh->SetSize(Vector3(kAttentionFittingSize));
            fitting->SetSharedMaterial(Resources::Load<Material>(MaterialPaths::kFittingAttention));
            fitting->GetGameObject().AddComponent<AttentionAnimation>();
        }
    }

    std::vector<Level::GoalPosition> goals;
    for (const std::string& name : GoalBodies(design)) {
        Level::GoalPosition goal;
        Transform& t = part(name)->GetTransform();
        goal.transform = &t;
        goal.localPosition = t.LocalPosition();
        goal.localRotation = t.LocalRotation();
        goal.position = t.Position();
        goals.push_back(goal);
    }
    auto& level = root->AddComponent<Level>();
    level.SetObjectsRoot(&objects->GetTransform());
    level.SetGoal(std::move(goals), std::move(surplus));
    return root;
}

}  // namespace Tanglet::Content
