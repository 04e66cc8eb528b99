/*
 * Registers TextAsset on the first request and returns the same record afterwards.
 */
#include "engine/core/DataAsset.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

const TypeInfo& TextAsset::StaticType() {
    static const TypeInfo& info = TypeRegistry::Add("TextAsset", typeid(TextAsset));
    return info;
}

}  // namespace Engine
