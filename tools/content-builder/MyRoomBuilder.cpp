/*
 * Builds the My Room scene in memory and writes it out as JSON, together with the room's
 * materials, two furniture price tables and the furniture thumbnails. WriteMyRoom drives it all:
 * it writes the data assets first, then hangs camera, light, room, effect and interface under one
 * root object, saves that tree and destroys it. Parts name their materials by resource path, while
 * components point at one another through numbers that a RefTable maps to live objects. Failed
 * writes are gathered in one flag, so a run goes on to its end and then reports false.
 */
#include "engine/core/FieldTraits.h"
#include "tools/content-builder/MyRoomBuilder.h"

#include "engine/core/HierarchyFile.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "game/GemDisplay.h"
#include "game/LocalizedText.h"
#include "game/myroom/FurnitureButton.h"
#include "game/myroom/FurnitureTable.h"
#include "game/myroom/MyRoomCamera.h"
#include "game/myroom/MyRoomManager.h"
#include "tools/content-builder/Authoring.h"
#include "tools/content-builder/MyRoomThumbnails.h"
#include "tools/content-builder/UiAtlasBuilder.h"
#include "tools/content-builder/UiParts.h"

#include <fstream>

namespace Tanglet::Content {

using namespace Engine;
using namespace Engine::UI;
namespace S = UiSprites;
using UiParts::AddLabel;
using UiParts::AddSprite;
using UiParts::Node;
using Image = Engine::UI::Image;

namespace {

constexpr const char* kScene = "Scenes/MyRoom";
constexpr float kFloor = 5.5f;  // m, each side of the corner: where the furniture stands
// The room goes on round the camera (which stands about 6.4 m out from the
// corner along each wall, 3.6 m up): walls on all four sides and a ceiling,
// so the swing shows room and nothing beyond it at any screen shape. What
// lies past the furnished corner casts no shadows, so the light falls into
// the corner as before.
constexpr float kRoomSide = 9.0f;    // m, each side of the corner
// The low walls end at 3.2 m, so the shadowless upper walls fill the remaining 1.6 m.
constexpr float kRoomHeight = 4.8f;  // m
constexpr float kLowWall = 3.2f;     // m, the corner's walls that cast shadows

// This is a colour, for outlines and text; the material path of the same name has to be written
// M::kInk.
const Color kInk{0.16f, 0.08f, 0.14f, 1.0f};
const Color kPinkDeep{0.84f, 0.32f, 0.49f, 1.0f};

// One row for each material file. `outline` switches the outline pass only; whether the material
// casts shadows follows from the shader in WriteMaterials.
struct Paint {
    const char* path;
    ShaderKind shader;
    Color color;
    bool outline;
};

// The OutlinePink palette carried into the room: pale pinks and creams, a
// cocoa wood, dark ink outlines.
namespace M {
// Inside M these are resource paths without an extension. The unqualified kFloor is a length in
// metres, so a forgotten M:: picks a different constant.
constexpr const char* kFloor = "Materials/RoomFloor";
constexpr const char* kWall = "Materials/RoomWall";
constexpr const char* kCeiling = "Materials/RoomCeiling";
constexpr const char* kSkirting = "Materials/RoomSkirting";
constexpr const char* kRug = "Materials/RoomRug";
constexpr const char* kRugEdge = "Materials/RoomRugEdge";
constexpr const char* kWindowSky = "Materials/RoomWindowSky";
constexpr const char* kWindowFrame = "Materials/RoomWindowFrame";
constexpr const char* kSunbeam = "Materials/RoomSunbeam";
constexpr const char* kWood = "Materials/RoomWood";
constexpr const char* kWoodLight = "Materials/RoomWoodLight";
constexpr const char* kPink = "Materials/RoomPink";
constexpr const char* kRose = "Materials/RoomRose";
constexpr const char* kCream = "Materials/RoomCream";
constexpr const char* kMint = "Materials/RoomMint";
constexpr const char* kLeaf = "Materials/RoomLeaf";
constexpr const char* kTerracotta = "Materials/RoomTerracotta";
constexpr const char* kGold = "Materials/RoomGold";
constexpr const char* kSky = "Materials/RoomSky";
constexpr const char* kInk = "Materials/RoomInk";
constexpr const char* kLampGlow = "Materials/RoomLampGlow";
}  // namespace M

// Each path in M has its row here. A path added to M needs one too, since WriteMaterials writes
// just what this table lists.
const Paint kPaints[] = {
    {M::kFloor, ShaderKind::ToonLit, {0.93f, 0.8f, 0.72f, 1}, false},
    {M::kWall, ShaderKind::ToonLit, {0.99f, 0.9f, 0.9f, 1}, false},
    // The light comes from above: lit, the ceiling would only show its dark side.
    {M::kCeiling, ShaderKind::UnlitColor, {0.96f, 0.88f, 0.88f, 1}, false},
    {M::kSkirting, ShaderKind::ToonLit, {0.98f, 0.96f, 0.93f, 1}, true},
    {M::kRug, ShaderKind::ToonLit, {0.98f, 0.66f, 0.76f, 1}, false},
    {M::kRugEdge, ShaderKind::ToonLit, {1.0f, 0.93f, 0.86f, 1}, false},
    {M::kWindowSky, ShaderKind::UnlitColor, {0.78f, 0.9f, 1.0f, 1}, false},
    {M::kWindowFrame, ShaderKind::ToonLit, {1.0f, 0.98f, 0.95f, 1}, true},
    {M::kSunbeam, ShaderKind::UnlitTransparent, {1.0f, 0.96f, 0.82f, 0.22f}, false},
    {M::kWood, ShaderKind::ToonLit, {0.66f, 0.45f, 0.36f, 1}, true},
    {M::kWoodLight, ShaderKind::ToonLit, {0.86f, 0.68f, 0.54f, 1}, true},
    {M::kPink, ShaderKind::ToonLit, {0.98f, 0.52f, 0.66f, 1}, true},
    {M::kRose, ShaderKind::ToonLit, {0.84f, 0.32f, 0.49f, 1}, true},
    {M::kCream, ShaderKind::ToonLit, {1.0f, 0.95f, 0.88f, 1}, true},
    {M::kMint, ShaderKind::ToonLit, {0.55f, 0.86f, 0.76f, 1}, true},
    {M::kLeaf, ShaderKind::ToonLit, {0.42f, 0.74f, 0.45f, 1}, true},
    {M::kTerracotta, ShaderKind::ToonLit, {0.86f, 0.5f, 0.38f, 1}, true},
    {M::kGold, ShaderKind::ToonLit, {1.0f, 0.8f, 0.35f, 1}, true},
    {M::kSky, ShaderKind::ToonLit, {0.55f, 0.72f, 0.98f, 1}, true},
    {M::kInk, ShaderKind::ToonLit, {0.2f, 0.12f, 0.18f, 1}, false},
    {M::kLampGlow, ShaderKind::UnlitColor, {1.0f, 0.94f, 0.75f, 1}, false},
};

// A failed write clears the result but the loop goes on, so the remaining materials are still
// written.
bool WriteMaterials(const std::filesystem::path& assets) {
    bool ok = true;
    for (const Paint& p : kPaints) {
        auto m = std::make_shared<Material>(p.shader, p.color);
        m->SetShaderPassEnabled("OUTLINE", p.outline);
        // Lit materials get the shadow pass and unlit ones do not: the ceiling, window sky,
        // sunbeam and lamp glow throw no shadow whatever the mesh asks for.
        m->SetShaderPassEnabled("SHADOWCASTER", p.shader == ShaderKind::ToonLit);
        m->SetOutlineColor(kInk);
        m->SetOutlineWidth(2.5f);
        m->SetResourcePath(p.path);
        // The object's name is the last piece of the path: "Materials/RoomFloor" gives
        // "RoomFloor".
        m->SetName(std::filesystem::path(p.path).filename().string());
        ok &= Resources::WriteDataAssetFile(*m, assets / (std::string(p.path) + ".json"));
    }
    return ok;
}

// One mesh part of a piece. Sizes are the part's extent in metres (a
// cylinder's or capsule's y is its full height).
GameObject* Part(GameObject* parent, const char* name, PrimitiveType type, const Vector3& at, const Vector3& extent,
                 const char* material, const Vector3& euler = Vector3(0.0f), bool shadows = true) {
    GameObject* go = NewObject(name, parent, at);
    go->GetTransform().SetLocalRotation(Math::Euler(euler));
    Vector3 size = extent;
    // Cylinder and capsule meshes are two units high at scale one, so the height is halved here:
    // the table's stem, 0.5 m high, gets a y scale of 0.25. Callers pass full heights and must not
    // halve them again.
    if (type == PrimitiveType::Cylinder || type == PrimitiveType::Capsule) size.y = extent.y * 0.5f;
    AddMesh(*go, type, size, material, shadows);
    return go;
}
// Block, Ball, Post and Pill leave Part's shadow flag at its default, true. Whatever must not cast
// shadows calls Part directly.
GameObject* Block(GameObject* p, const char* n, const Vector3& at, const Vector3& e, const char* m,
                  const Vector3& euler = Vector3(0.0f)) {
    return Part(p, n, PrimitiveType::Box, at, e, m, euler);
}
GameObject* Ball(GameObject* p, const char* n, const Vector3& at, float d, const char* m) {
    return Part(p, n, PrimitiveType::Sphere, at, Vector3(d), m);
}
// `d` is the diameter across x and z, and `h` the full height along y before the rotation.
GameObject* Post(GameObject* p, const char* n, const Vector3& at, float d, float h, const char* m,
                 const Vector3& euler = Vector3(0.0f)) {
    return Part(p, n, PrimitiveType::Cylinder, at, {d, h, d}, m, euler);
}
// Turning by 90 degrees about z lays the long axis along x, as for the pillow; about x it lies
// along z, as for the sofa's arms.
GameObject* Pill(GameObject* p, const char* n, const Vector3& at, float d, float h, const char* m,
                 const Vector3& euler = Vector3(0.0f)) {
    return Part(p, n, PrimitiveType::Capsule, at, {d, h, d}, m, euler);
}

// A piece stands on the floor at its origin; yaw turns its front (-z) to the room.
GameObject* Piece(GameObject* room, const char* name, const Vector3& at, float yaw) {
    // The parts are placed in the piece's own space, so moving or turning a piece in kPieces takes
    // all its parts along.
    GameObject* go = NewObject(name, room, at);
    go->GetTransform().SetLocalRotation(Math::Euler(0.0f, yaw, 0.0f));
    return go;
}

// ---- the pieces ------------------------------------------------------------------

void Bed(GameObject* g) {
    Block(g, "Frame", {0, 0.2f, 0}, {1.3f, 0.3f, 2.1f}, M::kWood);
    Block(g, "Mattress", {0, 0.45f, 0.02f}, {1.2f, 0.22f, 2.0f}, M::kCream);
    // Overlaps the mattress on purpose: its top is at 0.6 m against 0.56 m, and it is 0.03 m wider
    // on each side, so the pink shows over the cream without two faces in one plane.
    Block(g, "Blanket", {0, 0.5f, -0.3f}, {1.26f, 0.2f, 1.3f}, M::kPink);
    Block(g, "Headboard", {0, 0.6f, 1.05f}, {1.36f, 1.0f, 0.1f}, M::kWood);
    Pill(g, "Pillow", {0, 0.64f, 0.72f}, 0.3f, 0.9f, M::kCream, {0, 0, 90});
}
void Sofa(GameObject* g) {
    Block(g, "Base", {0, 0.25f, 0}, {1.8f, 0.4f, 0.8f}, M::kMint);
    Block(g, "Back", {0, 0.65f, 0.32f}, {1.8f, 0.6f, 0.2f}, M::kMint);
    Pill(g, "Arm Left", {-0.88f, 0.5f, 0}, 0.26f, 0.8f, M::kMint, {90, 0, 0});
    Pill(g, "Arm Right", {0.88f, 0.5f, 0}, 0.26f, 0.8f, M::kMint, {90, 0, 0});
    Block(g, "Seat", {0, 0.5f, -0.06f}, {1.5f, 0.12f, 0.62f}, M::kCream);
}
void Table(GameObject* g) {
    Post(g, "Top", {0, 0.5f, 0}, 1.1f, 0.08f, M::kWoodLight);
    // Reaches from the floor to 0.5 m, inside the top, which spans 0.46 to 0.54 m, so no gap shows
    // at the joint.
    Post(g, "Stem", {0, 0.25f, 0}, 0.12f, 0.5f, M::kWood);
    Post(g, "Foot", {0, 0.03f, 0}, 0.5f, 0.06f, M::kWood);
    // The bottom is at 0.6 - 0.06 = 0.54 m, exactly the table top's upper face; raising the top
    // means raising the cup.
    Post(g, "Cup", {0.2f, 0.6f, 0.1f}, 0.12f, 0.12f, M::kRose);
}
void Chair(GameObject* g) {
    Block(g, "Seat", {0, 0.45f, 0}, {0.5f, 0.08f, 0.5f}, M::kWoodLight);
    Block(g, "Back", {0, 0.8f, 0.22f}, {0.5f, 0.6f, 0.06f}, M::kWoodLight);
    // The low bit of i picks the side in x and the high bit the side in z: 0 is (-0.2, -0.2), 1 is
    // (0.2, -0.2), 2 is (-0.2, 0.2) and 3 is (0.2, 0.2).
    for (int i = 0; i < 4; ++i)
        Post(g, "Leg", {i % 2 ? 0.2f : -0.2f, 0.21f, i / 2 ? 0.2f : -0.2f}, 0.06f, 0.42f, M::kWood);
    Block(g, "Pad", {0, 0.51f, 0}, {0.42f, 0.05f, 0.42f}, M::kPink);
}
void Lamp(GameObject* g) {
    Post(g, "Foot", {0, 0.03f, 0}, 0.36f, 0.06f, M::kWood);
    Post(g, "Pole", {0, 0.75f, 0}, 0.05f, 1.4f, M::kGold);
    Post(g, "Shade", {0, 1.5f, 0}, 0.5f, 0.36f, M::kCream);
    // The bulb spans 1.30 to 1.46 m and the shade begins at 1.32 m, so a sliver of the bulb shows
    // below the shade.
    Ball(g, "Bulb", {0, 1.38f, 0}, 0.16f, M::kLampGlow);
}
void Bookshelf(GameObject* g) {
    // The case is a solid block whose front is at z = -0.12. Shelves and books are seen because
    // they stick out of it, to -0.20 and -0.18; pushed further back they would vanish inside.
    Block(g, "Case", {0, 0.9f, 0.05f}, {1.0f, 1.8f, 0.34f}, M::kWood);
    Block(g, "Back", {0, 0.9f, 0.2f}, {0.9f, 1.7f, 0.04f}, M::kWoodLight);
    const char* colours[] = {M::kPink, M::kSky, M::kMint, M::kGold, M::kRose};
    for (int shelf = 0; shelf < 3; ++shelf) {
        // Gives 0.3, 0.85 and 1.4 m. The tallest book on the top shelf ends at 1.3 + 0.36 = 1.66
        // m, below the case's top at 1.8 m.
        const float y = 0.3f + 0.55f * float(shelf);
        Block(g, "Shelf", {0, y - 0.12f, -0.05f}, {0.92f, 0.04f, 0.3f}, M::kWoodLight);
        for (int b = 0; b < 5; ++b) {
            // Heights run through 0.26, 0.31 and 0.36 m, starting one step later on each shelf so
            // that the rows do not look alike.
            const float h = 0.26f + 0.05f * float((b + shelf) % 3);
            // The shelf board's top is at y - 0.12 + 0.02 = y - 0.1, and adding half the book's
            // height to that stands books of each height on the board. The colours shift by two a
            // shelf: the rows begin with pink, mint and rose.
            Block(g, "Book", {-0.32f + 0.15f * float(b), y - 0.1f + h * 0.5f, -0.06f}, {0.11f, h, 0.24f},
                  colours[(b + shelf * 2) % 5]);
        }
    }
}
void Plant(GameObject* g) {
    Post(g, "Pot", {0, 0.2f, 0}, 0.4f, 0.4f, M::kTerracotta);
    Post(g, "Rim", {0, 0.4f, 0}, 0.46f, 0.06f, M::kTerracotta);
    Ball(g, "Leaves", {0, 0.75f, 0}, 0.6f, M::kLeaf);
    Ball(g, "Leaves Left", {-0.2f, 0.62f, -0.05f}, 0.38f, M::kLeaf);
    Ball(g, "Leaves Right", {0.2f, 0.66f, 0.02f}, 0.4f, M::kLeaf);
    Ball(g, "Leaves Top", {0.02f, 1.02f, 0}, 0.32f, M::kLeaf);
}
void Clock(GameObject* g) {
    // Hangs on the wall: the origin is its centre.
    Post(g, "Rim", {0, 0, 0.04f}, 0.6f, 0.08f, M::kRose, {90, 0, 0});
    // Turned 90 degrees about x, the cylinder becomes a disc facing the room. Its front at z =
    // -0.01 lies just before the rim's front at 0, and the hands lie further out again, from
    // -0.015 to -0.025.
    Post(g, "Face", {0, 0, 0.0f}, 0.5f, 0.02f, M::kCream, {90, 0, 0});
    Block(g, "Hour Hand", {0, 0.07f, -0.02f}, {0.03f, 0.16f, 0.01f}, M::kInk);
    Block(g, "Minute Hand", {0.08f, 0, -0.02f}, {0.2f, 0.025f, 0.01f}, M::kInk, {0, 0, 20});
    Ball(g, "Bell Left", {-0.2f, 0.3f, 0.04f}, 0.14f, M::kGold);
    Ball(g, "Bell Right", {0.2f, 0.3f, 0.04f}, 0.14f, M::kGold);
}
void PictureFrame(GameObject* g) {
    Block(g, "Frame", {0, 0, 0.03f}, {0.9f, 0.7f, 0.05f}, M::kGold);
    Block(g, "Picture", {0, 0, 0.0f}, {0.76f, 0.56f, 0.02f}, M::kSky);
    Ball(g, "Sun", {0.22f, 0.14f, -0.01f}, 0.12f, M::kGold);
    // Its front is at z = -0.017, 7 mm before the picture's face at -0.01, so it shows as a flat
    // layer on the picture.
    Block(g, "Hill", {-0.1f, -0.18f, -0.012f}, {0.5f, 0.18f, 0.01f}, M::kLeaf, {0, 0, 12});
}
void Cushion(GameObject* g) {
    // A capsule lying along x: with a radius of 0.13 m and its centre at 0.13 m it just touches
    // the floor.
    Pill(g, "Cushion", {0, 0.13f, 0}, 0.26f, 0.7f, M::kRose, {0, 0, 90});
    Pill(g, "Cushion Back", {0, 0.13f, 0.18f}, 0.24f, 0.62f, M::kPink, {0, 0, 90});
    Ball(g, "Button", {0, 0.14f, -0.12f}, 0.06f, M::kCream);
}
void ToyShelf(GameObject* g) {
    Block(g, "Case", {0, 0.4f, 0}, {1.1f, 0.8f, 0.36f}, M::kCream);
    Block(g, "Middle", {0, 0.42f, -0.02f}, {1.0f, 0.04f, 0.32f}, M::kWoodLight);
    // The toys on top are placed by hand against the case's top at 0.8 m: the ball's lowest point
    // is 0.96 - 0.15 = 0.81 m. A change of the case's height has to move them all.
    Ball(g, "Ball", {-0.3f, 0.96f, 0}, 0.3f, M::kSky);
    Block(g, "Block Red", {0.1f, 0.9f, 0}, {0.18f, 0.18f, 0.18f}, M::kRose);
    // Stands on the red block: 1.07 - 0.08 = 0.99 m, which is that block's top, 0.9 + 0.09.
    Block(g, "Block Yellow", {0.12f, 1.07f, 0}, {0.16f, 0.16f, 0.16f}, M::kGold, {0, 20, 0});
    Ball(g, "Bear Body", {0.36f, 0.94f, 0}, 0.24f, M::kWoodLight);
    Ball(g, "Bear Head", {0.36f, 1.14f, 0}, 0.18f, M::kWoodLight);
    Ball(g, "Bear Ear", {0.3f, 1.22f, 0}, 0.07f, M::kWood);
    Ball(g, "Bear Ear 2", {0.42f, 1.22f, 0}, 0.07f, M::kWood);
    Post(g, "Drum", {-0.25f, 0.22f, -0.02f}, 0.26f, 0.2f, M::kPink);
    Ball(g, "Toy", {0.25f, 0.2f, -0.02f}, 0.22f, M::kMint);
}
void PuppetStand(GameObject* g) {
    Post(g, "Base", {0, 0.03f, 0}, 0.6f, 0.06f, M::kWood);
    Post(g, "Pole", {0, 0.8f, 0}, 0.06f, 1.6f, M::kWood);
    Block(g, "Bar", {0, 1.6f, 0}, {0.7f, 0.05f, 0.05f}, M::kWood);
    Pill(g, "Body", {0, 0.95f, 0}, 0.28f, 0.5f, M::kPink);
    Ball(g, "Head", {0, 1.32f, 0}, 0.24f, M::kPink);
    Pill(g, "Arm Left", {-0.22f, 1.0f, 0}, 0.1f, 0.4f, M::kRose, {0, 0, -25});
    Pill(g, "Arm Right", {0.22f, 1.0f, 0}, 0.1f, 0.4f, M::kRose, {0, 0, 25});
    Pill(g, "Leg Left", {-0.08f, 0.55f, 0}, 0.11f, 0.4f, M::kRose);
    Pill(g, "Leg Right", {0.08f, 0.55f, 0}, 0.11f, 0.4f, M::kRose);
    // Runs from the middle of the bar at 1.6 m down to 1.0 m, the height of the arm's centre.
    Post(g, "String Left", {-0.3f, 1.3f, 0}, 0.01f, 0.6f, M::kInk);
    Post(g, "String Right", {0.3f, 1.3f, 0}, 0.01f, 0.6f, M::kInk);
}

// `build` adds the parts to an empty object that Piece has already placed. The names are the ones
// both furniture tables use, so a renamed piece has to be renamed there too.
struct PieceRecipe {
    const char* name;
    void (*build)(GameObject*);
    Vector3 at;  // room coordinates: the corner at the origin, the floor at x, z < 0
    float yaw;
};

// Along the wall at z = 0 the pieces face -z; along the wall at x = 0 they face -x.
const PieceRecipe kPieces[] = {
    {"Bed", Bed, {-1.1f, 0, -1.15f}, 0},
    {"Sofa", Sofa, {-0.55f, 0, -3.3f}, -90},
    {"Table", Table, {-2.4f, 0, -2.4f}, 0},
    {"Chair", Chair, {-3.1f, 0, -2.0f}, 120},
    {"Lamp", Lamp, {-0.4f, 0, -2.1f}, 0},
    {"Bookshelf", Bookshelf, {-2.9f, 0, -0.3f}, 0},
    {"Plant", Plant, {-0.4f, 0, -0.4f}, 0},
    {"Clock", Clock, {-0.04f, 2.05f, -2.6f}, -90},
    {"PictureFrame", PictureFrame, {-1.1f, 1.75f, -0.04f}, 0},
    {"Cushion", Cushion, {-1.9f, 0, -3.3f}, 30},
    {"ToyShelf", ToyShelf, {-0.3f, 0, -4.3f}, -90},
    {"PuppetStand", PuppetStand, {-4.1f, 0, -0.5f}, 0},
};

// Version 1 offers the small things first; version 2 starts with the big ones.
const std::vector<FurnitureData> kTable1 = {
    {1, "Plant", 80},
    {2, "Chair", 100},
    {3, "Cushion", 120},
    {4, "Lamp", 150},
    {5, "Table", 200},
    {6, "Clock", 250},
    {7, "PictureFrame", 300},
    {8, "ToyShelf", 350},
    {9, "Sofa", 400},
    {10, "Bookshelf", 500},
    {11, "PuppetStand", 600},
    {12, "Bed", 800},
};
// The same twelve pieces as in the first table. An id counts places within one table and does not
// stand for a piece: 1 is the plant there and the bed here. The last number rises with the id in
// both.
const std::vector<FurnitureData> kTable2 = {
    {1, "Bed", 90},
    {2, "Sofa", 100},
    {3, "Table", 140},
    {4, "Lamp", 160},
    {5, "Bookshelf", 220},
    {6, "Plant", 240},
    {7, "Chair", 260},
    {8, "Clock", 300},
    {9, "Cushion", 320},
    {10, "PictureFrame", 380},
    {11, "ToyShelf", 450},
    {12, "PuppetStand", 550},
};

// ---- the room ----------------------------------------------------------------------

void BuildShell(GameObject* room) {
    // The floor's centre lies half its thickness down, so its upper face is at y = 0, where the
    // pieces stand. It covers x and z from -9 to 0.
    Block(room, "Floor", {-kRoomSide * 0.5f, -0.05f, -kRoomSide * 0.5f}, {kRoomSide, 0.1f, kRoomSide}, M::kFloor);
    // The centre at z = 0.05 puts the inner face of the 0.1 m thick wall at z = 0, the plane the
    // pieces are placed against. The side wall does the same in x.
    Block(room, "Wall Back", {-kFloor * 0.5f, kLowWall * 0.5f, 0.05f}, {kFloor, kLowWall, 0.1f}, M::kWall);
    Block(room, "Wall Side", {0.05f, kLowWall * 0.5f, -kFloor * 0.5f}, {0.1f, kLowWall, kFloor}, M::kWall);
    // What is left past the furnished part: 9 - 5.5 = 3.5 m along each wall.
    const float rest = kRoomSide - kFloor;
    const float upper = kRoomHeight - kLowWall;
    // Centred at x = -5.5 - 1.75 = -7.25 and 3.5 m long, so it begins where the low wall ends and
    // stops at -9. Overlapping the two would put equal faces in one plane.
    Part(room, "Wall Back Beyond", PrimitiveType::Box, {-kFloor - rest * 0.5f, kLowWall * 0.5f, 0.05f},
         {rest, kLowWall, 0.1f}, M::kWall, Vector3(0.0f), false);
    Part(room, "Wall Side Beyond", PrimitiveType::Box, {0.05f, kLowWall * 0.5f, -kFloor - rest * 0.5f},
         {0.1f, kLowWall, rest}, M::kWall, Vector3(0.0f), false);
    // Sits on both lower parts along the whole 9 m: centred at 3.2 + 0.8 = 4.0 m, it spans 3.2 to
    // 4.8 m.
    Part(room, "Wall Back Upper", PrimitiveType::Box, {-kRoomSide * 0.5f, kLowWall + upper * 0.5f, 0.05f},
         {kRoomSide, upper, 0.1f}, M::kWall, Vector3(0.0f), false);
    Part(room, "Wall Side Upper", PrimitiveType::Box, {0.05f, kLowWall + upper * 0.5f, -kRoomSide * 0.5f},
         {0.1f, upper, kRoomSide}, M::kWall, Vector3(0.0f), false);
    // The extra 0.2 m carries this wall 0.1 m past each end, from x = -9.1 to 0.1, which covers
    // the thickness of the walls it meets and closes the corners.
    Part(room, "Wall Front", PrimitiveType::Box, {-kRoomSide * 0.5f, kRoomHeight * 0.5f, -kRoomSide - 0.05f},
         {kRoomSide + 0.2f, kRoomHeight, 0.1f}, M::kWall, Vector3(0.0f), false);
    Part(room, "Wall Left", PrimitiveType::Box, {-kRoomSide - 0.05f, kRoomHeight * 0.5f, -kRoomSide * 0.5f},
         {0.1f, kRoomHeight, kRoomSide + 0.2f}, M::kWall, Vector3(0.0f), false);
    // The underside is at 4.8 m, level with the walls' tops, and the extra 0.2 m covers their
    // thickness all round.
    Part(room, "Ceiling", PrimitiveType::Box, {-kRoomSide * 0.5f, kRoomHeight + 0.05f, -kRoomSide * 0.5f},
         {kRoomSide + 0.2f, 0.1f, kRoomSide + 0.2f}, M::kCeiling, Vector3(0.0f), false);
    // Reaches 0.01 m into the wall and 0.05 m into the room, so no gap opens behind it. Like the
    // furniture, it stops at 5.5 m.
    Block(room, "Skirting Back", {-kFloor * 0.5f, 0.06f, -0.02f}, {kFloor, 0.12f, 0.06f}, M::kSkirting);
    Block(room, "Skirting Side", {-0.02f, 0.06f, -kFloor * 0.5f}, {0.06f, 0.12f, kFloor}, M::kSkirting);
    // The wider disc lies under the rug and shows as a ring 0.15 m wide. Its top is at 0.01 m and
    // the rug's at 0.017 m; at equal heights the two faces would flicker.
    Post(room, "Rug Edge", {-2.2f, 0.005f, -2.3f}, 2.5f, 0.01f, M::kRugEdge);
    Post(room, "Rug", {-2.2f, 0.012f, -2.3f}, 2.2f, 0.01f, M::kRug);
    // The window in the back wall, with daylight falling onto the floor.
    GameObject* window = NewObject("Window", room, {-2.6f, 1.75f, -0.01f});
    // The pane's back touches the wall's face at z = 0 and its front stands 0.02 m before it: the
    // window is laid onto the wall, with no hole cut.
    Block(window, "Sky", {0, 0, 0}, {1.3f, 1.1f, 0.02f}, M::kWindowSky);
    Block(window, "Frame Top", {0, 0.58f, -0.02f}, {1.44f, 0.08f, 0.08f}, M::kWindowFrame);
    // Deeper than the other three sides, it serves as a sill, standing out 0.13 m from the wall
    // against their 0.07 m.
    Block(window, "Frame Bottom", {0, -0.58f, -0.04f}, {1.5f, 0.1f, 0.16f}, M::kWindowFrame);
    Block(window, "Frame Left", {-0.68f, 0, -0.02f}, {0.08f, 1.24f, 0.08f}, M::kWindowFrame);
    Block(window, "Frame Right", {0.68f, 0, -0.02f}, {0.08f, 1.24f, 0.08f}, M::kWindowFrame);
    Block(window, "Mullion", {0, 0, -0.02f}, {0.05f, 1.1f, 0.05f}, M::kWindowFrame);
    Block(window, "Transom", {0, 0.1f, -0.02f}, {1.3f, 0.05f, 0.05f}, M::kWindowFrame);
    GameObject* beam = Part(room, "Sunbeam", PrimitiveType::Box, {-2.9f, 1.0f, -0.9f}, {1.3f, 0.01f, 2.4f},
                            M::kSunbeam, {-38.0f, 0.0f, 0.0f}, false);
    (void)beam;
    // Its underside at 0.0175 m just clears the rug's top at 0.017 m, which it partly covers.
    // Thickening or raising the rug means raising the patch.
    Part(room, "Sun Patch", PrimitiveType::Box, {-3.0f, 0.02f, -1.9f}, {1.3f, 0.005f, 1.2f}, M::kSunbeam,
         Vector3(0.0f), false);
}

GameObject* UnlockEffect(GameObject* parent) {
    GameObject* go = NewObject("Furniture Unlock Effect", parent);
    // WriteMaterials does not write this material; the celebration in WriteMainScene does. In a
    // fresh assets folder that has to run first.
    auto glow = Resources::Load<Material>("Materials/CelebrationGlow");
    auto add = [&](const char* name, const Json& fields) {
        GameObject* p = NewObject(name, go, {0.0f, 0.5f, 0.0f});
        // Turns the emission cone from the z axis to straight up, so the particles rise from the
        // piece.
        p->GetTransform().SetLocalRotation(Math::Euler(-90.0f, 0.0f, 0.0f));
        auto& particles = p->AddComponent<ParticleSystem>();
        particles.SetSharedMaterial(glow);
        particles.SetShadowCastingMode(ShadowCastingMode::Off);
        SetFields(particles, fields);
    };
    auto burst = [](int count, float speed, float size, float life, float gravity, float cone, Color c, uint32_t seed) {
        // All particles leave in one burst at time 0, and maxParticles equals the count so that
        // none is held back. The duration outlasts the last particle by half a second: 0.9 s
        // sparkles give 1.4 s. The fixed seeds keep the pattern the same from run to run.
        return Json{{"playOnAwake", true}, {"looping", false}, {"duration", life + 0.5f}, {"emissionEnabled", true}, {"rateOverTime", 0}, {"bursts", Json::array({{{"time", 0}, {"count", count}}})}, {"startLifetime", life}, {"startSpeed", speed}, {"startSize", size}, {"startColor", {c.r, c.g, c.b, c.a}}, {"gravityModifier", gravity}, {"coneAngle", cone}, {"maxParticles", count}, {"randomSeed", seed}, {"additive", true}, {"fadeOut", true}};
    };
    add("Flash", burst(1, 0.0f, 2.2f, 0.4f, 0.0f, 0.0f, {1.0f, 0.95f, 0.85f, 0.7f}, 31));
    add("Sparkles", burst(30, 2.6f, 0.16f, 0.9f, 0.25f, 70.0f, {1.0f, 0.78f, 0.3f, 1.0f}, 32));
    // The negative gravity lets these float upward as they fade, while the sparkles fall back.
    add("Hearts", burst(14, 1.4f, 0.22f, 1.2f, -0.1f, 40.0f, {0.98f, 0.52f, 0.66f, 1.0f}, 33));
    // Written switched off, so that nothing bursts when the scene loads; MyRoomManager gets the
    // object as _furnitureUnlockEffect.
    go->SetActive(false);
    return go;
}

// ---- the interface -------------------------------------------------------------------

const Color kButtonDisabled{0.62f, 0.58f, 0.6f, 0.7f};

// Places a node of fixed size at one anchor point, given as a fraction of the parent: (0, 1) is
// its top left and (0.5, 0) the middle of its bottom edge.
GameObject* At(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 position, Vector2 size,
               Vector2 pivot = {0.5f, 0.5f}) {
    return Node(name, parent, UiParts::At(anchor, position, size, pivot));
}
GameObject* Stretch(const std::string& name, GameObject* parent) { return Node(name, parent, UiParts::Stretch()); }
Button& MakeButton(GameObject& go, Image& face) { return UiParts::MakeButton(go, face, kButtonDisabled); }

GemDisplay* GemCounter(GameObject* parent) {
    // Anchor and pivot are both the top left corner, so the offset is the margin itself: 36 units
    // from the left and 40 from the top, whatever the sprite's size.
    GameObject* counter = At("Gem Counter", parent, {0.0f, 1.0f}, {36.0f, -40.0f}, UiSpriteSize(S::kPill), {0, 1});
    AddSprite(*counter, S::kPill);
    // Stretches with the counter but is 110 units narrower and moved 40 to the right, which leaves
    // 95 units on the left for the gem and 15 on the right.
    GameObject* amount = Node("Amount", counter, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {40.0f, 4.0f}, {-110.0f, 0.0f}});
    Text& amountText = AddLabel(*amount, "0", "", 54.0f, kInk);
    GameObject* icon = At("Gem Icon", counter, {0.0f, 0.5f}, {60.0f, 4.0f}, {88.0f, 88.0f});
    AddSprite(*icon, S::kGem);
    GameObject* gauge = At("Target Gauge", icon, {0.5f, 0.5f}, {0, 0}, UiSpriteSize(S::kGaugeRing));
    AddSprite(*gauge, S::kGaugeRing, {1, 1, 1, 0.95f});
    GameObject* fill = At("Fill", gauge, {0.5f, 0.5f}, {0, 0}, UiSpriteSize(S::kGaugeDisc));
    Image& fillImage = AddSprite(*fill, S::kGaugeDisc, {0.98f, 0.52f, 0.66f, 1.0f});
    // A radial fill from the top, starting at 0, so the disc is empty until a target's progress is
    // set.
    fillImage.SetImageType(ImageType::Filled);
    fillImage.SetFillMethod(FillMethod::Radial360);
    fillImage.SetFillOrigin(FillOrigin::RadialTop);
    fillImage.SetFillAmount(0.0f);
    // Hides the ring and, as its child, the fill disc too.
    gauge->SetActive(false);
    RefTable refs = {{1, &amountText}, {2, icon->GetComponent<RectTransform>()}, {3, gauge->GetComponent<Image>()}, {4, &fillImage}};
    // Eight gems wait hidden at the icon's centre. Their numbers run from 10 to 17, clear of 1 to
    // 4 above, and stand in the array in the order of the gems.
    Json gems = Json::array();
    for (int i = 0; i < 8; ++i) {
        GameObject* gem = At("Flying Gem " + std::to_string(i + 1), icon, {0.5f, 0.5f}, {0, 0}, {72.0f, 72.0f});
        AddSprite(*gem, S::kGem);
        gem->SetActive(false);
        refs[10 + i] = gem->GetComponent<RectTransform>();
        gems.push_back(10 + i);
    }
    auto& display = counter->AddComponent<GemDisplay>();
    // Field names are passed as text, so they must match GemDisplay's own letter for letter. The
    // numbers are keys into `refs`, which is local to this counter; other tables may use the same
    // ones.
    SetFields(display, {{"_amountText", 1}, {"_gemContainer", 2}, {"_gemTransforms", gems}, {"_tagetGaugeImage", 3}, {"_tagetGaugeFillImage", 4}},
              refs);
    return &display;
}

FurnitureButton* FurnitureSlot(GameObject* row, int i) {
    // The slots' centres are at -320, 0 and 320. At 280 wide they leave gaps of 40 and take 920 of
    // the row's 1000 units.
    GameObject* go = At("Furniture Button " + std::to_string(i + 1), row, {0.5f, 0.5f}, {-320.0f + 320.0f * float(i), 0},
                        {280.0f, 330.0f});
    Image& face = AddSprite(*go, S::kButtonCream);
    Button& button = MakeButton(*go, face);
    GameObject* thumb = At("Thumbnail", go, {0.5f, 1.0f}, {0.0f, -130.0f}, {220.0f, 220.0f});
    Image& thumbImage = thumb->AddComponent<Image>();
    // The picture covers much of the card; as a raycast target it would catch taps meant for the
    // button's face behind it.
    thumbImage.SetRaycastTarget(false);
    GameObject* price = At("Price", go, {0.5f, 0.0f}, {0.0f, 56.0f}, {240.0f, 70.0f});
    GameObject* gem = At("Gem", price, {0.0f, 0.5f}, {34.0f, 0.0f}, {60.0f, 60.0f});
    AddSprite(*gem, S::kGem);
    // The text begins 35 + 30 = 65 units from the left, just past the gem, whose right edge is at
    // 34 + 30 = 64.
    GameObject* cost = Node("Cost", price, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {30.0f, 2.0f}, {-70.0f, 0.0f}});
    Text& costText = AddLabel(*cost, "0", "", 52.0f, kInk);
    auto& slot = go->AddComponent<FurnitureButton>();
    // The three numbers refer to live components, while the atlas is given by its resource path.
    SetFields(slot, {{"_button", 1}, {"_costText", 2}, {"_thumbnailImage", 3}, {"_spriteAtlas", kFurnitureAtlas}},
              {{1, &button}, {2, &costText}, {3, &thumbImage}});
    return &slot;
}

bool WriteTable(const std::filesystem::path& assets, int version, const std::vector<FurnitureData>& list) {
    FurnitureTable table;
    table.SetList(list);
    std::filesystem::create_directories(assets / "FurnitureTables");
    // The path comes from the game's own FurnitureTable::PathFor, so the name is not spelled out a
    // second time here.
    return Resources::WriteDataAssetFile(table, assets / (FurnitureTable::PathFor(version) + ".json"));
}

}  // namespace

bool WriteMyRoom(const std::filesystem::path& assets) {
    bool ok = WriteMaterials(assets);
    ok &= WriteTable(assets, 1, kTable1);
    ok &= WriteTable(assets, 2, kTable2);

    // At its own origin: the room camera draws only this scene and the game's
    // cameras only theirs, so the room may stand where the stages stand.
    GameObject* root = NewObject("MyRoom", nullptr);
    // One number space for all that MyRoomManager refers to: 1 to 8 for single objects, 100 to 111
    // for the furniture and 200 to 202 for the buttons. A new entry must stay clear of these, or
    // it replaces another.
    RefTable refs;

    GameObject* cameraObject = NewObject("Room Camera", root, {0.0f, 3.6f, -5.0f});
    cameraObject->GetTransform().SetLocalRotation(Math::Euler(20.0f, 0.0f, 0.0f));
    auto& camera = cameraObject->AddComponent<Camera>();
    camera.SetFieldOfView(60.0f);
    // Cameras of greater depth draw later, so the room covers the game's picture when both scenes
    // are loaded.
    camera.SetDepth(10.0f);
    camera.SetBackgroundColor({0.99f, 0.93f, 0.92f, 1.0f});
    camera.SetCullingMask(~Layers::Mask({"GoalImage", "UI"}));
    auto& view = cameraObject->AddComponent<MyRoomCamera>();
    // This table belongs to this one call, so its 1 has nothing to do with the 1 in `refs`.
    SetFields(view, {{"_camera", 1}}, {{1, &camera}});

    // For the room on its own; over the game the game's light, which points the same way, lights it.
    GameObject* light = NewObject("Room Light", root);
    light->GetTransform().SetRotation(Math::Euler(45.0f, 25.0f, 0.0f));
    auto& sun = light->AddComponent<Light>();
    sun.SetShadows(true);
    sun.SetShadowStrength(0.35f);

    // The corner straight ahead of the resting view, 4.6 m away, walls at 45 degrees.
    GameObject* room = NewObject("Room", root, {0.0f, 0.0f, 4.0f});
    // The turn points the open side of the corner at the camera. From z = -5 to the corner at z =
    // 4 are 9 m, or 9 / 1.414 = 6.4 m along each wall, which leaves 2.6 m of room behind the
    // camera.
    room->GetTransform().SetLocalRotation(Math::Euler(0.0f, -45.0f, 0.0f));
    BuildShell(room);
    Json furnitures = Json::array();
    std::vector<GameObject*> pieces;
    int64_t id = 100;
    for (const PieceRecipe& recipe : kPieces) {
        GameObject* piece = Piece(room, recipe.name, recipe.at, recipe.yaw);
        recipe.build(piece);
        // The pieces are saved hidden, so an untouched scene shows an empty room.
        piece->SetActive(false);
        pieces.push_back(piece);
        refs[id] = piece;
        // The same number goes into `refs` and the array before it moves on: the bed gets 100 and
        // the puppet stand 111. The array therefore keeps the order of kPieces.
        furnitures.push_back(id++);
    }
    // Works on the live pieces, so it has to come after the loop that builds them and before the
    // root is destroyed.
    ok &= WriteFurnitureThumbnails(assets, pieces);
    GameObject* effect = UnlockEffect(root);

    GameObject* canvasObject = NewObject("Canvas", root);
    canvasObject->SetLayer(5);
    canvasObject->AddComponent<RectTransform>();
    canvasObject->AddComponent<Canvas>();
    auto& scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler.SetUiScaleMode(ScaleMode::ScaleWithScreenSize);
    scaler.SetReferenceResolution({1080.0f, 1920.0f});
    // A match of 1 scales by height: the canvas is 1920 units high and its width varies. A 1536 x
    // 2048 screen is scaled by 1.067 and comes out 1440 units wide.
    scaler.SetMatchWidthOrHeight(1.0f);
    GameObject* input = Stretch("User Input", canvasObject);
    auto& userInput = input->AddComponent<UserInput>();

    GameObject* safe = Stretch("Safe Area", canvasObject);
    // Without a registered SafeArea type the node stays a plain stretched one, and the interface
    // uses the whole canvas.
    if (TypeRegistry::Find("SafeArea")) AddComponentByName(*safe, "SafeArea", Json::object());
    GemDisplay* gems = GemCounter(safe);

    // Mirrors the gem counter: anchored and pivoted at the top right with the same margins.
    GameObject* back = At("Back Button", safe, {1.0f, 1.0f}, {-36.0f, -40.0f}, UiSpriteSize(S::kButtonRound), {1, 1});
    Image& backFace = AddSprite(*back, S::kButtonRound);
    Button& backButton = MakeButton(*back, backFace);
    GameObject* backLabel = Stretch("Label", back);
    AddLabel(*backLabel, "\xC3\x97", "", 96.0f, kPinkDeep);  // a multiplication sign as the close mark

    GameObject* intro = Stretch("Introduction", safe);
    auto& introGroup = intro->AddComponent<CanvasGroup>();
    // The card is for reading only; taps pass through it to whatever lies beneath.
    introGroup.SetBlocksRaycasts(false);
    GameObject* card = At("Card", intro, {0.5f, 0.72f}, {0, 0}, {820.0f, 300.0f});
    AddSprite(*card, S::kPanel);
    GameObject* title = At("Title", card, {0.5f, 0.5f}, {0, 50.0f}, {760.0f, 110.0f});
    AddLabel(*title, "MY ROOM", "マイルーム", 96.0f, kPinkDeep);
    GameObject* line = At("Subtitle", card, {0.5f, 0.5f}, {0, -60.0f}, {760.0f, 80.0f});
    AddLabel(*line, "Gems buy furniture", "ジェムで家具を買おう", 50.0f, kInk);

    // Above the banner strip at the bottom of the safe area (a 50-point
    // banner: 150 units at the reference width, up to 200 on a tablet,
    // whose canvas follows the height), with a margin.
    GameObject* row = At("Furniture Buttons", safe, {0.5f, 0.0f}, {0.0f, 420.0f}, {1000.0f, 360.0f});
    // With its centre at 420 and a height of 360 the row's lower edge is at 240 units, 40 above
    // the tallest banner. The group lets the manager handle the three buttons as one.
    auto& rowGroup = row->AddComponent<CanvasGroup>();
    Json buttons = Json::array();
    for (int i = 0; i < 3; ++i) {
        refs[200 + i] = FurnitureSlot(row, i);
        buttons.push_back(200 + i);
    }

    // These numbers are tied to the field list below by value alone, so the two must be changed
    // together.
    refs[1] = &view;
    refs[2] = &scaler;
    refs[3] = &userInput;
    refs[4] = &rowGroup;
    refs[5] = gems;
    refs[6] = effect;
    refs[7] = &introGroup;
    refs[8] = &backButton;
    auto& manager = root->AddComponent<MyRoomManager>();
    // The result counts here: if the fields cannot be set, WriteMyRoom returns false, though the
    // scene is still written.
    ok &= SetFields(manager,
                    {{"_camera", 1},
                     {"_canvasScaler", 2},
                     {"_userInput", 3},
                     {"_buttonGroup", 4},
                     {"_furnitureButtons", buttons},
                     {"_gemDisplay", 5},
                     {"_furnitures", furnitures},
                     {"_furnitureUnlockEffect", 6},
                     {"_introductionGroup", 7},
                     {"_backButton", 8}},
                    refs);

    Json scene = Json::object();
    scene["objects"] = HierarchyFile::WriteObjects({root});
    ok &= WriteJsonFile(scene, assets / (std::string(kScene) + ".json"));
    // The tree existed only to be written. From here on the pointers in `refs` and `pieces` are
    // dangling and must not be used.
    Object::DestroyImmediate(root);
    if (ok) Log::Info("tanglet-content: scene \"MyRoom\" and {} furniture pieces written", std::size(kPieces));
    return ok;
}

}  // namespace Tanglet::Content
