// A preference store file: opened, every key read, changed and saved again.
#include "tests/fuzz/FuzzSupport.h"

#include "engine/core/AtomicFile.h"
#include "engine/core/PreferenceStore.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    const fs::path folder = Fuzz::Scratch();
    // Damaged files go aside; clear them so the folder does not grow.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry.path(), ec);
    const fs::path file = folder / Engine::PreferenceStore::FileName;
    if (!Engine::AtomicFile::WriteAllBytes(file, {data, size})) return 0;
    {
        Engine::PreferenceStore store(file);
        for (const std::string& key : store.Keys()) {
            (void)store.GetString(key);
            (void)store.GetInt(key);
            (void)store.GetFloat(key);
        }
        store.SetInt("tg_level_index", 1);
        (void)store.Save();
    }
    Engine::PreferenceStore again(file);  // what it saved must read back
    if (again.GetInt("tg_level_index") != 1) __builtin_trap();
    return 0;
}
