// A template file: read, instantiated, run for a few frames and destroyed.
#include "tests/fuzz/FuzzSupport.h"

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::PutInput("Fuzz/Input.json", data, size);
    if (auto t = Engine::Resources::Load<Engine::Template>("Fuzz/Input")) {
        if (Engine::GameObject* copy = Engine::Instantiate(*t)) {
            Fuzz::RunFrames(2);
            Engine::Object::Destroy(copy);
            Fuzz::RunFrames(1);
        }
    }
    Fuzz::ForgetAssets();
    return 0;
}
