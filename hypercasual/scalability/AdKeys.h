#pragma once
// Every key of the ad mediation SDK and of the attribution SDK, in one small
// class whose properties a game overrides in a class of its own. The
// framework finds that class at run time through DerivedTypes, so no scene
// or setting names it: Instantiate takes the first registered class derived
// from AdKeys, skipping AdKeys itself and the hand-built AdKeysManual. Key
// values are account settings; they are never logged.

#include "hypercasual/scalability/DerivedTypes.h"

#include <memory>
#include <string>
#include <typeindex>

namespace Brindle::HyperCasual {

class AdKeys {
public:
    virtual ~AdKeys() = default;

    virtual std::string MaxSdkKey() const { return {}; }
    virtual std::string MaxInterstitialAdUnitId() const { return {}; }
    virtual std::string MaxRewardedAdUnitId() const { return {}; }
    virtual std::string MaxBannerAdUnitId() const { return {}; }
    virtual std::string AdjustAppToken() const { return {}; }
    virtual std::string AdjustLevelEndEventToken() const { return {}; }
    virtual std::string AdjustEngagementEventToken() const { return {}; }
    virtual std::string AdjustSessionStartEventToken() const { return {}; }
    virtual std::string AdjustLevelLoopEventToken() const { return {}; }

    // A keys object of the game's class; AdKeys itself (all empty, with an
    // error logged) when the program has none.
    static std::unique_ptr<AdKeys> Instantiate();

    // The search behind Instantiate, for any base T listed in DerivedTypes<T>:
    // the first listed class that is neither T nor AdKeysManual and can be
    // made without arguments; T itself, with an error naming typeName, when
    // there is none.
    template <class T>
    static std::unique_ptr<T> InstantiateDerivative(const char* typeName);
};

namespace Detail {
void ReportNoDerivedType(const char* typeName);
bool IsAdKeysManual(std::type_index type);
}  // namespace Detail

template <class T>
std::unique_ptr<T> AdKeys::InstantiateDerivative(const char* typeName) {
    for (const auto& entry : DerivedTypes<T>::All()) {
        if (entry.type == std::type_index(typeid(T)) || Detail::IsAdKeysManual(entry.type)) continue;
        if (entry.create) return entry.create();
    }
    Detail::ReportNoDerivedType(typeName);
    return std::make_unique<T>();
}

}  // namespace Brindle::HyperCasual
