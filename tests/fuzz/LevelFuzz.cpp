// A level template: read, put on stage and initialized as the game does,
// its ropes cut one after the other, run and destroyed.
#include "tests/fuzz/FuzzSupport.h"

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "game/Level.h"
#include "game/LevelOwner.h"
#include "engine/render/Screen.h"
#include "game/Rope.h"

namespace {

struct Owner final : Tanglet::LevelOwner {
    void OnLevelComplete() override {}
    void OnLevelFail() override {}
    void OnLevelDeadlock() override {}
    void OnLevelProgressUpdated(float) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::PutInput("Fuzz/Input.json", data, size);
    auto t = Engine::Resources::Load<Engine::Template>("Fuzz/Input");
    if (t && t->Root() && t->Root()->GetComponent<Tanglet::Level>()) {
        static Owner owner;
        Fuzz::MainCamera();
        Engine::GameObject* copy = Engine::Instantiate(*t);
        if (auto* level = copy ? copy->GetComponent<Tanglet::Level>() : nullptr) {
            level->Initialize(&owner);
            Fuzz::RunFrames(2);
            // Strokes across the whole screen, top to bottom, cut what they cross.
            const float w = float(Engine::Screen::Width()), h = float(Engine::Screen::Height());
            for (int k = 1; k < 8; ++k) {
                level->Cut(Engine::Vector3(0.0f, h * float(k) / 8.0f, 0.0f), Engine::Vector3(w, h * float(k) / 8.0f, 0.0f));
                Fuzz::RunFrames(1);
            }
        }
        if (copy) Engine::Object::Destroy(copy);
        Fuzz::RunFrames(1);
    }
    t.reset();
    Fuzz::ForgetAssets();
    return 0;
}
