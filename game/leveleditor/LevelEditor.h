#pragma once
// The level designers' aid inside the authoring environment: in edit mode a
// click on a body of the puppet hangs a new rope from straight above the
// clicked point, and rope anchors can be dragged in their own depth plane.
// The game manager hands it every level it puts on stage (ChangeLevel); the
// authoring program switches edit mode. Outside the authoring environment
// the game manager destroys the editor's object at start.
//
// While edit mode is on, strokes do not cut (the cutting surface is off),
// and the header label says so; the bodies' click notifiers and the
// anchors' draggers answer only then.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registration.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "game/Level.h"
#include "game/Rope.h"
#include "game/UserInput.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tanglet {

class LevelEditor : public Engine::Component {
    TANGLET_COMPONENT(LevelEditor)
public:
    static constexpr float kAnchorPickRadius = 0.2f;  // m, the trigger sphere an anchor is grabbed by
    static constexpr int kRopePoints = 16;

    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        Component::DeclareFields(f);
        f("_headerText", &LevelEditor::_headerText);
        f("ropeTemplate", &LevelEditor::ropeTemplate);
    }

    // Stores the cutting surface and hides the header.
    void Initialize(UserInput* userInput);
    bool inEditMode() const { return _inEditMode; }
    // The authoring environment's switch. Turning it on prepares the level on
    // stage (once per level); off gives strokes back to the cutting surface.
    void SetInEditMode(bool on);

    // The level now on stage and the template it was made from.
    void ChangeLevel(std::shared_ptr<Engine::Template> levelTemplate, Level* levelInstance);

    // Hangs a new rope of the template's length from straight above
    // `position` (world) down to it, held by `body`.
    Rope* OnRigidbodyClicked(Engine::Rigidbody* body, const Engine::Vector3& position);

    const std::shared_ptr<Engine::Template>& LevelTemplate() const { return _levelTemplate; }
    Level* LevelInstance() const { return _levelInstance.Get(); }
    int RopeNumber() const { return _ropeNumber; }
    bool ReadyLevel() const { return _readyLevel; }
    Engine::UI::Text* HeaderText() const { return _headerText.Get(); }
    // The name new ropes are numbered after: the rope template's.
    std::string RopeBaseName() const;

    // Wiring from code (tests); scenes set these as fields.
    void SetReferences(Engine::UI::Text* headerText, std::shared_ptr<Engine::Template> rope);

    Engine::AssetRef<Engine::Template> ropeTemplate;

private:
    void Ready();
    void AddAnchorDragger(Engine::GameObject& target);
    // Notifiers and draggers answer only in edit mode.
    void EnableHandles(bool on);

    Engine::Ref<Engine::UI::Text> _headerText;
    bool _ready = false;
    bool _readyLevel = false;
    bool _inEditMode = false;
    Engine::Ref<UserInput> _userInput;
    std::shared_ptr<Engine::Template> _levelTemplate;
    Engine::Ref<Level> _levelInstance;
    std::vector<Engine::Ref<Engine::Rigidbody>> _rigidbodies;
    int32_t _ropeNumber = 0;
    std::vector<Engine::Ref<Engine::Component>> _handles;  // the notifiers and draggers added to this level
};

}  // namespace Tanglet
