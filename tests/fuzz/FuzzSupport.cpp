#include "tests/fuzz/FuzzSupport.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

#include <fstream>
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
        // In memory where there is such a folder: saves sync to disk, and a
        // disk would make that the whole cost of a run.
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "tanglet-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) ::abort();
        root = fs::path(pattern) / "assets";
        scratch = fs::path(pattern) / "scratch";
        fs::create_directories(root / "Fuzz");
        fs::create_directories(root / "Scenes");  // inputs go here: a folder of its own, never the game's
        fs::create_directories(scratch);
        // Copies, hard-linked where the file system allows: resources never
        // follow a link out of their root. Gone again when the run exits.
        for (const auto& entry : fs::directory_iterator(TANGLET_FUZZ_ASSETS_DIR))
            if (entry.is_directory() && entry.path().filename() != "Scenes") {
                const fs::path to = root / entry.path().filename();
                std::error_code linked;
                fs::copy(entry.path(), to, fs::copy_options::recursive | fs::copy_options::create_hard_links, linked);
                if (linked) {
                    fs::remove_all(to);
                    fs::copy(entry.path(), to, fs::copy_options::recursive);
                }
            }
        static const fs::path made = pattern;
        static const pid_t maker = ::getpid();  // not a forked child's exit
        std::atexit([] {
            std::error_code ec;
            if (::getpid() == maker) fs::remove_all(made, ec);
        });
        Engine::Runtime::Options options;
        options.assetsRoot = root;
        runtime = std::make_unique<Engine::Runtime>(options);
    }
};

// Never destroyed: at exit the engine's own statics may already be gone.
World& TheWorld() {
    static World* world = new World;
    return *world;
}

}  // namespace

const fs::path& PutInput(const std::string& relative, const uint8_t* data, size_t size) {
    World& w = TheWorld();
    // Only the two folders of our own; the others are the game's assets.
    if (!relative.starts_with("Fuzz/") && !relative.starts_with("Scenes/")) ::abort();
    const fs::path file = w.root / relative;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out.flush()) ::abort();
    return w.root;
}

void Check(bool holds, const char* condition, const char* file, int line) {
    if (holds) return;
    std::fprintf(stderr, "%s:%d: broken: %s\n", file, line, condition);
    ::abort();
}

const fs::path& Scratch() { return TheWorld().scratch; }

const fs::path& DataFolder() {
    static const fs::path folder = [] {
        const fs::path data = TheWorld().scratch / "data";
        fs::create_directories(data);
        static Engine::Application* app = new Engine::Application;  // outlives the engine's statics, as the world does
        app->SetPersistentDataPath(data.string());
        Engine::Application::SetCurrent(app);
        return data;
    }();
    return folder;
}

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
