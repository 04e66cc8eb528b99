// The hub's start-up, save record, play time, suspension and exception report.

#include "hypercasual/SystemService.h"
#include "engine/core/FieldTraits.h"

#include "hypercasual/AdService.h"
#include "hypercasual/FileWriter.h"
#include "hypercasual/firebase/FirebaseWrapper.h"
#include "hypercasual/scalability/debug/HiddenCommand.h"

#include "sdk/mediation/MediationSdk.h"

#include "engine/core/Application.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"

#include <algorithm>
#include <ctime>
#include <stdexcept>

namespace Brindle::HyperCasual {

TANGLET_REGISTER_COMPONENT(SystemService)

namespace {

// The general date-and-time form ("G") of the invariant culture, in UTC.
std::string GeneralUtcTime(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    gmtime_r(&t, &utc);
    // The format yields 19 characters, such as "01/03/2027 07:15:00", so 32 leaves room for the
    // terminator.
    char text[32];
    std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &utc);
    return text;
}

// "20270103T071500Z": when a damaged record was put aside.
std::string DamageStamp(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

}  // namespace

SystemService::SystemService() : createdWallClock(std::chrono::system_clock::now()) {}

SystemService::~SystemService() = default;

// An injected clock wins. Otherwise the runtime's elapsed seconds are added to the creation time:
// created at 12:00:00 with 90 s elapsed gives 12:01:30. With no runtime the result stays at the
// creation time.
std::chrono::system_clock::time_point SystemService::LocalNow() const {
    if (localClock) return localClock();
    const double since = Engine::Runtime::HasCurrent() ? Engine::Time::RealtimeSinceStartup() : 0.0;
    return createdWallClock + std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(since));
}

void SystemService::Awake() {
    pauseApp = &Engine::Application::Current();
    // The callback holds a Ref instead of a bare pointer, so a pause signalled after this
    // component is gone does nothing.
    pauseToken = pauseApp->SubscribePause([self = Engine::Ref<SystemService>(this)](bool paused) {
        if (self) self->OnApplicationPause(paused);
    });
}

void SystemService::OnDestroy() {
    // The application that was current at Awake: tests and tools may have switched since.
    if (pauseToken && pauseApp) pauseApp->UnsubscribePause(pauseToken);
    pauseApp = nullptr;
    if (logToken) Engine::Log::Unsubscribe(logToken);
    // Zero means not subscribed, so a repeated call finds nothing left to undo.
    pauseToken = logToken = 0;
}

// The order matters: the record must exist before the resolution and test-group steps read it, and
// the wrapper before CoStart hands it to the ad service. A filled saveData is also the mark of
// having started, which Started() reports.
void SystemService::ManualStart(std::vector<AbTestEntry> abTestEntries, std::function<void()> onTestGroupAssign) {
    // A second start would replace the wrapper the ad service already holds.
    if (saveData) {
        Engine::Log::Warning("SystemService.ManualStart(): already started; ignored");
        return;
    }
    physicalWidth = Engine::Screen::Width();
    physicalHeight = Engine::Screen::Height();
    physicalDpi = Engine::Screen::Dpi();

    if (hiddenCommand)
        hiddenCommand->onMatch = [self = Engine::Ref<SystemService>(this)] {
            if (self) self->ShowDebugMenu();
        };

    // The wrapper is given a reference to the writer, so the writer is created first. The members
    // are declared in the same order, which destroys the wrapper before the writer.
    fileWriter = std::make_unique<FileWriter>();
    firebase = std::make_unique<FirebaseWrapper>(*fileWriter, std::string());

    Engine::PreferenceStore& store = Engine::PreferenceStore::Current();
    const std::string text = store.GetString(SaveDataKey, "");
    Engine::Log::Info(text);

    const float defaultDpi = resolutionSettings.defaultUrpDpi;
    std::optional<SaveData> record;
    if (!text.empty()) {
        const std::string where = fmt::format("save record \"{}\" in {}", SaveDataKey, store.FilePath().string());
        std::string damage;
        record = SaveData::FromText(text, defaultDpi, where, damage);
        if (!record) {
            // The text stays in the store beside the new record, under a key
            // that says what it is, before the first save replaces the record.
            const std::string base = fmt::format("{}.damaged-{}", SaveDataKey, DamageStamp(std::chrono::system_clock::now()));
            std::string asideKey = base;
            // Two damaged records set aside within one second would share a stamp, so the later
            // one gets "-2", then "-3", until the key is free. No earlier copy is overwritten.
            for (int n = 2; store.HasKey(asideKey); ++n) asideKey = base + "-" + std::to_string(n);
            store.SetString(asideKey, text);
            Engine::Log::Exception(std::runtime_error(
                fmt::format("{} is {}; kept it under \"{}\", a new record replaces it", where, damage, asideKey)));
        }
    }
    // A damaged record counts as a first access too, because parsing left no record.
    const bool firstAccess = !record;
    if (record) {
        record->Verify(defaultDpi);
        saveData = std::move(record);
    } else {
        saveData.emplace(defaultDpi);
        saveData->firstOpenTime = GeneralUtcTime(std::chrono::system_clock::now());
    }

    // The density reached can differ from the one asked for. It is stored so that the next start
    // asks for the reached value, and the record is written only when it changed.
    const float dpi = UpdateResolution(saveData->urpDpi, saveData->msaa);
    if (dpi != saveData->urpDpi) {
        saveData->urpDpi = dpi;
        Save();
    }

    // Groups are drawn once per record, so a player keeps the same groups across starts. The
    // callback runs only on a start that draws them.
    if (!saveData->testGroupAssigned) {
        InitializeAbTests(abTestEntries);
        if (onTestGroupAssign) onTestGroupAssign();
    }

    if (!logToken)
        logToken = Engine::Log::Subscribe([self = Engine::Ref<SystemService>(this)](const std::string& message,
                                                                                    const std::string& trace,
                                                                                    Engine::LogLevel level) {
            if (self) self->OnLogReceived(message, trace, level);
        });

    // The rest of the start-up runs as a task, so this method returns without waiting for the ad
    // service.
    StartTask(CoStart(firstAccess));
}

Engine::Task SystemService::CoStart(bool /*firstAccess*/) {
    bool isInChina = false;
    if (adService) {
        co_await adService->CoStart(*this, *firebase);
        // The reference is tested again because the ad service may have been destroyed while the
        // task was suspended. Analytics then starts with the default of false.
        if (adService) isInChina = adService->IsInChina();
    } else {
        Engine::Log::Warning("SystemService: no ad service is set; ads stay off");
    }
    // This waits until the ad service has started, since the region flag comes from there.
    InitializeFirebase(isInChina);

    auto& cmp = Sdk::Mediation::MediationSdk::Current().GetCmpService();
    if (!cmp.HasSupportedCmp()) {
        cmp.ShowCmpForExistingUser([](const std::optional<Sdk::Mediation::CmpError>& error) {
            if (error) Engine::Log::Error(error->cmpMessage);
        });
    }
}

// Does nothing before ManualStart has made a record. Bytes that are not valid UTF-8 are written as
// replacement characters; with the strict handler, one bad string would make the dump throw and
// nothing would be saved.
void SystemService::Save() {
    if (!saveData) return;
    Engine::PreferenceStore& store = Engine::PreferenceStore::Current();
    store.SetString(SaveDataKey, Engine::ToJson(*saveData).dump(-1, ' ', false, Engine::Json::error_handler_t::replace));
    store.Save();
}

// Play time leaves out ads, and each frame's share is capped. If the maximum delta were 0.3 s, a 5
// s stall would add only 0.3 s.
void SystemService::Update() {
    if (saveData && !AdPlaying())
        saveData->totalPlayTime += std::min(Engine::Time::UnscaledDeltaTime(), Engine::Time::MaximumDeltaTime());
    if (adService) adService->ManualUpdate();
}

// Moves the level's start forward by the length of the suspension, so that the time away does not
// count as level time. A level started at 100 s, suspended at 130 and resumed at 190 gets a start
// of 160; at 200 it has run 40 s, not 100. The inSuspend flag makes repeated pause or resume
// signals harmless.
void SystemService::OnApplicationPause(bool paused) {
    if (paused) {
        if (inSuspend) return;
        inSuspend = true;
        suspendStartTime = LocalNow();
    } else {
        if (!inSuspend) return;
        inSuspend = false;
        levelStartTime += LocalNow() - suspendStartTime;
    }
}

void SystemService::OnLogReceived(const std::string& logString, const std::string& stackTrace, Engine::LogLevel type) {
    // This filter also breaks a loop: OnException logs its own report at Error level, which comes
    // back here and is dropped. Logging that report as an exception would recurse.
    if (type != Engine::LogLevel::Exception) return;
    OnException(logString, stackTrace);
}

void SystemService::OnException(const std::string& logString, const std::string& stackTrace) {
    // At most 8 non-empty pieces; the eighth keeps the rest of the trace as it is.
    constexpr size_t kPieces = 8;
    std::vector<std::string_view> pieces;
    const std::string_view trace(stackTrace);
    size_t pos = 0;
    while (pos < trace.size()) {
        if (pieces.size() == kPieces - 1) {
            while (pos < trace.size() && trace[pos] == '\n') ++pos;
            if (pos < trace.size()) pieces.push_back(trace.substr(pos));
            break;
        }
        // Without a further newline the search result is clamped to the end of the trace. The
        // position then steps past the end and the loop finishes.
        const size_t end = std::min(trace.find('\n', pos), trace.size());
        if (end > pos) pieces.push_back(trace.substr(pos, end - pos));
        pos = end + 1;
    }

    std::vector<FirebaseWrapper::Param> parameters;
    parameters.reserve(pieces.size() + 1);
    parameters.emplace_back("message", logString);
    std::string text = fmt::format("Send Error to Firebase: {}\n", logString);
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::string name = fmt::format("trace{}", i + 1);
        // The log text must be built before the next statement, which moves the name away.
        text += fmt::format("\t{}: {}\n", name, pieces[i]);
        parameters.emplace_back(std::move(name), pieces[i]);
    }
    Engine::Log::Error(text);
    if (firebase) firebase->AddEvent("br_exception", std::move(parameters));
}

// Reads as zero until ManualStart has loaded or created the record.
double SystemService::TotalPlayTime() const { return saveData ? saveData->totalPlayTime : 0.0; }
// These queries answer false when no ad service is set, so Update then never holds back play time
// for an ad.
bool SystemService::AdPlaying() const { return adService && adService->Playing(); }
bool SystemService::LastAdShown() const { return adService && adService->LastAdShown(); }
bool SystemService::LastRewardedReceived() const { return adService && adService->LastRewardedReceived(); }
bool SystemService::InterstitialReady() const { return adService && adService->InterstitialReady(); }
bool SystemService::RewardedReady() const { return adService && adService->RewardedReady(); }

}  // namespace Brindle::HyperCasual
