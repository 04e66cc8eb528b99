/*
 * Shows one furniture offer and passes clicks on it to the room's manager. Awake hooks the button
 * once, while Initialize may run again and again to put another offer on the same button.
 */
#include "engine/core/FieldTraits.h"
#include "game/myroom/FurnitureButton.h"

#include "engine/core/Log.h"
#include "game/myroom/MyRoomManager.h"

namespace Tanglet {

TANGLET_REGISTER_COMPONENT(FurnitureButton)

FurnitureButton::~FurnitureButton() {
    // The listener captures this object, so it must not stay on a button that outlives it.
    if (_listener && _button) _button->OnClick().RemoveListener(_listener);
}

void FurnitureButton::Awake() {
    if (_button && !_listener) _listener = _button->OnClick().AddListener([this] { OnClicked(); });
}

void FurnitureButton::Initialize(const FurnitureData& furnitureData, bool clickable, MyRoomManager* myRoomManager) {
    // Kept as a copy, since the manager's list of offers is gone once its buttons are filled.
    _furnitureData = furnitureData;
    _myRoomManager = myRoomManager;
    if (_thumbnailImage) {
        const std::string sprite = kSpritePrefix + furnitureData.name;
        // A missing sprite is only reported; the name is still handed to the image.
        if (_spriteAtlas.asset && !_spriteAtlas.asset->FindSprite(sprite))
            Engine::Log::Warning("FurnitureButton: the atlas {} has no sprite \"{}\"", _spriteAtlas.asset->ResourcePath(),
                                 sprite);
        if (_spriteAtlas.asset) _thumbnailImage->SetSprite(_spriteAtlas.asset, sprite);
        else _thumbnailImage->SetSprite(sprite);
    }
    if (_costText) _costText->SetText(std::to_string(furnitureData.cost));
    _clickable = clickable;
    if (_button) _button->SetInteractable(clickable);
    if (_thumbnailImage) {
        const Engine::Color disabled = _button ? _button->Colors().disabledColor : Engine::Color::White();
        _thumbnailImage->SetColor(clickable ? Engine::Color::White() : disabled);
    }
}

void FurnitureButton::OnClicked() {
    // Tested here as well, because OnClicked is public and can be called without going through the
    // button.
    if (!_clickable) return;
    if (MyRoomManager* manager = _myRoomManager.Get()) manager->OnFurnitureButton(_furnitureData);
}

}  // namespace Tanglet
