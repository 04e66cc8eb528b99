// fuzz-seeds DIR: writes the seed inputs of the stored-file fuzz targets
// with the game's own writers, DIR/<target>/<name>: progress files of a few
// records, save record texts as the hub stores them, and remote-config
// cache files as the wrapper writes them.
#include "game/PlayData.h"
#include "hypercasual/FileWriter.h"
#include "hypercasual/SystemService.h"
#include "hypercasual/firebase/FirebaseWrapper.h"

#include "engine/core/Application.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Runtime.h"
#include "engine/render/RenderPipelineAsset.h"
#include "engine/render/Screen.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;
using Brindle::HyperCasual::AbTestEntry;
using Brindle::HyperCasual::SystemService;

namespace {

// Overwriting lets the tool run again into the same DIR; without that option copy_file throws on a
// file already there.
void Copy(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// Writes seeds into DIR and also the small cache file ConfigCacheSeeds starts from. A failed write
// throws, which ends the run in main's catch with exit code 1.
void Text(const std::string& text, const fs::path& to) {
    fs::create_directories(to.parent_path());
    if (!Engine::AtomicFile::WriteAllText(to, text)) throw std::runtime_error("cannot write " + to.string());
}

void PlayDataSeeds(const fs::path& out) {
    using Tanglet::PlayData;
    struct Seed {
        const char* name;
        PlayData record;
    };
    // The last record spells the lowest 32-bit int as -2147483647 - 1, because 2147483648 does not
    // fit an int and the minus sign would be applied only afterwards.
    const Seed seeds[] = {
        {"new", {0, -1, 3, {}}},
        {"first-clear", {50, 0, 1, {3}}},
        {"room", {1250, 27, 2, {3, 1, 12, 5, 40}}},
        {"limits", {2147483647, 2147483646, -2147483647 - 1, {2147483647, 0, -1}}},
    };
    for (const Seed& s : seeds) {
        PlayData::ResetFilePath();
        if (!s.record.Save()) throw std::runtime_error("the progress file was not saved");
        // Copied before the next round, whose save goes to the progress file again.
        Copy(PlayData::FilePath(), out / "play-data" / s.name);
    }
}

// A started service for the length of a block. object is declared before service because the
// component is added to it, and the destructor removes the object at once, so the next block
// starts a hub of its own.
struct Hub {
    Engine::GameObject* object = new Engine::GameObject("SystemService");
    SystemService& service = object->AddComponent<SystemService>();
    Hub() {
        for (int res : {1024, 2048, 4096})
            service.resolutionSettings.urpAssets.emplace_back(std::make_shared<Engine::RenderPipelineAsset>(res, 1, 1.0f));
        service.ManualStart({AbTestEntry(0, "LevelTable", {"Gimmick_50"}), AbTestEntry(2, "Data", {"1"})});
    }
    ~Hub() { Engine::Object::DestroyImmediate(object); }
};

// Needs the store that main opens first. Both hubs share it, so the second starts on the record
// the first one left there.
void SaveRecordSeeds(const fs::path& out) {
    Engine::PreferenceStore& store = Engine::PreferenceStore::Current();
    const auto stored = [&] { return store.GetString(SystemService::SaveDataKey, ""); };
    {
        Hub hub;  // a first start: the new record, groups drawn
        Text(stored(), out / "save-record" / "first-start.json");
    }
    {
        Hub hub;  // after an hour of play, reviews and ads
        // Filled by ManualStart in the hub's constructor; the dereference relies on that.
        auto& record = *hub.service.saveData;
        record.totalPlayTime = 3605.25;
        record.reviewRequested = true;
        record.vibrationEnabled = false;
        record.interstitialCount = 14;
        record.rewardedCount = 2;
        record.msaa = 4;
        record.urpDpi = 302.5f;
        // The changes above are made to the hub's own record; the store is read for the seed only
        // after this call.
        hub.service.Save();
        Text(stored(), out / "save-record" / "played.json");
    }
}

void ConfigCacheSeeds(const fs::path& out, const fs::path& data) {
    using Brindle::FirebaseWrapper;
    Brindle::HyperCasual::FileWriter writer;
    // Makes a wrapper on the present cache file, has it save, and copies the result. The copy must
    // wait for the writer to be idle, or it could take a missing or unfinished file; meanwhile
    // frames run and the thread sleeps 1 ms a round.
    const auto save = [&](const char* name) {
        FirebaseWrapper wrapper(writer, std::string());
        wrapper.SaveCache();
        while (!writer.Idle()) {
            Engine::Runtime::Current().Frame(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Copy(FirebaseWrapper::MakeDefaultCachePath(), out / "config-cache" / name);
    };
    // Must come before the first save, so that the wrapper finds no cache file. Removing a file
    // that is not there is no error.
    fs::remove(data / std::string(FirebaseWrapper::CacheFileName));
    save("empty.json");
    // The table comes only from a cache file: start from a small one.
    Text(R"({"overrideEnabled":false,"items":[{"key":"interval","stringValue":"30"},{"key":"ratio","stringValue":"1.5"},)"
         R"({"key":"flag","stringValue":"TRUE"},{"key":"title","stringValue":"\u30d1\u30da\u30c3\u30c8 \"tanglet\"\n"},)"
         R"({"key":"long","stringValue":"0123456789012345678901234567890123456789"}]})",
         data / std::string(FirebaseWrapper::CacheFileName));
    save("values.json");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz-seeds DIR\n");
        return 2;
    }
    const fs::path out = argv[1];
    // The process id keeps runs at the same time apart; a folder left by an earlier process with
    // the same id is cleared next.
    const fs::path data = fs::temp_directory_path() / ("tanglet-fuzz-seeds-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    Engine::Log::SetEcho(false);
    try {
        // Declared before the runtime, so it is destroyed after it.
        Engine::Application app;
        app.SetPersistentDataPath(data.string());
        Engine::Application::SetCurrent(&app);
        Engine::Runtime runtime;
        Engine::Screen::SetDevice({1080, 2340, 420.0f, {0, 0, 1080, 2340}});
        Engine::PreferenceStore::Open(data);
        PlayDataSeeds(out);
        SaveRecordSeeds(out);
        ConfigCacheSeeds(out, data);
        Engine::PreferenceStore::Close();
        Engine::Application::SetCurrent(nullptr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz-seeds: %s\n", e.what());
        fs::remove_all(data);
        return 1;
    }
    fs::remove_all(data);
    return 0;
}
