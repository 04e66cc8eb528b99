// The framework's save record: the input is the text stored under the hub's
// key in the preference store. A hub starts on it as at every app start
// (read, repair, resolution, test groups), saves, and a second hub, the next
// app start, must read back the same record.
#include "tests/fuzz/FuzzSupport.h"

#include "hypercasual/SystemService.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/render/RenderPipelineAsset.h"
#include "engine/render/Screen.h"
#include "sdk/common/SimulatorSettings.h"

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Brindle::HyperCasual::AbTestEntry;
using Brindle::HyperCasual::SaveData;
using Brindle::HyperCasual::SystemService;

// The hub as the main scene holds it, with the three shadow-map sizes the
// game ships, on a phone of 1080 x 2340 pixels at 420 dpi: the screen as an
// app start finds it, before an earlier hub scaled its resolution.
struct Hub {
    Engine::GameObject* object = new Engine::GameObject("SystemService");
    SystemService& service = object->AddComponent<SystemService>();

    Hub() {
        Engine::Screen::SetDevice({1080, 2340, 420.0f, {0, 0, 1080, 2340}});
        for (int res : {1024, 2048, 4096})
            service.resolutionSettings.urpAssets.emplace_back(std::make_shared<Engine::RenderPipelineAsset>(res, 1, 1.0f));
    }
    ~Hub() { Engine::Object::DestroyImmediate(object); }
    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

    void Start() { service.ManualStart({AbTestEntry(0, "LevelTable", {"Gimmick_50", "Hard_50"}), AbTestEntry(2, "Data", {"1"})}); }
};

// The analytics stand-in answers its start-up check at once, so that the
// frame after each start settles it rather than leaving one pending per input.
Engine::PreferenceStore& Store() {
    static Engine::PreferenceStore* store = [] {
        const auto settings = Fuzz::Scratch() / "simulator.json";
        std::ofstream(settings) << R"({"analytics": {"dependencyCheckDelay": 0}})";
        Sdk::SimulatorSettings::UseFile(settings);
        return &Engine::PreferenceStore::Open(Fuzz::DataFolder());
    }();
    return *store;
}

// The two records hold the same values; the dpi may settle by a rounding
// step as the resolution is applied again.
bool SameRecord(const SaveData& a, const SaveData& b) {
    Engine::Json ja = Engine::ToJson(a), jb = Engine::ToJson(b);
    const float dpiA = a.urpDpi, dpiB = b.urpDpi;
    ja.erase("urpDpi");
    jb.erase("urpDpi");
    return ja == jb && std::fabs(dpiA - dpiB) <= 1e-4f * std::fmax(std::fabs(dpiA), 1.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine::PreferenceStore& store = Store();
    const std::string text(reinterpret_cast<const char*>(data), size);
    store.SetString(SystemService::SaveDataKey, text);

    SaveData first;
    {
        Engine::LogCapture log;
        Hub hub;
        hub.Start();
        FUZZ_CHECK(hub.service.saveData.has_value());
        const SaveData& record = *hub.service.saveData;
        const bool reported = log.Contains(Engine::LogLevel::Exception, SystemService::SaveDataKey);
        Engine::Json stored;
        Engine::JsonTextError parseError;
        if (!Engine::JsonText::Parse(text, stored, parseError)) stored = Engine::Json();
        // Text that is no JSON object is reported, never taken for a record,
        // and kept whole under a key of its own.
        FUZZ_CHECK(text.empty() || stored.is_object() || reported);
        FUZZ_CHECK(!stored.is_object() || !reported);
        std::vector<std::string> aside;
        for (const std::string& key : store.Keys())
            if (key.starts_with(std::string(SystemService::SaveDataKey) + ".damaged-")) aside.push_back(key);
        FUZZ_CHECK(aside.size() == (reported ? 1u : 0u));
        if (reported) FUZZ_CHECK(store.GetString(aside[0], "") == text);
        for (const std::string& key : aside) store.DeleteKey(key);
        if (reported || text.empty()) {
            // A new record: the defaults, a creation time, groups drawn.
            FUZZ_CHECK(record.totalPlayTime == 0 && record.interstitialCount == 0);
            FUZZ_CHECK(!record.firstOpenTime.empty() && record.testGroupAssigned);
        } else {
            // Repaired record: never the values the repair removes.
            FUZZ_CHECK(record.msaa != 0 && record.urpDpi != 0 && std::isfinite(record.urpDpi));
            FUZZ_CHECK(record.testGroupAssigned);
            // A member of the right type is kept; a mistyped one is a new record's.
            const auto played = stored.find("totalPlayTime");
            FUZZ_CHECK(played == stored.end() || !played->is_number() || played->get<double>() == record.totalPlayTime);
            if (played != stored.end() && !played->is_number()) FUZZ_CHECK(record.totalPlayTime == 0);
        }
        Fuzz::RunFrames(1);
        hub.service.Save();
        first = record;
    }

    // The next start reads what this one saved, without a complaint.
    Engine::LogCapture log;
    Hub next;
    next.Start();
    FUZZ_CHECK(!log.Contains(Engine::LogLevel::Exception, SystemService::SaveDataKey));
    FUZZ_CHECK(next.service.saveData.has_value() && SameRecord(first, *next.service.saveData));
    Fuzz::RunFrames(1);
    return 0;
}
