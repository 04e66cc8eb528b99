#include "tests/fuzz/FuzzSupport.h"

#include "engine/core/AtomicFile.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"

#include <stdlib.h>

#include <memory>

namespace Fuzz {

namespace fs = std::filesystem;

namespace {

struct World {
    fs::path root;
    fs::path scratch;
    std::unique_ptr<Engine::Runtime> runtime;

    World() {
        Engine::Log::SetEcho(false);
        std::string pattern = (fs::temp_directory_path() / "tanglet-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) ::abort();
        root = fs::path(pattern) / "assets";
        scratch = fs::path(pattern) / "scratch";
        fs::create_directories(root / "Fuzz");
        fs::create_directories(root / "Scenes");  // inputs go here: a folder of its own, never the game's
        fs::create_directories(scratch);
        for (const auto& entry : fs::directory_iterator(TANGLET_FUZZ_ASSETS_DIR))
            if (entry.is_directory() && entry.path().filename() != "Scenes")
                fs::create_directory_symlink(entry.path(), root / entry.path().filename());
        Engine::Runtime::Options options;
        options.assetsRoot = root;
        runtime = std::make_unique<Engine::Runtime>(options);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

}  // namespace

const fs::path& PutInput(const std::string& relative, const uint8_t* data, size_t size) {
    World& w = TheWorld();
    // Only the two folders of our own; the others are the game's assets.
    if (!relative.starts_with("Fuzz/") && !relative.starts_with("Scenes/")) ::abort();
    const fs::path file = w.root / relative;
    if (!Engine::AtomicFile::WriteAllBytes(file, {data, size})) ::abort();
    return w.root;
}

const fs::path& Scratch() { return TheWorld().scratch; }

void ForgetAssets() {
    while (Engine::Resources::UnloadUnusedAssets() > 0) {
    }
}

void MainCamera() {
    static bool made = false;
    if (made) return;
    made = true;
    auto* go = new Engine::GameObject("Main Camera");
    go->GetTransform().SetPosition(Engine::Vector3(0.0f, 1.3f, -8.8f));
    auto& camera = go->AddComponent<Engine::Camera>();
    camera.SetFieldOfView(45.0f);
    camera.SetIsMainCamera(true);
}

void RunFrames(int frames) { TheWorld().runtime->RunFrames(frames, 0.02f); }

}  // namespace Fuzz
