#pragma once
// One purchase button of My Room: the piece's thumbnail ("furniture_" + its
// name in the sprite atlas) and its price. Too dear a piece shows the
// button's disabled colour and takes no clicks; a click on an affordable one
// goes to the manager.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registration.h"
#include "engine/core/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "game/myroom/FurnitureTable.h"

#include <cstdint>

namespace Tanglet {

class MyRoomManager;

class FurnitureButton : public Engine::Component {
    TANGLET_COMPONENT(FurnitureButton)
public:
    static constexpr const char* kSpritePrefix = "furniture_";

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("_button", &FurnitureButton::_button);
        f("_costText", &FurnitureButton::_costText);
        f("_thumbnailImage", &FurnitureButton::_thumbnailImage);
        f("_spriteAtlas", &FurnitureButton::_spriteAtlas);
    }

    ~FurnitureButton() override;

    // Shows an offer; clickable when the player has the gems for it.
    void Initialize(const FurnitureData& furnitureData, bool clickable, MyRoomManager* myRoomManager);
    // Forwards the click to the manager when clickable.
    void OnClicked();

    const FurnitureData& Data() const { return _furnitureData; }
    bool Clickable() const { return _clickable; }
    Engine::UI::Button* GetButton() const { return _button.Get(); }
    Engine::UI::Image* Thumbnail() const { return _thumbnailImage.Get(); }
    Engine::UI::Text* CostText() const { return _costText.Get(); }

    void Awake() override;

private:
    Engine::Ref<Engine::UI::Button> _button;
    Engine::Ref<Engine::UI::Text> _costText;
    Engine::Ref<Engine::UI::Image> _thumbnailImage;
    Engine::AssetRef<Engine::UI::SpriteAtlas> _spriteAtlas;
    FurnitureData _furnitureData;
    Engine::Ref<MyRoomManager> _myRoomManager;
    bool _clickable = false;
    uint32_t _listener = 0;
};

}  // namespace Tanglet
