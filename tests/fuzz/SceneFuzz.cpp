// A scene file: read, started, run for a few frames and unloaded.
#include "tests/fuzz/FuzzSupport.h"

#include "engine/core/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::PutInput("Scenes/Fuzz.json", data, size);
    if (Engine::Scene* scene = Engine::SceneManager::LoadScene("Fuzz", Engine::LoadSceneMode::Additive)) {
        Fuzz::RunFrames(3);
        Engine::SceneManager::UnloadSceneAsync(scene);
        Fuzz::RunFrames(1);
    }
    Fuzz::ForgetAssets();
    return 0;
}
