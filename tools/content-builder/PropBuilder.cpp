/*
 * Assembles the level props from primitive meshes, physics components and game components: a
 * balloon on a string, a hat, a watering can, a flowerpot and a cape. Each builder first creates
 * the root object and its parts, then hands their references to the game component that drives
 * them, and returns the root. Objects that follow another body are placed from that body's current
 * transform, so it must already be in its final pose when the builder runs. Offsets passed when
 * creating an object are local to its parent, which is why world points are converted first.
 */
#include "tools/content-builder/PropBuilder.h"

#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/SpringJoint.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/Balloon.h"
#include "game/FixedJointInitializer.h"
#include "game/Flowerpot.h"
#include "game/Rope.h"
#include "game/WateringCan.h"
#include "tools/content-builder/Authoring.h"
#include "tools/content-builder/ContentLook.h"
#include "tools/content-builder/LevelDesign.h"
#include "tools/content-builder/RopeBuilder.h"

#include <nlohmann/json.hpp>

namespace Tanglet::Content {

using namespace Engine;

namespace {

constexpr float kStringWidth = 0.02f;  // m, a balloon's string
constexpr float kKnotSize = 0.03f;     // m

// Makes a part that is only drawn; its rotation is given in degrees, and colliders are added
// separately by the builders.
GameObject* Visual(GameObject* parent, const char* name, const Vector3& at, const Vector3& euler,
                   PrimitiveType primitive, const Vector3& size, const char* material) {
    GameObject* go = NewObject(name, parent, at);
    go->GetTransform().SetLocalRotation(Math::Euler(euler.x, euler.y, euler.z));
    AddMesh(*go, primitive, size, material);
    return go;
}

}  // namespace

// Here bodyPoint is in the body's local space, while length is measured straight up in world space
// to the balloon's centre. The body needs a Rigidbody for the string to hold on to, and length
// must exceed 0.25, the distance from the centre to the tie.
GameObject* BuildBalloon(GameObject* parent, GameObject* body, const Vector3& bodyPoint, float length, float lift) {
    const Vector3 attach = body->GetTransform().TransformPoint(bodyPoint);
    const Vector3 world = attach + Vector3(0.0f, length, 0.0f);
    GameObject* balloon = NewObject("Balloon", parent, parent->GetTransform().InverseTransformPoint(world));
    auto& rigidbody = balloon->AddComponent<Rigidbody>();
    rigidbody.SetMass(0.4f);
    rigidbody.SetDrag(2.0f);
    rigidbody.SetAngularDrag(4.0f);
    balloon->AddComponent<SphereCollider>().SetRadius(0.22f);
    AddMesh(*balloon, PrimitiveType::Sphere, {0.44f, 0.5f, 0.44f}, MaterialPaths::kBalloon);
    GameObject* tie = Visual(balloon, "Tie", {0.0f, -0.25f, 0.0f}, Vector3(0.0f), PrimitiveType::Sphere,
                             Vector3(0.06f), MaterialPaths::kBalloon);
    balloon->AddComponent<Balloon>().Configure(&rigidbody, lift);

    // The string is a rope held by the balloon's own body: the level wants it kept.
    auto& string = balloon->AddComponent<SpringJoint>();
    // The string starts at the tie, at the bottom of the 0.5 high balloon, not at its centre.
    string.SetAnchor({0.0f, -0.25f, 0.0f});
    // Turned off so that the connected anchor set below is used as given.
    string.SetAutoConfigureConnectedAnchor(false);
    string.SetConnectedBody(body->GetComponent<Rigidbody>());
    string.SetConnectedAnchor(bodyPoint);
    // Subtracts the part of the length lying inside the balloon: a length of 1.5 allows 1.25, just
    // the gap between tie and attachment at the start, so the string begins taut without pulling.
    string.SetMaxDistance(length - 0.25f);
    string.SetSpring(3000.0f);
    string.SetDamper(30.0f);
    auto& line = AddRopeLine(*balloon, kStringWidth);
    // The origin piece is given the balloon's rigidbody, the target piece none.
    Rope& origin = AddCutPiece(*balloon, "CutOrigin", &rigidbody, kStringWidth, kKnotSize, 0.0f);
    Rope& target = AddCutPiece(*balloon, "CutTarget", nullptr, kStringWidth, kKnotSize, 0.0f);
    balloon->AddComponent<Rope>().SetReferences(&line, &string, &origin, &target, tie->GetComponent<MeshRenderer>());
    // Done last so that the children made above receive the layer too.
    SetLayerRecursively(*balloon, Layers::NameToLayer("Puppet"));
    return balloon;
}

// The hat is a separate body under parent, not a child of the head. A point on the head, tilted by
// 12 degrees, defines its pose: the hat is created there in world space, and the head's joint
// initializer receives both that point and the hat's body. Moving or tilting the hat therefore
// means editing the point, not the hat.
GameObject* BuildHat(GameObject* parent, GameObject& head) {
    GameObject* syncPoint = NewObject("HatPoint", &head, {0.0f, 0.15f, 0.0f});
    syncPoint->GetTransform().SetLocalRotation(Math::Euler(0.0f, 0.0f, -12.0f));
    GameObject* hat = NewObject("Hat", parent, parent->GetTransform().InverseTransformPoint(syncPoint->GetTransform().Position()));
    hat->GetTransform().SetRotation(syncPoint->GetTransform().Rotation());
    auto& body = hat->AddComponent<Rigidbody>();
    body.SetMass(0.4f);
    body.SetDrag(1.2f);
    body.SetAngularDrag(5.0f);
    auto& box = hat->AddComponent<BoxCollider>();
    // Spans y from -0.01 to 0.13. At 0.22 wide it is narrower than the 0.36 brim, whose edge is
    // therefore drawn but does not collide.
    box.SetCenter({0.0f, 0.06f, 0.0f});
    box.SetSize({0.22f, 0.14f, 0.22f});
    Visual(hat, "Crown", {0.0f, 0.07f, 0.0f}, Vector3(0.0f), PrimitiveType::Cylinder, {0.2f, 0.08f, 0.2f},
           MaterialPaths::kHat);
    Visual(hat, "Brim", {0.0f, 0.0f, 0.0f}, Vector3(0.0f), PrimitiveType::Cylinder, {0.36f, 0.012f, 0.36f},
           MaterialPaths::kHat);
    Visual(hat, "Band", {0.0f, 0.03f, 0.0f}, Vector3(0.0f), PrimitiveType::Cylinder, {0.205f, 0.015f, 0.205f},
           MaterialPaths::kBalloon);
    head.AddComponent<FixedJointInitializer>().Configure(&syncPoint->GetTransform(), &body);
    SetLayerRecursively(*hat, Layers::NameToLayer("Puppet"));
    return hat;
}

// The stream direction is read in the can's local space, because the spout point has no rotation
// of its own. It must not be zero, since it is normalized, and it turns with the can.
GameObject* BuildWateringCan(GameObject* parent, const Vector3& position, const Vector3& streamDirection,
                             float streamLength) {
    GameObject* can = NewObject(kWateringCanBody, parent, position);
    auto& body = can->AddComponent<Rigidbody>();
    body.SetMass(1.5f);
    body.SetDrag(1.2f);
    body.SetAngularDrag(5.0f);
    auto& box = can->AddComponent<BoxCollider>();
    box.SetSize({0.36f, 0.28f, 0.2f});
    AddMesh(*can, PrimitiveType::Box, {0.36f, 0.28f, 0.2f}, MaterialPaths::kCan);
    Visual(can, "Spout", {0.25f, 0.02f, 0.0f}, {0.0f, 0.0f, -55.0f}, PrimitiveType::Cylinder, {0.05f, 0.12f, 0.05f},
           MaterialPaths::kCan);
    Visual(can, "Rose", {0.33f, 0.09f, 0.0f}, {0.0f, 0.0f, -55.0f}, PrimitiveType::Cylinder, {0.09f, 0.02f, 0.09f},
           MaterialPaths::kCan);
    Visual(can, "Handle", {-0.2f, 0.1f, 0.0f}, {0.0f, 0.0f, 90.0f}, PrimitiveType::Capsule, {0.04f, 0.1f, 0.04f},
           MaterialPaths::kCan);
    // Lies at the outer end of the spout; both the particles and the water volume hang from it, so
    // moving it moves them together.
    GameObject* spout = NewObject("SpoutPoint", can, {0.34f, 0.1f, 0.0f});
    NewObject("WaterSurfacePoint", can, {0.0f, 0.06f, 0.0f});

    auto* water = NewObject("WaterStream", spout);
    auto& particles = water->AddComponent<ParticleSystem>();
    particles.SetSharedMaterial(Resources::Load<Material>(MaterialPaths::kWater));
    particles.SetLooping(true);
    // At 40 per second and a lifetime of 0.7 s, about 28 drops are in the air at once.
    particles.SetRateOverTime(40.0f);
    particles.SetStartLifetime(0.7f);
    particles.SetStartSpeed(0.6f);
    particles.SetStartSize(0.05f);
    particles.SetGravityModifier(1.0f);
    particles.SetStartColor({0.5f, 0.75f, 1.0f, 0.9f});
    // A fixed seed keeps the drops' pattern repeatable.
    particles.SetRandomSeed(7);

    // The stream's volume reaches from the spout down to the pot below.
    const Vector3 down = glm::normalize(streamDirection);
    // The capsule is centred halfway along the stream, so it begins at the spout: a length of 1.2
    // puts the centre 0.6 away and the far end at 1.2. The name is the flowerpot's own constant,
    // which keeps both sides in step if it changes.
    GameObject* area = NewObject(Flowerpot::kWaterName, spout, down * (streamLength * 0.5f));
    // Turns the local y axis, along which the capsule's height runs, onto the stream.
    area->GetTransform().SetLocalRotation(Math::FromToRotation({0.0f, 1.0f, 0.0f}, down));
    auto& trigger = area->AddComponent<CapsuleCollider>();
    trigger.SetIsTrigger(true);
    trigger.SetRadius(0.12f);
    trigger.SetHeight(streamLength);

    // The surface point is looked up by the name given above, so renaming it means changing both
    // places.
    can->AddComponent<WateringCan>().Configure(&particles, &spout->GetTransform(),
                                               &can->GetTransform().Find("WaterSurfacePoint")->GetGameObject().GetTransform(),
                                               &trigger);
    return can;
}

// The position is the pot's base, from which the parts' heights are measured. The pot's collider
// is only a trigger, so it detects overlaps without stopping bodies.
GameObject* BuildFlowerpot(GameObject* parent, const Vector3& position) {
    GameObject* pot = NewObject("Flowerpot", parent, position);
    auto& trigger = pot->AddComponent<BoxCollider>();
    trigger.SetIsTrigger(true);
    // Reaches from the base up to 0.7, well above the rim at 0.27, so water is met before it
    // enters the pot.
    trigger.SetCenter({0.0f, 0.35f, 0.0f});
    trigger.SetSize({0.4f, 0.7f, 0.4f});
    Visual(pot, "Pot", {0.0f, 0.13f, 0.0f}, Vector3(0.0f), PrimitiveType::Cylinder, {0.3f, 0.13f, 0.3f},
           MaterialPaths::kPot);
    Visual(pot, "Rim", {0.0f, 0.27f, 0.0f}, Vector3(0.0f), PrimitiveType::Cylinder, {0.36f, 0.025f, 0.36f},
           MaterialPaths::kPot);
    // The flower waits inside the pot and rises to the growth point when it blooms.
    GameObject* flower = NewObject("Flower", pot, {0.0f, -0.22f, 0.0f});
    Visual(flower, "Stem", {0.0f, 0.15f, 0.0f}, Vector3(0.0f), PrimitiveType::Cylinder, {0.025f, 0.15f, 0.025f},
           MaterialPaths::kLeaf);
    Visual(flower, "Leaf", {0.06f, 0.12f, 0.0f}, {0.0f, 0.0f, -50.0f}, PrimitiveType::Sphere, {0.05f, 0.12f, 0.03f},
           MaterialPaths::kLeaf);
    Visual(flower, "Blossom", {0.0f, 0.32f, 0.0f}, Vector3(0.0f), PrimitiveType::Sphere, {0.16f, 0.16f, 0.08f},
           MaterialPaths::kFlower);
    Visual(flower, "Heart", {0.0f, 0.32f, -0.04f}, Vector3(0.0f), PrimitiveType::Sphere, Vector3(0.06f),
           MaterialPaths::kPot);
    GameObject* growth = NewObject("GrowthPoint", pot, {0.0f, 0.3f, 0.0f});
    GameObject* effect = NewObject("BloomEffect", pot, {0.0f, 0.65f, 0.0f});
    auto& sparkle = effect->AddComponent<ParticleSystem>();
    sparkle.SetSharedMaterial(Resources::Load<Material>(MaterialPaths::kSparkle));
    // The effect stays silent until it is played; one run then emits about 60 * 0.5 = 30 sparkles.
    sparkle.SetPlayOnAwake(false);
    sparkle.SetLooping(false);
    sparkle.SetDuration(0.5f);
    sparkle.SetRateOverTime(60.0f);
    sparkle.SetStartLifetime(0.6f);
    sparkle.SetStartSpeed(1.2f);
    sparkle.SetStartSize(0.06f);
    sparkle.SetGravityModifier(0.2f);
    sparkle.SetRandomSeed(11);
    pot->AddComponent<Flowerpot>().Configure(&flower->GetTransform(), &growth->GetTransform(), &sparkle);
    SetLayerRecursively(*pot, Layers::NameToLayer("Stage"));
    return pot;
}

// The cape is a child of the chest, set 0.18 along its local z axis, and takes over the chest's
// layer, so that layer must be set before this call.
GameObject* BuildCape(GameObject& chest) {
    GameObject* cape = NewObject("Cape", &chest, {0.0f, 0.17f, 0.18f});
    // The component and its settings are named by strings, so the compiler does not catch a
    // misspelt key.
    AddComponentByName(*cape, "Cloth",
                       {{"size", {0.46f, 0.62f}},
                        {"resolutionX", 6},
                        {"resolutionY", 7},
                        {"mass", 0.25f},
                        {"worldVelocityScale", 0.4f},
                        {"damping", 0.2f},
                        {"bendingStiffness", 0.3f}});
    // The sheet itself is drawn, as simulated, from both sides.
    AddMesh(*cape, PrimitiveType::Dynamic, Vector3(1.0f), MaterialPaths::kCape);
    SetLayerRecursively(*cape, chest.Layer());
    return cape;
}

}  // namespace Tanglet::Content
