#pragma once
// One stage set: the floor, the back wall and the goal silhouette. The game
// scene holds two and slides them in turn; each paints itself with the
// material setting chosen at start.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registration.h"
#include "engine/render/MeshRenderer.h"
#include "game/Silhouette.h"

#include <optional>

namespace Tanglet {

class Studio : public Engine::Component {
    TANGLET_COMPONENT(Studio)
public:
    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("_groundRenderer", &Studio::_groundRenderer);
        f("_wallRenderer", &Studio::_wallRenderer);
        f("_silhouette", &Studio::_silhouette);
    }

    // Hides the silhouette and paints floor and wall from the material setting.
    void Initialize();
    Tanglet::Silhouette* Silhouette() const { return _silhouette.Get(); }
    Engine::MeshRenderer* GroundRenderer() const { return _groundRenderer.Get(); }
    Engine::MeshRenderer* WallRenderer() const { return _wallRenderer.Get(); }
    // The floor's top in the silhouette's space: below it, the floor covers
    // the wall as the camera sees it. None without a floor mesh.
    std::optional<float> FloorLine() const;

private:
    Engine::Ref<Engine::MeshRenderer> _groundRenderer;
    Engine::Ref<Engine::MeshRenderer> _wallRenderer;
    Engine::Ref<Tanglet::Silhouette> _silhouette;
};

}  // namespace Tanglet
