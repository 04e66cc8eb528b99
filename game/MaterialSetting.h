#pragma once
// The look of the game: six shared materials for the puppet, the ropes and
// the studio, a data asset at "MaterialSettings/<name>". Renderers take them
// as shared materials, so one setting paints every object of its kind alike.

#include "engine/core/DataAsset.h"
#include "engine/core/Registration.h"
#include "engine/core/Resources.h"
#include "engine/render/Material.h"

namespace Tanglet {

class MaterialSetting : public Engine::DataAsset {
    TANGLET_DATA_ASSET(MaterialSetting)
public:
    Engine::AssetRef<Engine::Material> bodyJoint;    // the puppet's visible joints
    Engine::AssetRef<Engine::Material> bodySurface;  // the puppet's body surface
    Engine::AssetRef<Engine::Material> ground;       // the studio floor
    Engine::AssetRef<Engine::Material> rope;         // every rope's line
    Engine::AssetRef<Engine::Material> silhouette;   // the goal silhouette
    Engine::AssetRef<Engine::Material> wall;         // the studio's back wall

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        f("bodyJoint", &MaterialSetting::bodyJoint);
        f("bodySurface", &MaterialSetting::bodySurface);
        f("ground", &MaterialSetting::ground);
        f("rope", &MaterialSetting::rope);
        f("silhouette", &MaterialSetting::silhouette);
        f("wall", &MaterialSetting::wall);
    }
};

}  // namespace Tanglet
