#pragma once
// Starts the outside ad SDKs with the game's keys: initializes the ad
// mediation SDK with the SDK key, starts the attribution SDK with the app
// token (production environment), reports every paid impression of any
// format to the attribution SDK and sends its optional session, engagement
// and level events. The only place where the mediation SDK is initialized;
// the ad service waits for it. Driven by the engine (Start, Update), next to
// the ad service in the main scene.

#include "hypercasual/scalability/AdKeys.h"
#include "hypercasual/scalability/debug/HiddenCommand.h"

#include "engine/core/Ref.h"
#include "engine/core/Registration.h"

#include "sdk/mediation/MediationTypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Brindle::HyperCasual {

class ScalabilityAdWrapper : public Engine::Component {
    TANGLET_COMPONENT(ScalabilityAdWrapper)
public:
    template <class Self> static void DeclareFields(Engine::FieldList<Self>& f) {
        f("hiddenCommand", &ScalabilityAdWrapper::hiddenCommand);
        f("engagementEventInterval", &ScalabilityAdWrapper::engagementEventInterval);
    }

    static constexpr const char* kRevenueSource = "applovin_max_sdk";

    // Settings (scene).
    Engine::Ref<HiddenCommand> hiddenCommand;  // its code opens the mediation debugger once the SDK is up
    float engagementEventInterval = 30;        // seconds of play between two engagement events

    // Sends the level-end and level-loop attribution events when their tokens exist.
    void OnLevelEnd(bool justLooped);

    bool MaxSdkInitComplete() const { return maxSdkInitComplete; }
    float EngagementTime() const { return time; }
    const AdKeys* Keys() const { return adKeys.get(); }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnMaxSdkInitialized(const Sdk::Mediation::SdkConfiguration& configuration);
    void OnRevenuePaid(const std::string& adUnitId, const Sdk::Mediation::AdInfo& info);
    void Track(const std::string& token);

    bool maxSdkInitComplete = false;
    std::unique_ptr<AdKeys> adKeys;
    float time = 0;
    // Read once at start, so that the frame does not ask the keys object.
    std::string engagementToken, levelEndToken, levelLoopToken;
    uint32_t initializedId = 0, interRevenueId = 0, rewardedRevenueId = 0, bannerRevenueId = 0;
};

}  // namespace Brindle::HyperCasual
