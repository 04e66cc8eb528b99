#include "hypercasual/scalability/AdKeys.h"

#include "hypercasual/scalability/AdKeysManual.h"

#include "engine/core/Log.h"

#include <string>

namespace Brindle::HyperCasual {

// Listed like any other class, so that the search has to pass them over.
BRINDLE_REGISTER_DERIVED_TYPE(AdKeys, AdKeys)
BRINDLE_REGISTER_DERIVED_TYPE(AdKeys, AdKeysManual)

namespace Detail {

void ReportNoDerivedType(const char* typeName) {
    Engine::Log::Error(std::string(typeName) + " の派生クラスが見当たりません。");
}

bool IsAdKeysManual(std::type_index type) { return type == std::type_index(typeid(AdKeysManual)); }

}  // namespace Detail

std::unique_ptr<AdKeys> AdKeys::Instantiate() { return InstantiateDerivative<AdKeys>("AdKeys"); }

}  // namespace Brindle::HyperCasual
